#include "platform/Encoding.h"

#include <cerrno>
#include <iconv.h>

namespace plat {
namespace {

// One converter per direction, kept for the run; iconv state is reset before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as far as it can; returns the number of input bytes left unconverted.
    size_t run(std::string_view in, std::string& out) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return in.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buf[1024];
        while (srcLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buf, dst - buf);
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                break;
        }
        return srcLeft;
    }

private:
    iconv_t cd_;
};

} // namespace

std::string cp932ToUtf8(std::string_view cp932) {
    static Converter conv("UTF-8", "CP932");
    std::string out;
    out.reserve(cp932.size() * 3 / 2);
    while (!cp932.empty()) {
        const size_t left = conv.run(cp932, out);
        if (left == 0)
            break;
        // Skip the byte that failed (or the whole pair when it starts a pair) and mark it.
        cp932.remove_prefix(cp932.size() - left);
        const size_t skip = (isCp932Lead(static_cast<uint8_t>(cp932[0])) && cp932.size() >= 2) ? 2 : 1;
        out += "\xEF\xBF\xBD";
        cp932.remove_prefix(skip);
    }
    return out;
}

std::optional<std::string> utf8ToCp932(std::string_view utf8) {
    static Converter conv("CP932", "UTF-8");
    std::string out;
    if (conv.run(utf8, out) != 0)
        return std::nullopt;
    return out;
}

} // namespace plat
