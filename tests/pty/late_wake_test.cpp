// A Send whose program is held stopped from the start of a flush until well
// after the repeater answered, as a loaded machine may hold it: the answer
// that came meanwhile is still taken, and the program's own echo is not.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/image.h"
#include "core/serial.h"
#include "core/session.h"
#include "core/transfer.h"
#include "platform/machine.h"
#include "platform/system_clock.h"
#include "tests/support/emulator.h"

namespace {

// A terminal of nothing but a clock that can stop the process at the start
// of its next wait without descriptors: the wait of a flush.
class StoppingTerminal : public platform::Terminal {
public:
    bool armed = false;
    bool color() const override { return false; }
    bool mouse() const override { return false; }
    void flush(const platform::TextBuffer&) override {}
    void tone(int, int) override {}
    void wait(int timeout_ms, std::span<const int> fds, std::vector<platform::InputEvent>&,
              std::vector<int>& ready) override {
        if (armed && fds.empty()) {
            armed = false;
            ::raise(SIGSTOP);
        }
        std::vector<pollfd> p;
        for (int fd : fds) p.push_back({fd, POLLIN, 0});
        ::poll(p.data(), p.size(), timeout_ms);
        for (const pollfd& q : p)
            if (q.revents) ready.push_back(q.fd);
    }
};

// The child: a whole Send through the program's port and exchange, stopped
// in the flush of the first block's second group. Its exit status is the outcome.
[[noreturn]] void send_and_exit() {
    StoppingTerminal terminal;
    platform::SystemClock clock;
    platform::Machine machine(terminal, clock);
    core::Session session(&machine);
    session.settings.PC_COM = 1;
    if (core::open_port(session) != 0) std::_Exit(100);
    core::TransferHooks hooks;
    hooks.progress = [&](int group) { terminal.armed = terminal.armed || group == 1; };
    hooks.pause = [&](int ms) { machine.delay_ms(ms); };
    core::Image image = core::DEFAULT_IMAGE({});
    core::prepare_for_send(image, false);
    std::_Exit(static_cast<int>(core::Transfer(session.port, 1, hooks).send(image)));
}

TEST(LateWake, AnAnswerThatCameWhileTheProgramWasStoppedIsTaken) {
    for (bool echo : {false, true}) {
        SCOPED_TRACE(echo ? "with echo" : "without echo");
        std::vector<std::string> args = {"--slow", "0"};  // the repeater answers at once
        if (echo) args.push_back("--echo");
        support::Emulator radio(args);
        ::setenv("QBT610_COM1", radio.path().c_str(), 1);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) send_and_exit();

        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << "the child did not reach the flush";
        // The group's 8 bytes take 267 ms on the line; the answer follows them.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        ::kill(child, SIGCONT);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(core::Outcome::COMPLETE));
        ::unsetenv("QBT610_COM1");
    }
}

}  // namespace
