// The real program on a pseudo-terminal of 80 x 25, as a technician meets it:
// the time from exec to the first drawn menu bar, then, in one session
// against the repeater emulator, the CPU and terminal bytes of an idle
// stretch with the clock running, the bytes of a highlight move in a
// pull-down, a Send and a Receive through the menus with their wall and CPU
// time, a help view, and the peak resident memory at the end.
//
// What the program writes is read from the master side and run through a
// small screen model (cursor moves, clears, UTF-8 text), so a text counts as
// shown when it stands on the screen, whatever cells the program left out
// because they had not changed.
//
// Prints one "name value" line per figure, for bench/run.sh.
// Usage: bench_program_bench PROGRAM EMULATOR HELPFILE [IDLE_SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view MENU_BAR = "File      Data      Radio     Help";
constexpr std::string_view MOUSE_MESSAGE = "Mouse Installed";  // "No Mouse Installed" too
constexpr std::string_view PORT_FAILURE = "Problem accessing com port";
constexpr std::string_view DOWN = "\x1b[B", ESC = "\x1b", F1 = "\x1bOP", ENTER = "\r";

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "program bench: %s\n", why.c_str());
    std::exit(1);
}

// Just enough of a terminal to know what stands on the screen: cursor
// addressing, clears, and UTF-8 text; colours and modes are passed over.
class ScreenModel {
public:
    ScreenModel() { clear(); }

    void feed(std::string_view bytes) {
        for (char ch : bytes) {
            step(static_cast<unsigned char>(ch));
            // A sequence's bytes count for the row it leaves the cursor on.
            ++pending_;
            if (mode_ == Mode::Text && glyph_.empty()) row_bytes_[row_] += std::exchange(pending_, 0);
        }
    }

    // Bytes written on a row so far (cursor moves to it included).
    long row_bytes(int row) const { return row_bytes_[row]; }

    bool shows(std::string_view text) const {
        for (const auto& row : cells_) {
            std::string line;
            for (const std::string& cell : row) line += cell;
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::string text(int row, int col, int width) const {
        std::string s;
        for (int c = col; c < col + width && c < COLS; ++c) s += cells_[row][c];
        return s;
    }

private:
    static constexpr int ROWS = 25, COLS = 80;
    enum class Mode { Text, Escape, Csi, Osc, Charset };

    void clear() {
        for (auto& row : cells_) row.fill(" ");
    }

    void put(const std::string& glyph) {
        if (row_ < ROWS && col_ < COLS) cells_[row_][col_] = glyph;
        if (col_ < COLS) ++col_;
    }

    void csi_end(char final) {
        std::vector<int> n;
        std::stringstream ss(params_);
        for (std::string part; std::getline(ss, part, ';');) n.push_back(std::atoi(part.c_str()));
        auto arg = [&](std::size_t i, int fallback) { return i < n.size() && n[i] > 0 ? n[i] : fallback; };
        if (final == 'H' || final == 'f') {
            row_ = std::clamp(arg(0, 1) - 1, 0, ROWS - 1);
            col_ = std::clamp(arg(1, 1) - 1, 0, COLS - 1);
        } else if (final == 'J' && !params_.empty() && params_[0] == '2') {
            clear();
        } else if (final == 'K') {
            for (int c = col_; c < COLS; ++c) cells_[row_][c] = " ";
        }
    }

    void step(unsigned char b) {
        switch (mode_) {
        case Mode::Escape:
            if (b == '[') mode_ = Mode::Csi, params_.clear();
            else if (b == ']') mode_ = Mode::Osc;
            else if (b == '(' || b == ')') mode_ = Mode::Charset;
            else mode_ = Mode::Text;
            return;
        case Mode::Csi:
            if (b >= 0x40 && b <= 0x7E) {
                csi_end(static_cast<char>(b));
                mode_ = Mode::Text;
            } else {
                params_ += static_cast<char>(b);
            }
            return;
        case Mode::Osc:
            if (b == 7 || b == '\\') mode_ = Mode::Text;
            return;
        case Mode::Charset: mode_ = Mode::Text; return;
        case Mode::Text: break;
        }
        if (b == 0x1B) {
            mode_ = Mode::Escape;
        } else if (b == '\r') {
            col_ = 0;
        } else if (b == '\n') {
            row_ = std::min(row_ + 1, ROWS - 1);
        } else if (b == '\b') {
            col_ = std::max(col_ - 1, 0);
        } else if (b >= 0x80 && b < 0xC0 && !glyph_.empty()) {
            glyph_ += static_cast<char>(b);
            if (--continuation_ == 0) put(glyph_), glyph_.clear();
        } else if (b >= 0xC0) {
            glyph_ = std::string(1, static_cast<char>(b));
            continuation_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        } else if (b >= 0x20 && b < 0x7F) {
            put(std::string(1, static_cast<char>(b)));
        }
    }

    std::array<std::array<std::string, COLS>, ROWS> cells_;
    int row_ = 0, col_ = 0;
    Mode mode_ = Mode::Text;
    std::string params_, glyph_;
    int continuation_ = 0;
    long pending_ = 0;
    std::array<long, ROWS> row_bytes_{};
};

// One run of the program on its own pseudo-terminal.
class Session {
public:
    Clock::time_point exec_at;

    Session(const std::string& program, const fs::path& dir, const std::string& com2) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        int slave = -1;
        if (::openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) fail("no pseudo-terminal");
        // The child writes the time it calls exec, and its error if exec
        // fails; the write end closes on a successful exec.
        int started[2];
        if (::pipe2(started, O_CLOEXEC) != 0) fail("no pipe");
        pid_ = ::fork();
        if (pid_ < 0) fail("fork failed");
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8",
                                            "QBT610_COM1=" + (dir / "none").string(), "QBT610_COM2=" + com2};
            for (const char* keep : {"PATH", "HOME", "TERMINFO", "TERMINFO_DIRS"})
                if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
            std::vector<char*> envp;
            for (std::string& e : env) envp.push_back(e.data());
            envp.push_back(nullptr);
            char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
            const Clock::rep at = Clock::now().time_since_epoch().count();
            (void)!::write(started[1], &at, sizeof at);
            ::execve(program.c_str(), argv, envp.data());
            const int err = errno;
            (void)!::write(started[1], &err, sizeof err);
            ::_exit(127);
        }
        ::close(slave);
        ::close(started[1]);
        Clock::rep at = 0;
        int err = 0;
        const bool exec_failed = ::read(started[0], &at, sizeof at) != sizeof at ||
                                 ::read(started[0], &err, sizeof err) == sizeof err;
        exec_at = Clock::time_point(Clock::duration(at));
        ::close(started[0]);
        if (exec_failed) fail("cannot run " + program + ": " + std::strerror(err));
    }

    ~Session() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const ScreenModel& screen() const { return screen_; }
    long bytes() const { return bytes_; }
    // Every read from the master: when, and how many bytes.
    std::vector<std::pair<Clock::time_point, long>> reads;

    void send(std::string_view keys) {
        if (::write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) fail("cannot type");
    }

    // Reads until `done` holds or the deadline passes; false on the deadline.
    template <class Done>
    bool pump_until(Clock::time_point deadline, Done done) {
        while (!done()) {
            const auto now = Clock::now();
            if (now >= deadline) return false;
            pollfd p{master_, POLLIN, 0};
            const int wait_ms = static_cast<int>(std::max(1.0, ms_between(now, deadline)));
            if (::poll(&p, 1, wait_ms) <= 0) continue;
            char buf[65536];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) return done();  // the program is gone
            reads.emplace_back(Clock::now(), n);
            bytes_ += n;
            screen_.feed({buf, static_cast<std::size_t>(n)});
        }
        return true;
    }

    void pump_for(double ms) {
        const auto end = Clock::now() + std::chrono::microseconds(static_cast<long>(ms * 1000));
        pump_until(end, [] { return false; });
    }

    // The time the text first stood on the screen.
    Clock::time_point wait_for(std::string_view text, double seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        if (!pump_until(deadline, [&] { return screen_.shows(text); })) fail("the screen never showed \"" + std::string(text) + "\"");
        return reads.empty() ? Clock::now() : reads.back().first;
    }

    void wait_gone(std::string_view text, double seconds = 10) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        if (!pump_until(deadline, [&] { return !screen_.shows(text); })) fail("\"" + std::string(text) + "\" stays on the screen");
    }

    // Reads until nothing has come for quiet_ms.
    void settle(double quiet_ms = 150) {
        for (;;) {
            const std::size_t before = reads.size();
            pump_for(quiet_ms);
            if (reads.size() == before) return;
        }
    }

    // CPU time so far in milliseconds: the scheduler's run time in
    // nanoseconds, or else user and system time in clock ticks.
    double cpu_ms() const {
        std::ifstream sched("/proc/" + std::to_string(pid_) + "/schedstat");
        double run_ns = 0;
        if (sched >> run_ns && run_ns > 0) return run_ns / 1e6;
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t paren = all.rfind(')');
        if (paren == std::string::npos) fail("no /proc stat for the program");
        std::istringstream fields(all.substr(paren + 2));
        std::string f;
        long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i) {
            if (i == 14) utime = std::stol(f);
            if (i == 15) stime = std::stol(f);
        }
        return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

    // A line of /proc/PID/status such as VmHWM, in kB.
    long status_kb(std::string_view key) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.compare(0, key.size(), key) == 0 && line[key.size()] == ':')
                return std::atol(line.c_str() + key.size() + 1);
        return -1;
    }

    // Waits for the program's end; false if it is still running after `seconds`.
    bool ended_within(double seconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
        while (Clock::now() < deadline) {
            pump_for(20);
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
        }
        return false;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
    long bytes_ = 0;
    ScreenModel screen_;
};

// From exec to the menu bar, the mouse message ended by a key at once.
double start_up_ms(Session& s) {
    s.wait_for(MOUSE_MESSAGE);
    s.send(" ");
    const auto bar = s.wait_for(MENU_BAR);
    if (s.screen().shows(PORT_FAILURE)) fail("the port did not open");
    return ms_between(s.exec_at, bar);
}

// Start-up with the menu bar's port on a pseudo-terminal nobody answers on:
// opening it is all start-up does with it. The fastest of `runs`, and the median.
std::pair<double, double> start_up(const std::string& program, const fs::path& dir, int runs) {
    int master = -1, slave = -1;
    char name[256];
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) fail("no pseudo-terminal for the port");
    ::close(slave);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        Session s(program, dir, name);
        ms.push_back(start_up_ms(s));
    }
    ::close(master);
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// Right after the clock's update of this second, so the next one is far off.
void just_after_clock(Session& s) {
    s.settle(300);
    const std::size_t before = s.reads.size();
    s.pump_until(Clock::now() + std::chrono::milliseconds(1500), [&] { return s.reads.size() > before; });
    s.settle(60);
}

struct Transfer {
    double wall_ms, cpu_ms;
};

// From the key at the cable prompt to "Complete."; the pull-down's item is
// chosen by its letter.
Transfer transfer(Session& s, std::string_view letter, std::string_view box) {
    s.send(letter);
    s.wait_for(box);
    s.wait_for("key to continue...");
    s.settle(100);
    const double cpu0 = s.cpu_ms();
    const auto t0 = Clock::now();
    s.send(ENTER);
    const auto done = s.wait_for("Complete.", 30);
    const double cpu1 = s.cpu_ms();
    s.send(ENTER);
    s.wait_gone(box);
    return {ms_between(t0, done), cpu1 - cpu0};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s PROGRAM EMULATOR HELPFILE [IDLE_SECONDS]\n", argv[0]);
        return 2;
    }
    const std::string program = fs::absolute(argv[1]);
    const std::string emulator = fs::absolute(argv[2]);
    const double idle_s = argc > 4 ? std::atof(argv[4]) : 20.0;
    ::signal(SIGPIPE, SIG_IGN);

    const fs::path help = fs::absolute(argv[3]);
    std::optional<support::ScratchDir> scratch;
    try {
        scratch.emplace();
    } catch (const std::exception& e) {
        fail(e.what());
    }
    const fs::path dir = scratch->path();
    fs::copy_file(help, dir / "QBT610.HLP");
    const auto write_settings = [&] { std::ofstream(dir / "QBT610.LCL", std::ios::binary) << '\x02'; };  // port 2, UHF
    write_settings();

    const auto [fastest, median] = start_up(program, dir, 5);
    std::printf("startup_ms_min %.1f\nstartup_ms_median %.1f\n", fastest, median);

    {
        const std::string link = (dir / "com1").string();
        std::optional<support::Emulator> radio;
        try {
            radio.emplace(emulator, std::vector<std::string>{"--link", link, "--echo"});
        } catch (const std::exception& e) {
            fail(e.what());
        }
        write_settings();
        Session s(program, dir, link);
        start_up_ms(s);
        // Idle in the menu bar once the clock shows.
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        s.pump_until(deadline, [&] { return s.screen().text(1, 72, 1) == ":"; });
        just_after_clock(s);

        const std::size_t first = s.reads.size();
        const long bytes0 = s.bytes();
        const double cpu0 = s.cpu_ms();
        s.pump_for(idle_s * 1000);
        const double cpu = s.cpu_ms() - cpu0;
        // An update is a burst of output; the rate is taken between the first
        // and the last burst, so where the stretch ends does not matter.
        std::vector<Clock::time_point> updates;
        for (std::size_t i = first; i < s.reads.size(); ++i)
            if (i == first || ms_between(s.reads[i - 1].first, s.reads[i].first) > 100)
                updates.push_back(s.reads[i].first);
        const double rate =
            updates.size() < 2 ? 0 : (updates.size() - 1) * 1000.0 / ms_between(updates.front(), updates.back());
        const long idle_bytes = s.bytes() - bytes0;
        std::printf("idle_cpu_pct %.4f\nidle_cpu_ms_per_min %.1f\n", cpu / (idle_s * 1000) * 100, cpu * 60 / idle_s);
        std::printf("idle_bytes_per_s %.1f\nidle_updates_per_s %.2f\nidle_bytes_per_update %.1f\n", idle_bytes / idle_s,
                    rate, updates.empty() ? 0.0 : static_cast<double>(idle_bytes) / updates.size());

        // Down through the File pull-down: Load, Save, Com, Print, Quit.
        s.send("f");
        s.wait_for("Load File");
        long worst = 0, total = 0, message = 0;
        constexpr int MOVES = 4;
        for (int i = 0; i < MOVES; ++i) {
            just_after_clock(s);
            const long before = s.bytes(), message_before = s.screen().row_bytes(24);
            s.send(DOWN);
            s.pump_for(250);
            const long n = s.bytes() - before;
            worst = std::max(worst, n);
            total += n;
            message += s.screen().row_bytes(24) - message_before;
        }
        std::printf("highlight_bytes_mean %.1f\nhighlight_bytes_max %ld\nhighlight_message_bytes_mean %.1f\n",
                    static_cast<double>(total) / MOVES, worst, static_cast<double>(message) / MOVES);
        s.send(ESC);
        s.wait_gone("Load File");

        s.send("r");
        s.wait_for("Receive");
        const Transfer send = transfer(s, "s", "Send Data to Radio");
        const Transfer receive = transfer(s, "r", "Read Data from Radio");
        std::printf("send_wall_ms %.1f\nsend_cpu_ms %.1f\n", send.wall_ms, send.cpu_ms);
        std::printf("receive_wall_ms %.1f\nreceive_cpu_ms %.1f\n", receive.wall_ms, receive.cpu_ms);
        s.send(ESC);
        s.pump_for(100);

        s.send(F1);
        s.wait_for("MAIN MENU");
        s.settle(100);
        s.send(ESC);
        s.wait_gone("MAIN MENU");
        std::printf("vm_hwm_kb %ld\nvm_rss_kb %ld\n", s.status_kb("VmHWM"), s.status_kb("VmRSS"));

        s.send("f");
        s.wait_for("Load File");
        s.send("q");
        s.wait_for("Quit program and exit to DOS:");
        s.send(ENTER);
        std::printf("quit_ok %d\n", s.ended_within(5) ? 1 : 0);
    }
    return 0;
}
