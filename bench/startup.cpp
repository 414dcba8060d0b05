// The start-up of the whole program, headless: from the process start to the first frame of the
// first stage (the frame after the loading screen and the stage loop's black frame), on the
// bundled scenario and on a generated scenario of about 20 MB of script text. The first stage
// frame is seen as the moment its screenshot starts to arrive through a named pipe; the time to the
// process's exit, the processor time of the whole process and its peak memory (resident set) are
// reported beside it.
//
// The floor is the least any SDL program of ours can take: the same binary started with
// --floor-child FIFO opens a window of the game's size with the game's headless driver, software
// renderer and framebuffer hint, presents one cleared frame and sends its pixels through the pipe.
// It is measured the same way, and the game's benchmarks measure it beside each of their own runs
// and report their figures as multiples of it. A watched game of 20,000 frames gives the peak
// memory of a long run.
#include "GeneratedScenario.h"
#include "platform/Files.h"
#include "platform/Sys.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// <chrono> cannot be compiled with the CP932 literals; the C clock serves.
double monotonicSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program and the bundled data sit beside the benchmark in the build folder.
fs::path buildFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return fs::current_path();
    path[n] = '\0';
    return fs::path(path).parent_path();
}

struct Workspace {
    fs::path root;
    std::string generatedData; // the data folder of the generated scenario
    size_t generatedBytes = 0;

    Workspace() {
        std::string templ = (fs::temp_directory_path() / "marchlands-startup-XXXXXX").string();
        if (!::mkdtemp(templ.data()))
            std::abort();
        root = templ;
        const benchgen::Generated g = benchgen::generateScenario();
        generatedBytes = g.text.size();
        const fs::path scripts = root / "data" / "generated" / "script";
        fs::create_directories(scripts);
        plat::writeFileAtomic((scripts / "generated.dat").string(), g.text.data(), g.text.size());
        generatedData = (root / "data").string();
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Workspace& workspace() {
    static Workspace w;
    return w;
}

struct StartupFigures {
    double firstFrame = -1; // seconds from the spawn to the first stage frame
    double exit = -1;       // seconds from the spawn to the exit
    double cpu = 0;         // user and system time of the whole process
    double peakMiB = 0;     // the most resident memory the process held, as last seen running
    bool ok = false;
};

// The floor program: what the game's headless start does before any of its own work, and a frame.
int floorChild(const char* fifo) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHintWithPriority(SDL_HINT_RENDER_VSYNC, "0", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    constexpr int kWidth = 1024, kHeight = 768;
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                          kHeight, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer)
        return 1;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kWidth * 4) != 0)
        return 1;
    const int fd = ::open(fifo, O_WRONLY);
    if (fd < 0)
        return 1;
    const char* bytes = reinterpret_cast<const char*>(pixels.data());
    size_t left = pixels.size() * 4;
    while (left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n <= 0 && errno != EINTR && errno != EAGAIN)
            break;
        if (n > 0) {
            bytes += n;
            left -= static_cast<size_t>(n);
        }
    }
    ::close(fd);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return left == 0 ? 0 : 1;
}

// The most resident memory the process has held since it started its program. The rusage figure
// at the exit would also count the spawning process's own memory, which the child shared until
// its exec.
double peakResidentMiB(pid_t pid) {
    FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
    if (!status)
        return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1)
            break;
    std::fclose(status);
    return kib / 1024.0;
}

// Runs the program with those words after its path (the game, or this benchmark as the floor) and
// waits for its first frame through the pipe and for its exit.
StartupFigures measure(const fs::path& program, std::vector<std::string> words) {
    StartupFigures f;
    const fs::path fifo = workspace().root / "frame.fifo";
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        return f;
    // Read and write ends both here: the program's open never waits, and no hang-up comes early.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return f;

    words.insert(words.begin(), program.string());
    for (std::string& w : words)
        if (const size_t at = w.find("FIFO"); at != std::string::npos)
            w.replace(at, 4, fifo.string());
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("MARCHLANDS_LOCK=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("MARCHLANDS_LOCK=" + (workspace().root / ".lock").string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const double start = monotonicSeconds();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ::close(fd);
        return f;
    }
    int status = 0;
    bool exited = false;
    char buffer[1 << 16];
    while (!exited) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5) > 0 && (p.revents & POLLIN)) {
            if (f.firstFrame < 0)
                f.firstFrame = monotonicSeconds() - start;
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        }
        // Read while the program runs (its last frames and exit add nothing to the start's peak).
        f.peakMiB = std::max(f.peakMiB, peakResidentMiB(pid));
        struct rusage usage {};
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            f.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        }
        exited = done == pid || (done < 0 && errno != EINTR);
    }
    f.exit = monotonicSeconds() - start;
    ::close(fd);
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.firstFrame >= 0;
    return f;
}

StartupFigures measureGame(const std::string& dataFolder) {
    return measure(buildFolder() / "marchlands", {"--headless", "--fixed-clock", "--data", dataFolder, "--frames",
                                                  "3", "--screenshot", "2:FIFO"});
}

StartupFigures measureFloor() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    path[n] = '\0';
    return measure(path, {"--floor-child", "FIFO"});
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Each iteration runs the floor program and then the game, so that both meet the same load; the
// counters are medians over the iterations (the reported time stays the mean of the game's).
void run(benchmark::State& state, const std::string& dataFolder, size_t scriptBytes) {
    std::vector<double> first, exits, cpus, peaks, floorFirst, floorPeaks, ratios;
    for (auto _ : state) {
        const StartupFigures floor = measureFloor();
        const StartupFigures f = measureGame(dataFolder);
        if (!f.ok || !floor.ok) {
            state.SkipWithError(f.ok ? "the floor program did not show its frame"
                                     : "the program did not reach its first stage frame");
            return;
        }
        state.SetIterationTime(f.firstFrame);
        first.push_back(f.firstFrame);
        exits.push_back(f.exit);
        cpus.push_back(f.cpu);
        peaks.push_back(f.peakMiB);
        floorFirst.push_back(floor.firstFrame);
        floorPeaks.push_back(floor.peakMiB);
        ratios.push_back(f.firstFrame / floor.firstFrame);
    }
    state.counters["median_s"] = median(first);
    state.counters["to_exit_s"] = median(exits);
    state.counters["process_cpu_s"] = median(cpus);
    state.counters["peak_MiB"] = median(peaks);
    state.counters["floor_s"] = median(floorFirst);
    state.counters["floor_peak_MiB"] = median(floorPeaks);
    state.counters["x_floor"] = median(ratios);
    if (scriptBytes)
        state.counters["script_MB"] = static_cast<double>(scriptBytes) / (1 << 20);
}

void BM_StartupFloor(benchmark::State& state) {
    std::vector<double> first, exits, peaks;
    for (auto _ : state) {
        const StartupFigures f = measureFloor();
        if (!f.ok) {
            state.SkipWithError("the floor program did not show its frame");
            return;
        }
        state.SetIterationTime(f.firstFrame);
        first.push_back(f.firstFrame);
        exits.push_back(f.exit);
        peaks.push_back(f.peakMiB);
    }
    state.counters["median_s"] = median(first);
    state.counters["to_exit_s"] = median(exits);
    state.counters["peak_MiB"] = median(peaks);
}
BENCHMARK(BM_StartupFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupBundled(benchmark::State& state) {
    run(state, (buildFolder() / "data").string(), 0);
}
BENCHMARK(BM_StartupBundled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupGenerated20MB(benchmark::State& state) {
    Workspace& w = workspace();
    run(state, w.generatedData, w.generatedBytes);
}
BENCHMARK(BM_StartupGenerated20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A watched game of the bundled scenario, 20,000 frames from the title (the computer plays every
// power, battles included), in a copy of the bundled folders since the game saves into them: its
// peak resident memory over the whole run.
void BM_WatchedBundled20000Frames(benchmark::State& state) {
    const fs::path data = workspace().root / "watched";
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::create_directories(data);
    for (const char* folder : {"a_default", "a_system"})
        fs::copy(buildFolder() / "data" / folder, data / folder, fs::copy_options::recursive);
    // The first title button, the prologue's text, the first scenario, a double click on the sea
    // watches, 決定.
    const std::string input = "20 move 512 481\n30 click left 512 481\n120 click left 512 350\n180 move 334 273\n"
                              "185 click left 334 273\n260 click left 512 404\n300 dblclick 600 600\n"
                              "360 click left 462 451\n";
    const fs::path inputFile = workspace().root / "watched-input.txt";
    plat::writeFileAtomic(inputFile.string(), input.data(), input.size());
    std::vector<double> peaks, exits;
    for (auto _ : state) {
        const StartupFigures f =
            measure(buildFolder() / "marchlands", {"--headless", "--fixed-clock", "--data", data.string(), "--seed",
                                                   "3", "--input", inputFile.string(), "--frames", "20000",
                                                   "--screenshot", "2:FIFO"});
        if (!f.ok) {
            state.SkipWithError("the watched game did not run to its end");
            return;
        }
        state.SetIterationTime(f.exit);
        peaks.push_back(f.peakMiB);
        exits.push_back(f.exit);
    }
    state.counters["peak_MiB"] = median(peaks);
    state.counters["to_exit_s"] = median(exits);
}
BENCHMARK(BM_WatchedBundled20000Frames)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--floor-child")
        return floorChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
