// The test program never unloads a shared library. SDL unloads the GL libraries when its video
// shuts down; what they still held would then look leaked, as the leak check at exit no longer sees
// their globals and cannot name them for the suppressions. Kept loaded, they are scanned as usual.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept {
    return 0;
}
