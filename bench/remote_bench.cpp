// Send and Receive through ser2net over RFC 2217, at no delay, at 200 ms and 750 ms
// each way (a relay that holds every byte), each as a ratio to the same
// exchange on the emulator's line directly; and a fleet of 64 remote lines
// through one ser2net beside one remote Send. The companion runs each
// exchange as the user runs it; its wall time is the figure.
//
// The programs are found beside the build's benches, or at $QBT610_RADIO and
// $QBT610_IMAGE; ser2net where Debian installs it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/line_time.h"
#include "core/image.h"
#include "tests/support/child.h"
#include "tests/support/delay_relay.h"
#include "tests/support/emulator.h"
#include "tests/support/ser2net.h"

namespace {

namespace fs = std::filesystem;

constexpr int FLEET_LINES = 64;

std::string program(const char* variable, const char* name) {
    if (const char* path = std::getenv(variable)) return path;
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / name).string();
}

// A directory of the bench's own, with an image to send.
struct Scratch {
    fs::path dir;
    Scratch() {
        std::string d = (fs::temp_directory_path() / "qbt610-remote-XXXXXX").string();
        dir = ::mkdtemp(d.data()) ? fs::path(d) : fs::path();
        core::Image image;
        for (int n = 1; n <= core::IMAGE_SIZE; ++n) image(n) = static_cast<std::uint8_t>(n * 7 + 3);
        image(core::B_CHECKSUM) = core::CHECKSUM(image);
        std::ofstream(dir / "SEND.QB6", std::ios::binary).write(reinterpret_cast<const char*>(image.bytes.data()), 128);
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string at(const std::string& name) const { return (dir / name).string(); }
};

// Wall milliseconds of one companion run; negative when it failed.
double companion_ms(const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const support::Ran ran = support::run_child(support::command(program("QBT610_IMAGE", "qbt610-image"), args));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return ran.status == 0 ? ms : -1;
}

std::vector<std::string> exchange(bool send, const std::string& device, const Scratch& s) {
    if (send) return {"send", "--no-backup", "--quiet", "--device", device, s.at("SEND.QB6")};
    return {"receive", "--backup-dir", s.at("backups"), "--quiet", "--device", device, s.at("GOT.QB6")};
}

// One exchange directly and one through ser2net with delay_ms each way.
void through_server(benchmark::State& state, bool send) {
    if (support::Ser2net::program().empty()) return state.SkipWithError("ser2net is not installed");
    const int delay = static_cast<int>(state.range(0));
    Scratch s;
    support::Emulator radio(program("QBT610_RADIO", "qbt610-radio"), {});
    support::Ser2net server(s.dir, radio.path(), true, "9600n81");
    support::DelayRelay relay(server.port(), delay);
    double direct = 0, remote = 0;
    for (auto _ : state) {
        direct = companion_ms(exchange(send, radio.path(), s));
        remote = companion_ms(exchange(send, "rfc2217://127.0.0.1:" + std::to_string(relay.port()), s));
    }
    if (direct < 0 || remote < 0) return state.SkipWithError("an exchange failed");
    state.counters["line_ms"] = send ? bench::send_line_ms() : bench::receive_line_ms();
    state.counters["direct_ms"] = direct;
    state.counters["remote_ms"] = remote;
    state.counters["ratio"] = remote / direct;
    // What the remote exchange cost beyond the direct one, in round trips:
    // the line's set-up on connect takes one of them (the relay answers the
    // TCP handshake itself).
    state.counters["round_trips"] = delay > 0 ? (remote - direct) / (2.0 * delay) : 0;
}

void BM_RemoteSend(benchmark::State& state) { through_server(state, true); }
void BM_RemoteReceive(benchmark::State& state) { through_server(state, false); }

// 64 remote lines through one server, all sending at once, beside one of them alone.
void BM_RemoteFleet64(benchmark::State& state) {
    if (support::Ser2net::program().empty()) return state.SkipWithError("ser2net is not installed");
    Scratch s;
    std::vector<std::unique_ptr<support::Emulator>> radios;
    std::vector<std::string> lines;
    for (int i = 0; i < FLEET_LINES; ++i) {
        radios.push_back(std::make_unique<support::Emulator>(program("QBT610_RADIO", "qbt610-radio"),
                                                             std::vector<std::string>{}));
        lines.push_back(radios.back()->path());
    }
    support::Ser2net server(s.dir, lines, true, "9600n81");
    std::ofstream plan(s.at("plan"));
    for (int i = 0; i < FLEET_LINES; ++i)
        plan << "rfc2217://127.0.0.1:" << server.port(static_cast<std::size_t>(i)) << " send " << s.at("SEND.QB6") << "\n";
    plan.close();
    double one = 0, fleet = 0;
    for (auto _ : state) {
        one = companion_ms(exchange(true, "rfc2217://127.0.0.1:" + std::to_string(server.port(0)), s));
        fleet = companion_ms({"fleet", "--no-backup", "--quiet", s.at("plan")});
    }
    if (one < 0 || fleet < 0) return state.SkipWithError("a send failed");
    state.counters["one_ms"] = one;
    state.counters["fleet_ms"] = fleet;
    state.counters["ratio"] = fleet / one;
}

}  // namespace

BENCHMARK(BM_RemoteSend)->Arg(0)->Arg(200)->Arg(750)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoteReceive)->Arg(0)->Arg(200)->Arg(750)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoteFleet64)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
