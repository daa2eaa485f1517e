// How long TP_RECV takes beyond its time-out, and what CPU it uses while it
// waits: with nothing arriving on a pseudo-terminal, once polling the device
// directly and once through the event pump on a real clock.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include "core/serial.h"
#include "platform/machine.h"

namespace {

// A machine with no display: the pump's waits are real polls on a real clock.
struct Idle : platform::Terminal, platform::Clock {
    bool color() const override { return false; }
    bool mouse() const override { return false; }
    void flush(const platform::TextBuffer&) override {}
    // Only descriptors with something to report go into ready, so a wait that runs out or fails
    // adds nothing. Any nonzero revents counts, which includes a hang-up or an error as well as
    // input.
    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>&,
              std::vector<int>& ready) override {
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        if (::poll(p.data(), p.size(), timeout_ms) > 0)
            for (const pollfd& q : p)
                if (q.revents) ready.push_back(q.fd);
    }
    void tone(int, int) override {}
    std::int64_t monotonic_ms() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::int64_t ms_since_midnight() const override {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        // The LL widens the sum before it is scaled to milliseconds. 01:02:03.250 gives (62 * 60 +
        // 3) * 1000 + 250 = 3723250.
        return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ts.tv_nsec / 1'000'000;
    }
    std::tm local_date() const override { return {}; }
};

double cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added, so time spent inside poll calls counts too. The figure
    // covers every thread of the process.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// ticks: the pump's tick count, which stays 0 without a machine.
void receive_timeout(benchmark::State& state, platform::Machine* machine, const int& ticks) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    setenv("QBT610_COM1", ptsname(master), 1);
    core::SerialPort port(machine);
    if (port.TP_OPEN(1, "", "", 300, 8, "N", 1) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    const double timeout_ms = static_cast<double>(platform::ticks_to_ms(core::timeout_ticks(1)));
    double worst = 0, total_over = 0, total_cpu = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_ms();
        benchmark::DoNotOptimize(port.TP_RECV(1, 1, 1));
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
        const double over = took.count() - timeout_ms;
        total_cpu += cpu_ms() - c0;
        total_over += over;
        worst = std::max(worst, over);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["over_ms_mean"] = total_over / n;
    state.counters["over_ms_worst"] = worst;
    state.counters["tick_ms"] = 65536.0 * 1000 / 1193182;
    state.counters["cpu_ms_per_wait"] = total_cpu / n;
    // Every run names the same counters, as a CSV table needs.
    state.counters["ticks_per_wait"] = ticks / n;
    ::close(master);
}

void BM_ReceiveTimeoutPolling(benchmark::State& state) { receive_timeout(state, nullptr, 0); }

void BM_ReceiveTimeoutThroughPump(benchmark::State& state) {
    Idle idle;
    platform::Machine machine(idle, idle);
    int ticks = 0;
    machine.tick_hook = [&] { ++ticks; };
    receive_timeout(state, &machine, ticks);
}

// A fixed count stops the library from repeating these long waits until it has enough samples.
BENCHMARK(BM_ReceiveTimeoutPolling)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiveTimeoutThroughPump)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
