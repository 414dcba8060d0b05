// Loading a large generated scenario: parse and database build speed, and the memory it needs at
// its peak compared with the size of the scripts.
#include "base/Globals.h"
#include "platform/Files.h"
#include "scriptlang/ScriptDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr size_t kTargetBytes = size_t{20} << 20;

// A scenario of powers, spots, classes, units and events with deep conditions, in files of about
// half a megabyte, like a large scenario's script folder. The full form carries what scenario
// writers put around the data (help texts, dialogue, notes); the dense form is data and
// conditions alone, the hardest case for memory.
class Generator {
public:
    Generator(std::string folder, bool dense) : folder_(std::move(folder)), dense_(dense) {}

    size_t run() {
        for (int i = 0; total_ + current_.size() < kTargetBytes; ++i) {
            switch (i % 10) {
            case 0:
                power(i);
                break;
            case 1:
            case 2:
                spot(i);
                break;
            case 3:
                klass(i);
                break;
            case 4:
            case 5:
            case 6:
                unit(i);
                break;
            default:
                event(i);
                break;
            }
            if (current_.size() > (512u << 10))
                flush();
        }
        flush();
        return total_;
    }

private:
    static std::string n(int i) { return std::to_string(i); }

    void help(const char* text) {
        if (!dense_)
            current_ += std::string("\thelp = ") + text + "\n";
    }

    void power(int i) {
        if (!dense_)
            current_ += "// 勢力 " + n(i) + "：北方の王国\n";
        current_ += "power p" + n(i) + "\n{\n\tname = 北方の王国" + n(i) + "\n";
        help("国境の山脈を背にした古い王国。鉄と毛皮の交易で栄え、代々の騎士団が治めている。");
        current_ += "\tmaster = u" + n(i + 4) + "\n\tmoney = " + n(1000 + i % 5000) + "\n\thome = s" +
                    n(i + 1) + ", s" + n(i + 2) + "\n\tfriend = p" + n(i + 10) + ", p" + n(i + 20) +
                    "\n\tenemy = p" + n(i + 30) + "\n\tstaff = u" + n(i + 5) + ", u" + n(i + 6) +
                    "\n\tdiplo = p" + n(i + 10) + "*60, p" + n(i + 30) + "*5\n\tmerce = u" + n(i + 4) +
                    "*3, u" + n(i + 5) + "\n\tmember = u" + n(i + 4) + ", u" + n(i + 5) + ", u" + n(i + 6) +
                    "\n\ttext = 国境を守る古い王国。\n\t  代々の騎士が治める。;\n}\n\n";
    }

    void spot(int i) {
        current_ += "spot s" + n(i) + "\n{\n\tname = 砦" + n(i) + "\n";
        help("川の合流点に築かれた石の砦。春には雪解けの水で堀が満ち、攻め手を寄せつけない。");
        current_ += "\tx = " + n(i % 2000) + "\n\ty = " + n(i % 1500) + "\n\tgain = " + n(50 + i % 300) +
                    "\n\tcastle = " + n(i % 60) + "\n\tmember = u" + n(i + 3) + ", c" + n(i + 2) + "*4, c" +
                    n(i + 1) + "\n\tmonster = c" + n(i + 2) + "*2\n\tvolume = 80\n}\n\n";
    }

    void klass(int i) {
        current_ += "class c" + n(i) + " : c" + n(i > 10 ? i - 10 : 0) + "\n{\n\tname = 兵種" + n(i) + "\n";
        help("長槍と大盾を持つ歩兵。足は遅いが守りに優れ、騎馬の突撃を正面から受け止める。");
        current_ += "\thp = " + n(30 + i % 70) + "\n\tmp = " + n(i % 40) + "\n\tattack = " + n(10 + i % 20) +
                    "\n\tdefense = " + n(8 + i % 15) + "\n\tmagic = " + n(i % 30) +
                    "\n\tspeed = " + n(60 + i % 40) + "\n\tskill = k" + n(i % 97) + ", k" + n(i % 89) +
                    "\n\tlearn = k" + n(i % 83) + ", k" + n(i % 79) + "\n\tconsti = fire*" + n(i % 5) +
                    ", frost\n\tstr = spear * " + n(i % 7) + "\n\tchange = c" + n(i + 10) + "*15\n}\n\n";
    }

    void unit(int i) {
        current_ += "unit u" + n(i) + " : c" + n(i - i % 10 + 3) + "\n{\n\tname = 騎士" + n(i) +
                    "\n\tname@hard = 老騎士" + n(i) + "\n";
        help("辺境の村で生まれ、十五の歳に騎士団へ入った。口数は少ないが仲間思いで、剣の腕は団でも指折り。");
        current_ += "\tface = f" + n(i % 300) + "\n\tlevel = " + n(1 + i % 50) + "\n\tloyal = " + n(i % 100) +
                    "\n\tmerits = " + n(i % 500) + "\n\tskill = k" + n(i % 97) + ", k" + n(i % 61) +
                    "\n\tleader_skill = k" + n(i % 53) + "*2\n\tfriend = u" + n(i + 3) + ", u" + n(i + 13) +
                    "\n\tvoice_type = calm\n\ttext = 辺境で生まれ、剣を学んだ。\n\t  口数は少ない。;\n}\n\n";
    }

    void say(const char* indent, const std::string& who, const char* line) {
        if (!dense_)
            current_ += std::string(indent) + "msg(" + who + ", " + line + ")\n";
    }

    void event(int i) {
        if (!dense_)
            current_ += "// 第" + n(i) + "話：北の砦の春\n";
        current_ += "event e" + n(i) + "\n{\n\tmsg(u" + n(i) + ", 北の砦に 春が来た)\n";
        say("\t", "u" + n(i + 1), "殿、国境の向こうで狼煙が上がっております。急ぎ兵を集めましょう。");
        say("\t", "u" + n(i), "いや、まずは様子を見る。斥候を二人、川沿いに出してくれ。");
        current_ += "\tif (getTurn() == " + n(i % 30) + " && yet(e" + n(i) + ") && countSpot(p" + n(i % 50) +
                    ") > 2 || money / 10 + 5 * 2 >= 300 && @side == p" + n(i % 40) + ") {\n";
        say("\t\t", "u" + n(i + 2), "斥候が戻りました。敵はおよそ三百、橋の手前で野営しております。");
        current_ += "\t\twhile (count < 3 && isPeace(p1, p2) || rand() % 50 < 20) {\n";
        current_ +=
            "\t\t\tif (isWar(p" + n(i % 7) + ", p" + n(i % 11) + ")) {\n\t\t\t\ttalk(u" + n(i) +
            ", 戦の支度を)\n\t\t\t} else if (a + b * c - d < e % f) {\n\t\t\t\tpay()\n\t\t\t} else {\n"
            "\t\t\t\twait(25)\n\t\t\t}\n\t\t\tinc(count, 1)\n\t\t}\n";
        current_ += "\t} else {\n\t\tbattle {\n\t\t\tmsg(u" + n(i + 1) + ", 橋は渡さぬ)\n";
        say("\t\t\t", "u" + n(i + 3), "ここで引き返すがよい。この先は我らが王の土地だ。");
        current_ += "\t\t}\n\t}\n}\n\n";
    }

    void flush() {
        if (current_.empty())
            return;
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.dat", files_++);
        plat::writeFileAtomic(folder_ + name, current_.data(), current_.size());
        total_ += current_.size();
        current_.clear();
    }

    std::string folder_;
    bool dense_;
    std::string current_;
    size_t total_ = 0;
    int files_ = 0;
};

struct LoadFigures {
    double seconds = 0;    // wall clock
    double cpuSeconds = 0; // user and system time of the loading process
    size_t rssGrowth = 0;  // resident memory gained by the load, at its peak
};

// <chrono> holds a character the CP932 literals cannot take; the C clock serves.
double monotonicSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double cpuSeconds() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

size_t residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// One load as the game does it: in a fresh process, with empty pools and heap. The program runs
// itself again for it.
constexpr const char* kLoadOption = "--load-once=";

int loadOnce(const char* folder) {
    scenarioFolder = "big/";
    scenarioFolderHost = folder;
    LoadFigures f;
    const size_t rssBefore = residentBytes();
    const double cpuBefore = cpuSeconds();
    const double start = monotonicSeconds();
    ScriptDatabase db;
    db.loadAll();
    f.seconds = monotonicSeconds() - start;
    f.cpuSeconds = cpuSeconds() - cpuBefore;
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const size_t maxRss = static_cast<size_t>(usage.ru_maxrss) * 1024;
    f.rssGrowth = maxRss > rssBefore ? maxRss - rssBefore : 0;
    std::printf("%.6f %.6f %zu\n", f.seconds, f.cpuSeconds, f.rssGrowth);
    return 0;
}

LoadFigures loadInFreshProcess(const std::string& folder) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "'" + self + "' '" + kLoadOption + folder + "'";
    LoadFigures f;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p || std::fscanf(p, "%lf %lf %zu", &f.seconds, &f.cpuSeconds, &f.rssGrowth) != 3)
        std::abort();
    ::pclose(p);
    return f;
}

void BM_LoadScenario(benchmark::State& state) {
    // In the GCC build the literals are CP932 already; the files are written as they are.
    const fs::path root = fs::temp_directory_path() / ("marchlands-bench-" + std::to_string(::getpid()));
    const fs::path scripts = root / "big" / "script";
    fs::create_directories(scripts);
    const size_t bytes = Generator(scripts.string(), state.range(0) != 0).run();

    double cpu = 0;
    double fastest = 1e9;
    size_t rssGrowth = 0;
    for (auto _ : state) {
        const LoadFigures f = loadInFreshProcess((root / "big").string());
        state.SetIterationTime(f.seconds);
        cpu += f.cpuSeconds;
        fastest = std::min(fastest, f.seconds);
        rssGrowth = std::max(rssGrowth, f.rssGrowth);
    }
    const double mb = static_cast<double>(bytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["script_MB"] = mb;
    // Throughput by the time the load spent on its core, apart from other work on the machine.
    state.counters["cpu_MB_per_s"] = mb * static_cast<double>(state.iterations()) / cpu;
    // Other work on a shared machine slows single loads; the fastest shows the loader's own pace.
    state.counters["best_MB_per_s"] = mb / fastest;
    state.counters["peak_memory_x"] = static_cast<double>(rssGrowth) / static_cast<double>(bytes);
    fs::remove_all(root);
}

// 0: the full form, 1: the dense form.
BENCHMARK(BM_LoadScenario)
    ->ArgName("dense")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], kLoadOption, std::strlen(kLoadOption)) == 0)
        return loadOnce(argv[1] + std::strlen(kLoadOption));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
