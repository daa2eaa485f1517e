// The table of lines the exit guard gives back on a signal's end.
#include "platform/exit_guard.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/serial_device.h"

namespace {

// A pseudo-terminal whose slave has settings no port would choose.
struct Line {
    int master = -1, slave = -1;
    std::string path;
    termios before{};
    Line() {
        char name[128];
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        termios t{};
        tcgetattr(slave, &t);
        cfsetspeed(&t, B9600);
        t.c_lflag = ICANON;
        tcsetattr(slave, TCSANOW, &t);
        tcgetattr(slave, &before);
    }
    ~Line() {
        ::close(slave);
        ::close(master);
    }
    bool as_before() const {
        termios t{};
        tcgetattr(slave, &t);
        int exclusive = 0;
        return ioctl(slave, TIOCGEXCL, &exclusive) == 0 && !exclusive && t.c_lflag == before.c_lflag &&
               cfgetospeed(&t) == cfgetospeed(&before);
    }
};

// More lines than a fixed table of 256 held: each opens, and a signal that
// ends the program gives every one back, the last as the first.
TEST(ExitGuard, ASignalGivesBackEveryLineOfAPlanOfHundreds) {
    constexpr int LINES = 300;
    std::vector<std::unique_ptr<Line>> lines;
    for (int i = 0; i < LINES; ++i) {
        lines.push_back(std::make_unique<Line>());
        ASSERT_FALSE(lines.back()->path.empty()) << "no pseudo-terminal " << i;
    }
    EXPECT_EXIT(
        {
            platform::allow_open_files(4 * LINES);
            const platform::ExitGuard guard;
            std::vector<std::unique_ptr<platform::SerialDevice>> open;
            for (const auto& l : lines) {
                open.push_back(std::make_unique<platform::SerialDevice>());
                if (!open.back()->open(l->path, {})) std::_Exit(10 + open.back()->open_error());
            }
            // One given back and its slot taken again, so a freed slot serves.
            open.front()->close();
            if (!open.front()->open(lines.front()->path, {})) std::_Exit(3);
            std::raise(SIGTERM);
            std::_Exit(2);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    for (int i = 0; i < LINES; ++i) EXPECT_TRUE(lines[static_cast<std::size_t>(i)]->as_before()) << "line " << i;
}

}  // namespace
