// The start-up of the whole program, headless: from the process start to the first frame of the
// first stage (the frame after the loading screen and the stage loop's black frame), on the
// bundled scenario and on a generated scenario of about 20 MB of script text. The first stage
// frame is seen as the moment its screenshot starts to arrive through a named pipe; the time to the
// process's exit and the processor time of the whole process are reported beside it.
#include "GeneratedScenario.h"
#include "platform/Files.h"
#include "platform/Sys.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <climits>
#include <cstdio>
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
    bool ok = false;
};

StartupFigures measure(const std::string& dataFolder) {
    StartupFigures f;
    const fs::path fifo = workspace().root / "frame.fifo";
    ::unlink(fifo.c_str());
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        return f;
    // Read and write ends both here: the program's open never waits, and no hang-up comes early.
    const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return f;

    std::vector<std::string> words = {(buildFolder() / "marchlands").string(),
                                      "--headless",
                                      "--fixed-clock",
                                      "--data",
                                      dataFolder,
                                      "--frames",
                                      "3",
                                      "--screenshot",
                                      "2:" + fifo.string()};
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
        struct rusage usage {};
        const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            f.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
        exited = done == pid || (done < 0 && errno != EINTR);
    }
    f.exit = monotonicSeconds() - start;
    ::close(fd);
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && f.firstFrame >= 0;
    return f;
}

void run(benchmark::State& state, const std::string& dataFolder, size_t scriptBytes) {
    double exitTotal = 0;
    double cpuTotal = 0;
    for (auto _ : state) {
        const StartupFigures f = measure(dataFolder);
        if (!f.ok) {
            state.SkipWithError("the program did not reach its first stage frame");
            return;
        }
        state.SetIterationTime(f.firstFrame);
        exitTotal += f.exit;
        cpuTotal += f.cpu;
    }
    state.counters["to_exit_s"] = exitTotal / static_cast<double>(state.iterations());
    state.counters["process_cpu_s"] = cpuTotal / static_cast<double>(state.iterations());
    if (scriptBytes)
        state.counters["script_MB"] = static_cast<double>(scriptBytes) / (1 << 20);
}

void BM_StartupBundled(benchmark::State& state) {
    run(state, (buildFolder() / "data").string(), 0);
}
BENCHMARK(BM_StartupBundled)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupGenerated20MB(benchmark::State& state) {
    Workspace& w = workspace();
    run(state, w.generatedData, w.generatedBytes);
}
BENCHMARK(BM_StartupGenerated20MB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
