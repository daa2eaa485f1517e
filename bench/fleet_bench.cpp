// qbt610-image fleet driving 32 repeater emulators at once, in real time:
// the fleet's wall time, from its start to its exit, beside the time its
// longest exchange (a Send) takes on the line, and the CPU the companion uses
// for the whole run (it should sleep while the lines are busy); then the CPU
// of the 32 emulators, each used once, over ten idle seconds. Half the lines
// send, half receive.
//
// The programs are found beside the build's benches, or at $QBT610_RADIO and
// $QBT610_IMAGE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/line_time.h"
#include "core/image.h"
#include "tests/support/emulator.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int DEVICES = 32;
constexpr int IDLE_S = 10;

// The default is two levels up from the running executable, so it does not depend on the working
// directory.
std::string program(const char* variable, const char* name) {
    if (const char* path = std::getenv(variable)) return path;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name).string();
}

// User and system time together: 1 s and 250000 us make 1250 ms.
double cpu_ms(const rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// The emulators' run time so far, to the nanosecond the scheduler keeps.
double emulators_cpu_ms(const std::vector<std::unique_ptr<support::Emulator>>& radios) {
    double ns = 0;
    for (const auto& r : radios) {
        std::ifstream sched("/proc/" + std::to_string(r->pid()) + "/schedstat");
        double run = 0;
        if (sched >> run) ns += run;
    }
    return ns / 1e6;
}

void BM_Fleet32(benchmark::State& state) {
    std::string dir = (fs::temp_directory_path() / "qbt610-fleet-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return state.SkipWithError("no temporary directory");
    {
        // An image to send: the emulator's own default would do, any 128 bytes go.
        core::Image image;
        for (int n = 1; n <= core::IMAGE_SIZE; ++n) image(n) = static_cast<std::uint8_t>(n * 7 + 3);
        image(core::B_CHECKSUM) = core::CHECKSUM(image);
        std::ofstream(dir + "/SEND.QB6", std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), 128);

        std::vector<std::unique_ptr<support::Emulator>> radios;
        std::ofstream plan(dir + "/plan");
        for (int i = 0; i < DEVICES; ++i) {
            const fs::path own = fs::path(dir) / ("r" + std::to_string(i));
            fs::create_directory(own);
            const std::string link = (own / "com1").string();
            try {
                radios.push_back(std::make_unique<support::Emulator>(program("QBT610_RADIO", "qbt610-radio"),
                                                                     std::vector<std::string>{"--link", link}));
            } catch (const std::exception&) {
                return state.SkipWithError("an emulator did not start");
            }
            plan << link << (i % 2 ? " receive " + dir + "/R" + std::to_string(i) + ".QB6"
                                                    : " send " + dir + "/SEND.QB6")
                 << "\n";
        }
        plan.close();

        double wall_ms = 0, cpu = 0;
        int complete = 0;
        const double emulators_before = emulators_cpu_ms(radios);
        for (auto _ : state) {
            const std::string image_tool = program("QBT610_IMAGE", "qbt610-image");
            const std::string out = dir + "/summary";
            // The receives' backups go to the run's own folder; a send's transfer is measured alone.
            std::vector<std::string> args = {image_tool, "fleet", "--quiet", "--no-backup", "--backup-dir", dir + "/backups",
                                             dir + "/plan"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = -1;
            if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
                return state.SkipWithError("cannot start qbt610-image");
            posix_spawn_file_actions_destroy(&actions);
            int status = 0;
            rusage used{};
            wait4(pid, &status, 0, &used);
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(ms / 1000.0);
            wall_ms += ms;
            cpu += cpu_ms(used);

            // device action file outcome seconds: only the outcome is taken,
            // the seconds are rounded to a step of 10 ms.
            std::ifstream summary(out);
            std::string line;
            std::getline(summary, line);
            while (std::getline(summary, line)) {
                std::istringstream f(line);
                std::string device, action, file, outcome;
                f >> device >> action >> file >> outcome;
                complete += outcome == "complete";
            }
        }
        const double runs = static_cast<double>(state.iterations());
        const double emulators_run = emulators_cpu_ms(radios) - emulators_before;
        // Every line has been used and closed: the emulators wait for the next program.
        const double idle_before = emulators_cpu_ms(radios);
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_S));
        const double idle = emulators_cpu_ms(radios) - idle_before;
        const double line_ms = std::max(bench::send_line_ms(), bench::receive_line_ms());
        state.counters["devices"] = DEVICES;
        state.counters["complete"] = complete / runs;
        state.counters["line_ms"] = line_ms;
        state.counters["wall_ms"] = wall_ms / runs;
        state.counters["over_line_pct"] = (wall_ms / runs / line_ms - 1) * 100;
        state.counters["cpu_ms"] = cpu / runs;
        state.counters["cpu_pct"] = cpu / wall_ms * 100.0;
        state.counters["emulators_cpu_pct"] = emulators_run / wall_ms * 100.0;
        state.counters["idle_emulator_cpu_pct"] = idle / DEVICES / (IDLE_S * 1000.0) * 100.0;
    }
    fs::remove_all(dir);
}

// Manual time reports the span given to SetIterationTime, which leaves out the parsing of the
// summary.
BENCHMARK(BM_Fleet32)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
