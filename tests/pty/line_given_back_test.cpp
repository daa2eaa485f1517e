// A companion ended by a signal in the middle of its work on a line: the line
// is left as it was found, settings and exclusive-use flag, so the next user
// (not root, whom the flag does not stop) can open it, and its lock file is gone.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/port_lock.h"

#include "tests/support/child.h"
#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"

namespace {

// The program's end of an emulator's line, held by the test with settings no
// port would choose, so that a line left as the companion set it shows.
struct WatchedLine {
    support::Emulator radio{std::vector<std::string>{}};
    int fd = -1;
    termios before{};

    WatchedLine() {
        fd = ::open(radio.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        tcgetattr(fd, &t);
        cfsetspeed(&t, B9600);
        t.c_cflag |= CSTOPB;
        t.c_lflag = ICANON;
        tcsetattr(fd, TCSANOW, &t);
        tcgetattr(fd, &before);
    }
    ~WatchedLine() { ::close(fd); }

    // Where the companion keeps its lock, if the system's lock folder lets it.
    std::optional<std::string> lock() const {
        if (::access("/run/lock", W_OK) != 0) return std::nullopt;
        return "/run/lock/" + platform::lock_name(radio.path());
    }

    bool exclusive() const {
        int on = 0;
        return ioctl(fd, TIOCGEXCL, &on) == 0 && on != 0;
    }
    bool taken() const {
        termios t{};
        return tcgetattr(fd, &t) == 0 && cfgetospeed(&t) == B300 && exclusive();
    }
    bool as_before() const {
        termios t{};
        tcgetattr(fd, &t);
        return t.c_iflag == before.c_iflag && t.c_oflag == before.c_oflag && t.c_cflag == before.c_cflag &&
               t.c_lflag == before.c_lflag && cfgetispeed(&t) == cfgetispeed(&before) &&
               cfgetospeed(&t) == cfgetospeed(&before) && std::memcmp(t.c_cc, before.c_cc, sizeof t.c_cc) == 0;
    }
};

// Until every line is the companion's; a generous bound, no measure of speed.
bool all_taken(const std::vector<std::unique_ptr<WatchedLine>>& lines, support::Child& companion) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
        bool all = true;
        for (const auto& l : lines) all = all && l->taken();
        if (all) return true;
        if (companion.wait_exit(0)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Each signal that ends the companion, in each kind of its work on a line; a
// fleet's threads each hold a line when the signal comes to one of them.
TEST(LineGivenBack, ASignalInTheMiddleOfTheWorkLeavesEachLineAsItWas) {
    support::ScratchDir dir;
    const auto at = [&](const std::string& name) { return (dir.path() / name).string(); };
    const std::string good = at("GOOD.QB6");
    {
        const core::Image image = support::data_image("pattern.qb6");
        std::ofstream(good, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
    }
    struct Case {
        std::string name;
        int sig;
        int lines;
        // The companion's words on the lines' paths, the scratch directory given.
        std::function<std::vector<std::string>(const std::vector<std::string>&, const std::string&)> args;
    };
    const std::vector<Case> cases = {
        {"receive, SIGTERM", SIGTERM, 1,
         [](const auto& p, const auto& stem) { return std::vector<std::string>{"receive", "--device", p[0], stem + ".QB6"}; }},
        {"send with a backup, SIGINT", SIGINT, 1,
         [&](const auto& p, const auto& stem) {
             return std::vector<std::string>{"send", "--device", p[0], "--backup", stem + ".QB6", good};
         }},
        {"verify, SIGHUP", SIGHUP, 1,
         [&](const auto& p, const auto&) { return std::vector<std::string>{"verify", "--device", p[0], good}; }},
        {"fleet of three, SIGTERM", SIGTERM, 3,
         [](const auto& p, const auto& stem) {
             std::ofstream plan(stem + ".plan");
             for (std::size_t i = 0; i < p.size(); ++i) plan << p[i] << " receive " << stem << i << ".QB6\n";
             return std::vector<std::string>{"fleet", "--quiet", stem + ".plan"};
         }},
    };
    std::vector<std::jthread> runs;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        runs.emplace_back([&, c] {
            const Case& k = cases[c];
            std::vector<std::unique_ptr<WatchedLine>> lines;
            std::vector<std::string> paths;
            for (int i = 0; i < k.lines; ++i) {
                lines.push_back(std::make_unique<WatchedLine>());
                paths.push_back(lines.back()->radio.path());
            }
            const std::string stem = at("case" + std::to_string(c));
            support::Child companion(support::image_tool(k.args(paths, stem)));
            const bool taken = all_taken(lines, companion);
            for (const auto& l : lines) {
                if (const auto lock = l->lock()) {
                    EXPECT_TRUE(std::filesystem::exists(*lock)) << k.name << ": " << *lock;
                }
            }
            companion.signal(k.sig);
            const support::Ran ran = companion.finish();
            ASSERT_TRUE(taken) << k.name << ": the companion never held its lines";
            EXPECT_EQ(ran.signal, k.sig) << k.name << ": status " << ran.status << "\n" << ran.err;
            for (const auto& l : lines) {
                EXPECT_TRUE(l->as_before()) << k.name << ": the settings are not given back";
                EXPECT_FALSE(l->exclusive()) << k.name << ": the exclusive flag is left set";
                if (const auto lock = l->lock()) {
                    EXPECT_FALSE(std::filesystem::exists(*lock)) << k.name << ": " << *lock;
                }
                const int again = ::open(l->radio.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
                EXPECT_GE(again, 0) << k.name << ": " << std::strerror(errno);
                if (again >= 0) ::close(again);
            }
        });
    }
}

}  // namespace
