// Send and Receive against the repeater emulator, in real time: the wall
// time from the key that starts the transfer to the box that ends it, beside
// the time the exchange itself takes on the line, and the CPU the program
// uses meanwhile (it should sleep while the line is busy).
//
// The emulator is found beside the build's programs, or at $QBT610_RADIO.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <stdlib.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/line_time.h"
#include "core/protocol.h"
#include "core/session.h"
#include "core/transfer.h"
#include "platform/headless.h"
#include "screens/port.h"
#include "screens/radio.h"
#include "tests/support/emulator.h"
#include "tests/support/scratch_dir.h"
#include "ui/ui.h"

namespace {

namespace p = core::protocol;

using bench::ANSWER_MS;
using bench::receive_line_ms;
using bench::send_line_ms;

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
// CPU time of this process alone, over all its threads; a child process is not included.
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Each text is padded to 25 characters because wait compares it with exactly 25 screen cells; a
// change in the padding would stop the match. The last entry is the one that transfer accepts as
// success.
constexpr std::array<std::string_view, 4> BOXES = {
    "QBT-610 not responding   ", "   QBT-610 Timeout       ", "   Checksum Error.       ",
    "      Complete.          "};

// A console with no display on the real clock: Enter at the first key wait
// (the cable prompt), and Enter as soon as a box ends the transfer.
class Console : public platform::Terminal, public platform::Clock {
public:
    // This has to be set before the second wait, which reads the screen through it. It cannot be a
    // constructor argument, as the machine is itself built from this console.
    platform::Machine* machine = nullptr;
    // A value of -1 means not reached yet. Resetting both stamps makes wait ready for another
    // transfer.
    std::int64_t started_ms = -1, ended_ms = -1;
    double started_cpu = 0, ended_cpu = 0;
    std::string box;

    bool color() const override { return true; }
    bool mouse() const override { return false; }
    void flush(const platform::TextBuffer&) override {}
    void tone(int, int) override {}

    // The stamps act as the state. The first call presses Enter and starts the clock, later calls
    // look for a closing box and then poll the line, and the first box found stops the clock. Both
    // presses return at once without polling, so no waiting is added to the measured span.
    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>& events,
              std::vector<int>& ready) override {
        if (started_ms < 0) return press(events, started_ms, started_cpu);
        const std::string shown = platform::row_text(machine->screen, 11, 34, 25);
        // The test on ended_ms allows one closing Enter per transfer, even if the box is still on
        // the screen at the next wait.
        for (std::string_view b : BOXES)
            if (ended_ms < 0 && shown == b) {
                box = shown;
                return press(events, ended_ms, ended_cpu);
            }
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        ::poll(p.data(), p.size(), timeout_ms);
        // The result of poll needs no check, because revents starts at zero and stays so after a
        // time-out or a failure.
        for (const pollfd& q : p)
            if (q.revents) ready.push_back(q.fd);
    }

    std::int64_t monotonic_ms() const override { return now_ms(); }
    std::int64_t ms_since_midnight() const override {
        const std::tm t = local_date();
        using namespace std::chrono;
        const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
        // The last millisecond of a day, 23:59:59.999, gives 86399 * 1000 + 999 = 86399999.
        return ((t.tm_hour * 60LL + t.tm_min) * 60 + t.tm_sec) * 1000 + ms;
    }
    std::tm local_date() const override {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return t;
    }

private:
    // The references let one routine stamp either the start or the end. The stamp is taken before
    // the key is queued, so the program's handling of the first Enter is measured and that of the
    // last is not.
    static void press(std::vector<platform::InputEvent>& events, std::int64_t& at, double& cpu) {
        at = now_ms();
        cpu = cpu_ms();
        platform::InputEvent e;
        e.type = platform::InputEvent::Type::Key;
        e.key = 13;
        events.push_back(e);
    }
};

std::string emulator_binary() {
    if (const char* path = std::getenv("QBT610_RADIO")) return path;
    // Two parent steps lead from the running program to the directory above its own: build/bench/x
    // looks for build/qbt610-radio.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "qbt610-radio").string();
}

void transfer(benchmark::State& state, int choice, double line_ms) {
    // Named before the scratch directory becomes the current one.
    const std::string program = std::filesystem::absolute(emulator_binary()).string();
    // The directory is declared before the emulator, so it is destroyed after it and the link's
    // directory outlasts the emulator. The optionals let both be built inside the try block yet
    // live to the end of the function.
    std::optional<support::ScratchDir> dir;
    std::optional<support::Emulator> radio;
    std::string link;
    try {
        dir.emplace();
        link = (dir->path() / "com1").string();
        radio.emplace(program, std::vector<std::string>{"--link", link, "--slow", std::to_string(ANSWER_MS)});
    } catch (const std::exception& e) {
        return state.SkipWithError(e.what());
    }
    ::setenv("QBT610_COM1", link.c_str(), 1);

    Console console;
    platform::Machine machine(console, console);
    console.machine = &machine;
    ui::Ui ui(machine, true);
    core::Session session(&machine);
    session.settings.PC_COM = 1;
    session.MAP = core::DEFAULT_IMAGE(session.run);
    if (core::open_port(session) != 0) return state.SkipWithError("cannot open the emulator's line");

    double wall = 0, cpu = 0;
    for (auto _ : state) {
        // Without this reset the next run would neither press the first Enter nor recognise its
        // box.
        console.started_ms = console.ended_ms = -1;
        screens::RADIO(ui, session, choice);
        if (console.box != BOXES[3]) return state.SkipWithError(("ended with " + console.box).c_str());
        const double ms = static_cast<double>(console.ended_ms - console.started_ms);
        // The library takes seconds here, and uses this figure instead of its own timing because
        // the benchmarks are registered with UseManualTime.
        state.SetIterationTime(ms / 1000.0);
        wall += ms;
        cpu += console.ended_cpu - console.started_cpu;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["line_ms"] = line_ms;
    state.counters["wall_ms"] = wall / n;
    // A mean of 2100 ms against a line time of 2000 ms gives 5 percent.
    state.counters["over_line_pct"] = (wall / n / line_ms - 1.0) * 100.0;
    state.counters["cpu_ms"] = cpu / n;
    state.counters["cpu_pct"] = cpu / wall * 100.0;
}

// The choice passed on to RADIO is 1 for sending and 2 for receiving, and must go with the
// matching line time.
void BM_Send(benchmark::State& state) { transfer(state, 1, send_line_ms()); }
void BM_Receive(benchmark::State& state) { transfer(state, 2, receive_line_ms()); }

BENCHMARK(BM_Send)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Receive)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
