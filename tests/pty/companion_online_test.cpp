// qbt610-image's commands on a serial line against qbt610-radio and its
// faults: a command's job inside the test on the fake clock, against the
// emulator's own repeater and line; a fleet, a signal and a terminal, and one
// Send and one Receive at true speed, as the programs are run. Those take
// seconds in real time, so the independent cases of a test run at once, each
// on its own emulator.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pty.h>
#include <sys/ioctl.h>

#include "core/image.h"
#include "tests/support/child.h"
#include "tests/support/companion_line.h"
#include "tests/support/emulator.h"
#include "tests/support/env_at.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

using support::Ran;

std::string read_file(const fs::path& path) { return support::ScratchDir::text(path); }

void write_image(const fs::path& path, const core::Image& image) {
    support::ScratchDir::write(path, support::bytes_of(image));
}

using support::image_of;

// What a terminal of a given size shows of the bytes written to it: the
// cursor moves, line erases and text the progress board writes, and whether
// a line ever ran past the right edge or scrolled off the top.
class Screen {
public:
    Screen(int rows, int columns) : rows_(rows), columns_(columns), cells_(rows, blank()) {}

    // A read may end inside an escape sequence or a character: what is not
    // whole yet waits for the next read.
    void feed(std::string_view more) {
        pending_.append(more);
        const std::string_view bytes = pending_;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const char c = bytes[i];
            if (c == '\x1b') {
                if (i + 1 == bytes.size()) break;
                if (bytes[i + 1] != '[') {
                    ++i;
                    continue;
                }
                std::size_t j = i + 2;
                int n = 0;
                while (j < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[j]))) n = n * 10 + (bytes[j++] - '0');
                if (j == bytes.size()) break;
                control(bytes[j], n);
                i = j + 1;
            } else if (c == '\r') {
                column_ = 0, ++i;
            } else if (c == '\n') {
                down(), ++i;
            } else {
                std::size_t j = i + 1;  // a UTF-8 character takes a cell
                while (j < bytes.size() && (static_cast<unsigned char>(bytes[j]) & 0xC0) == 0x80) ++j;
                if (j == bytes.size() && utf8_short(bytes.substr(i))) break;
                put(std::string(bytes.substr(i, j - i)));
                i = j;
            }
        }
        pending_.erase(0, i);
    }
    std::string line(int r) const {
        std::string text;
        for (const std::string& cell : cells_[static_cast<std::size_t>(r)]) text += cell;
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    int wrapped = 0, scrolled = 0;

private:
    // A lead byte with fewer continuation bytes after it than it announces.
    static bool utf8_short(std::string_view c) {
        const auto lead = static_cast<unsigned char>(c[0]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return c.size() < length;
    }
    std::vector<std::string> blank() const { return std::vector<std::string>(static_cast<std::size_t>(columns_), " "); }
    void control(char final, int n) {
        if (final == 'A') row_ = std::max(0, row_ - n);
        if (final == 'B') row_ = std::min(rows_ - 1, row_ + n);
        if (final == 'K') cells_[static_cast<std::size_t>(row_)] = blank();
    }
    void down() {
        if (row_ < rows_ - 1) {
            ++row_;
            return;
        }
        ++scrolled;
        cells_.erase(cells_.begin());
        cells_.push_back(blank());
    }
    void put(const std::string& cell) {
        if (column_ == columns_) {
            ++wrapped;
            column_ = 0;
            down();
        }
        cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_++)] = cell;
    }
    int rows_, columns_, row_ = 0, column_ = 0;
    std::vector<std::vector<std::string>> cells_;
    std::string pending_;
};

class Companion : public ::testing::Test {
protected:
    // The files in the backup folder the commands use by default, or in folder.
    std::vector<fs::path> backups(const fs::path& folder = {}) const {
        std::vector<fs::path> files;
        std::error_code none;
        for (const auto& e : fs::directory_iterator(folder.empty() ? state_.path() / "qbt610/backups" : folder, none))
            files.push_back(e.path());
        return files;
    }

    std::string at(const std::string& name) const { return dir_.at(name); }

    // qbt610-image works in the directory, for the names without one; its
    // standard error is caught, or goes onto err_fd (a terminal) when given.
    support::ChildSetup in_dir(int err_fd = -1) const {
        support::ChildSetup setup;
        setup.cwd = dir_.path();
        setup.stderr_fd = err_fd;
        return setup;
    }
    Ran run(const std::vector<std::string>& args) const { return support::run_child(support::image_tool(args), in_dir()); }

    // Runs every case in a thread of its own and waits for all.
    static void at_once(std::vector<std::function<void()>> cases) {
        std::vector<std::jthread> threads;
        for (auto& c : cases) threads.emplace_back(std::move(c));
    }

    // one(i) for every i below n, all at once; their results in order.
    static std::vector<Ran> run_each(std::size_t n, const std::function<Ran(std::size_t)>& one) {
        std::vector<Ran> ran(n);
        std::vector<std::function<void()>> runs;
        for (std::size_t i = 0; i < n; ++i) runs.emplace_back([&, i] { ran[i] = one(i); });
        at_once(std::move(runs));
        return ran;
    }

    // The backups the commands keep go to a folder of the test's own.
    support::ScratchDir state_;
    support::EnvAt state_home_{"XDG_STATE_HOME", state_.path().string()};
    support::ScratchDir dir_;
};

// Each exit status, with the fault that makes it; a failed Receive leaves no file.
TEST_F(Companion, EachOutcomeHasItsExitStatusAndAFailureLeavesNoFile) {
    write_image(at("GOOD.QB6"), support::data_image("pattern.qb6"));
    core::Image dual = support::data_image("pattern.qb6");
    dual(6) |= 64;  // dual tone decode
    dual(13) = 0;   // and no encode tone on channel 1
    write_image(at("DUAL.QB6"), dual);
    std::ofstream(at("lower.plan")) << "nothing-here send good.qb6\n";

    struct Case {
        std::string name;
        std::vector<std::string> emulator;  // empty: none started
        std::vector<std::string> args;      // "@" stands for the emulator's path
        int status;
        std::string out;  // "" or the file that must not exist afterwards
        std::string says;  // on standard error; a leading "@" stands for the device
    };
    const std::vector<Case> cases = {
        {"silent", {"--silent"}, {"receive", "--device", "@", at("SILENT.QB6")}, 3, at("SILENT.QB6"), "@: not responding"},
        {"no ack for block 3", {"--drop-ack", "3"}, {"send", "--device=@", at("GOOD.QB6")}, 4, "", "time-out"},
        {"short group", {"--short-group", "5"}, {"receive", "--device", "@", at("SHORT.QB6")}, 4, at("SHORT.QB6"), "time-out"},
        {"bad checksum", {"--bad-checksum"}, {"receive", "--device", "@", at("BADSUM.QB6")}, 5, at("BADSUM.QB6"), "checksum error"},
        {"bad checksum of a send", {"--bad-checksum"}, {"send", "--no-backup", "--device", "@", at("GOOD.QB6")}, 5, "", "checksum error"},
        {"backup fails", {"--silent"}, {"send", "--backup", at("BACKUP.QB6"), "--device", "@", at("GOOD.QB6")}, 3, at("BACKUP.QB6"), "not responding"},
        {"no such device", {}, {"receive", "--device", at("nothing-here"), at("NONE.QB6")}, 6, at("NONE.QB6"), "@: No such file or directory (no such device; `qbt610-image ports` lists the serial ports)\n"},
        {"not a terminal", {}, {"send", "--device", at("GOOD.QB6"), at("GOOD.QB6")}, 6, "", "GOOD.QB6: Inappropriate ioctl for device (not a serial port)"},
        {"no file", {}, {"receive", "--device", "@"}, 2, "", "receive: missing file operand"},
        {"two files", {}, {"verify", "--device", "@", "A.QB6", "B.QB6"}, 2, "", "verify: extra operand 'B.QB6'"},
        {"unknown option", {}, {"receive", "--multi", "--device", "@", at("X.QB6")}, 2, at("X.QB6"), "unrecognized option '--multi'"},
        {"value missing", {}, {"send", at("GOOD.QB6"), "--backup"}, 2, "", "option '--backup' requires an argument"},
        {"port 3", {}, {"receive", "--port", "3", at("X.QB6")}, 2, at("X.QB6"), "--port is 1 or 2, not '3'"},
        {"port and device", {}, {"receive", "--port", "1", "--device", "@", at("X.QB6")}, 2, at("X.QB6"), "give one"},
        {"missing file", {}, {"send", "--device", "@", at("MISSING.QB6")}, 2, "", "not found"},
        // A file named in another case is found, so the port is what fails.
        {"send in another case", {}, {"send", "--device", "@", "good.qb6"}, 6, "", "No such file or directory"},
        {"verify in another case", {}, {"verify", "--device", "@", "Good.Qb6"}, 6, "", "No such file or directory"},
        {"fleet line in another case", {}, {"fleet", "lower.plan"}, 6, "", "No such file or directory"},
        {"dual tone", {}, {"send", "--device", "@", at("DUAL.QB6")}, 2, "", "dual tone"},
    };
    std::vector<std::string> device(cases.size());
    std::vector<Ran> ran(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        support::CompanionLine radio(c.emulator);
        device[i] = c.emulator.empty() ? at("nothing-here") : radio.path();
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "@") a = device[i];
            if (a == "--device=@") a = "--device=" + device[i];
        }
        ran[i] = radio.run(args);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ran[i].status, cases[i].status) << ran[i].err;
        std::string says = cases[i].says;
        if (says.starts_with("@")) says.replace(0, 1, device[i]);
        EXPECT_THAT(ran[i].err, HasSubstr(says));
        if (!cases[i].out.empty()) {
            EXPECT_FALSE(fs::exists(cases[i].out));
        }
    }
    // Nothing but the two images and the plan is left: no temporary of a file not written.
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"DUAL.QB6", "GOOD.QB6", "lower.plan"}));
}

// A send keeps the repeater's image first, then reads back what it sent; a
// receive takes the image as the repeater holds it; a verify compares.
TEST_F(Companion, SendWithBackupAndVerifyThenReceiveAndVerifyAgainstTheRepeater) {
    const core::Image held = support::data_image("uhf_default.qb6");
    const core::Image mine = support::data_image("pattern.qb6");
    write_image(at("HELD.QB6"), held);
    write_image(at("MINE.QB6"), mine);
    core::Image changed = mine;
    changed(9) ^= 1;  // channel 1's transmit frequency
    changed(8) = core::CHECKSUM(changed);
    write_image(at("CHANGED.QB6"), changed);
    write_image(at("DEFAULT.QB6"), held);

    support::CompanionLine sent_to({"--image", at("HELD.QB6")});
    support::CompanionLine multi({"--image", at("DEFAULT.QB6")});
    support::CompanionLine receive_from({"--firmware", "99"});
    support::CompanionLine differs({"--image", at("MINE.QB6")});
    support::CompanionLine firmware_only({"--image", at("MINE.QB6"), "--firmware", "77"});
    const Ran send = sent_to.run({"send", "--device", sent_to.path(), "--backup", at("BACKUP.QB6"), "--verify", at("MINE.QB6")});
    const Ran send_multi = multi.run({"send", "--multi", "--verify", "--device", multi.path(), "--", at("MINE.QB6")});
    const Ran receive = receive_from.run({"receive", "--trace", at("trace.log"), "--device", receive_from.path(), at("GOT.QB6")});
    const Ran verify_changed = differs.run({"verify", "--device", differs.path(), at("CHANGED.QB6")});
    const Ran verify_same = firmware_only.run({"verify", "--quiet", "--device", firmware_only.path(), at("MINE.QB6")});

    EXPECT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(send.err, "receiving\nsending\nverifying\ncomplete\n");
    EXPECT_EQ(image_of(read_file(at("BACKUP.QB6"))), held);
    // The emulator keeps what it was sent in its image file.
    EXPECT_EQ(image_of(read_file(at("HELD.QB6"))), mine);

    EXPECT_EQ(send_multi.status, 0) << send_multi.err << send_multi.out;
    core::Image with_count = mine;
    with_count(2) = 14;
    with_count(8) = core::CHECKSUM(with_count);
    EXPECT_EQ(image_of(read_file(at("DEFAULT.QB6"))), with_count);

    EXPECT_EQ(receive.status, 0) << receive.err;
    core::Image expected = held;
    expected(7) = 99;
    EXPECT_EQ(read_file(at("GOT.QB6")).size(), 128u);
    EXPECT_EQ(image_of(read_file(at("GOT.QB6"))), expected);
    const std::string trace = read_file(at("trace.log"));
    EXPECT_THAT(trace, HasSubstr("# open port 1 " + receive_from.path() + " 300 8N1"));
    EXPECT_THAT(trace, HasSubstr("> 16"));

    EXPECT_EQ(verify_changed.status, 1) << verify_changed.err;
    EXPECT_THAT(verify_changed.out, HasSubstr("channel 1 transmit: "));
    EXPECT_THAT(verify_changed.out, HasSubstr("checksum: " + std::to_string(changed(8)) + " -> " + std::to_string(mine(8))));
    EXPECT_THAT(verify_changed.err, HasSubstr("differs"));

    EXPECT_EQ(verify_same.status, 0) << verify_same.err << verify_same.out;
    EXPECT_EQ(verify_same.err, "");
    EXPECT_THAT(verify_same.out, HasSubstr("firmware (byte 7, not compared): 4.* (77)"));
    EXPECT_THAT(verify_same.out, Not(HasSubstr("->")));
}

// A silent repeater among good ones: the others complete, the status is the worst.
TEST_F(Companion, FleetRunsEveryLineAtOnceAndEndsWithTheWorstOutcome) {
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    support::Emulator good1({}), silent({"--silent"}), good2({}), good3({});
    std::ofstream(at("plan")) << "# the bench\n"
                              << good1.path() << " receive " << at("ONE.QB6") << "\n\n"
                              << silent.path() << "\treceive " << at("SILENT.QB6") << "   # never answers\n"
                              << good2.path() << " send " << at("MINE.QB6") << "\n"
                              << good3.path() << " verify " << at("MINE.QB6") << "\n";
    const auto start = std::chrono::steady_clock::now();
    // Without the read before the send, which would double the longest line.
    const Ran fleet = run({"fleet", "--no-backup", at("plan")});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(fleet.status, 3) << fleet.err << fleet.out;
    EXPECT_TRUE(fs::exists(at("ONE.QB6")));
    EXPECT_FALSE(fs::exists(at("SILENT.QB6")));
    EXPECT_THAT(fleet.err, HasSubstr(silent.path() + ": not responding\n"));
    EXPECT_THAT(fleet.err, HasSubstr(good2.path() + ": sending\n"));
    EXPECT_THAT(fleet.out, HasSubstr("device"));
    // The verify of a file never sent there finds the default image.
    EXPECT_THAT(fleet.out, HasSubstr(good3.path() + ": channel 1 transmit: "));
    for (const auto& [device, outcome] : std::vector<std::pair<std::string, std::string>>{
             {good1.path(), "complete"}, {silent.path(), "not responding"}, {good2.path(), "complete"},
             {good3.path(), "differs"}}) {
        EXPECT_THAT(fleet.out, ::testing::ContainsRegex(device + " +[a-z]+ +[^ ]+ +" + outcome + " +[0-9]+\\.[0-9]{2}\n"));
    }
    // At once: the four take about as long as the longest (a Send, under 6 s), not
    // their sum (over 15 s); the margin is for a busy machine.
    EXPECT_LT(seconds, 13.0);
}

// A line nobody answers on: the far end of a pseudo-terminal the test holds
// and never reads.
struct SilentLine {
    int master = -1;
    std::string path;
    SilentLine() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        char name[128];
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0)
            path = name;
    }
    ~SilentLine() { ::close(master); }
};

// Every line of a plan of hundreds runs at once: each opens its port (the
// silent ones do not respond, the last ones complete); where the limit of
// open files is what stops a line, the message names it with its value.
TEST_F(Companion, AFleetOfHundredsOpensEveryLineUpToTheOpenFilesLimit) {
    struct Case {
        std::string name;
        int silent;
        std::optional<rlim_t> open_files;
    };
    const std::vector<Case> cases = {
        {"more lines than 256", 300, std::nullopt},
        {"more than the limit allows", 80, 48},
    };
    std::vector<std::vector<std::unique_ptr<SilentLine>>> silent(cases.size());
    std::vector<std::unique_ptr<support::Emulator>> radios;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        std::ofstream plan(at("plan" + std::to_string(k)));
        for (int d = 0; d < cases[k].silent; ++d) {
            silent[k].push_back(std::make_unique<SilentLine>());
            ASSERT_FALSE(silent[k].back()->path.empty());
            plan << silent[k].back()->path << " receive " << at("S" + std::to_string(k) + "-" + std::to_string(d)) << "\n";
        }
        if (!cases[k].open_files) {
            for (int d = 0; d < 2; ++d) {
                radios.push_back(std::make_unique<support::Emulator>(std::vector<std::string>{}));
                plan << radios.back()->path() << " receive " << at("LAST" + std::to_string(d) + ".QB6") << "\n";
            }
        }
    }
    const std::vector<Ran> ran = run_each(cases.size(), [&](std::size_t k) {
        support::ChildSetup setup = in_dir();
        setup.open_files = cases[k].open_files;
        return support::run_child(support::image_tool({"fleet", "--quiet", at("plan" + std::to_string(k))}), setup);
    });

    EXPECT_EQ(ran[0].status, 3) << ran[0].err;
    EXPECT_THAT(ran[0].out, Not(HasSubstr("cannot open")));
    EXPECT_THAT(ran[0].err, Not(HasSubstr("Too many open files")));
    EXPECT_THAT(ran[0].out, ::testing::ContainsRegex(radios[1]->path() + " +receive +[^ ]+ +complete"));
    EXPECT_TRUE(fs::exists(at("LAST0.QB6")) && fs::exists(at("LAST1.QB6")));

    // The sanitizer checks an object's type through a pipe of its own: out of
    // descriptors, it takes every object for a bad one and ends the program.
    if (support::SANITIZED) GTEST_SKIP() << "the sanitizer needs descriptors of its own";
    EXPECT_EQ(ran[1].status, 6) << ran[1].err;
    EXPECT_THAT(ran[1].err, HasSubstr(": Too many open files (the limit of open files, RLIMIT_NOFILE, is 48; "
                                      "`ulimit -n` raises it)\n"));
}

// A plan that cannot run whole is refused at its first bad line, before any port is opened.
TEST_F(Companion, FleetRefusesABadPlanLineBeforeAnythingRuns) {
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    struct Case {
        std::string line;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"DEV receive", "expected DEVICE ACTION FILE, found 2 fields"},
        {"DEV fetch X.QB6", "unknown action \"fetch\""},
        {"DEV send " + at("MISSING.QB6"), "not found"},
        {"@ receive " + at("OTHER.QB6"), "is in the plan twice; one line a port"},
        // The same device however it is written.
        {"LINK receive " + at("OTHER.QB6"), "is in the plan twice (as /dev/"},
        {"SLASHES verify " + at("MINE.QB6"), "is in the plan twice (as /dev/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        support::Emulator radio({});
        fs::remove(at("link"));
        fs::create_symlink(radio.path(), at("link"));
        const std::string first = c.line.substr(0, c.line.find(' '));
        const std::string device = first == "DEV"     ? at("ttyX")
                                   : first == "@"     ? radio.path()
                                   : first == "LINK"  ? at("link")
                                                      : "/dev//" + radio.path().substr(5);
        const std::string line = device + c.line.substr(first.size());
        std::ofstream(at("plan")) << "# header\n\n" << radio.path() << " receive " << at("FIRST.QB6") << "\n" << line << "\n";
        const Ran fleet = run({"fleet", at("plan")});
        EXPECT_EQ(fleet.status, 2);
        EXPECT_THAT(fleet.err, ::testing::StartsWith(at("plan") + ":4: "));
        EXPECT_THAT(fleet.err, HasSubstr(c.says));
        EXPECT_FALSE(fs::exists(at("FIRST.QB6")));
        // The emulator was never opened: it still waits for its first caller.
        EXPECT_FALSE(radio.wait_exit(0).has_value());
    }
    EXPECT_EQ(run({"fleet", at("no-plan")}).status, 2);
}

// SIGTERM or SIGINT as a fleet's receives are being written, whichever thread
// takes it: every file is whole or absent, and no temporary is left beside it.
// The signal is swept across the end: from the first file of the end seen in
// the directory on, a few milliseconds later for each fleet.
TEST_F(Companion, ASignalAtTheEndOfAFleetLeavesNoTemporary) {
    constexpr int FLEETS = 8, DEVICES = 4;
    std::vector<std::function<void()>> fleets;
    std::vector<Ran> ran(FLEETS);
    for (int k = 0; k < FLEETS; ++k) {
        fleets.emplace_back([&, k] {
            const fs::path own = dir_.path() / ("fleet" + std::to_string(k));
            fs::create_directory(own);
            std::vector<std::unique_ptr<support::Emulator>> radios;
            std::ofstream plan(own / "plan");
            for (int d = 0; d < DEVICES; ++d) {
                radios.push_back(std::make_unique<support::Emulator>(std::vector<std::string>{}));
                plan << radios.back()->path() << " receive " << (own / ("R" + std::to_string(d) + ".QB6")).string() << "\n";
            }
            plan.close();
            support::Child fleet(support::image_tool({"fleet", (own / "plan").string()}), in_dir());
            auto ending = [&] {
                for (const auto& e : fs::directory_iterator(own))
                    if (e.path().extension() == ".QB6" || e.path().filename().string().starts_with(".")) return true;
                return false;
            };
            // Bounded: a fleet that never gets to its end is signalled all the same.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ending() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            std::this_thread::sleep_for(std::chrono::milliseconds(2 * k));
            fleet.signal(k % 2 ? SIGINT : SIGTERM);
            ran[k] = fleet.finish();
        });
    }
    at_once(std::move(fleets));
    for (int k = 0; k < FLEETS; ++k) {
        SCOPED_TRACE("fleet " + std::to_string(k));
        const int signal = k % 2 ? SIGINT : SIGTERM;
        EXPECT_THAT(ran[k].status, ::testing::AnyOf(0, 128 + signal)) << ran[k].err;
        for (const auto& e : fs::directory_iterator(dir_.path() / ("fleet" + std::to_string(k)))) {
            EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
            if (e.path().extension() == ".QB6") {
                EXPECT_EQ(fs::file_size(e.path()), 128u) << e.path();
            }
        }
    }
    // The receives' backups too.
    for (const fs::path& kept : backups()) EXPECT_FALSE(kept.filename().string().starts_with(".")) << kept;
}

// The progress board on a terminal narrower than the names and shorter than
// the plan: no line runs past the edge or off the top, so none is drawn over
// another or left in the scrollback; a plan taller than the terminal ends
// compact, the count on the first row and the failed lines named below it.
TEST_F(Companion, FleetBoardFitsATerminalSmallerThanThePlan) {
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    struct Case {
        std::string name;
        int rows, columns;
        int good, silent;  // emulators behind long names, answering or not
        std::string summary;  // the first row the screen ends with; "": the board stays
    };
    const std::vector<Case> cases = {
        {"taller than the terminal", 6, 50, 3, 4, "7 ended, 4 failed"},
        {"as tall as it", 6, 50, 3, 2, ""},
    };
    std::vector<std::vector<std::unique_ptr<support::Emulator>>> radios(cases.size());
    std::vector<std::unique_ptr<Screen>> screens(cases.size());
    std::vector<std::string> names;
    std::vector<std::function<void()>> runs;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        std::ofstream plan(at("board" + std::to_string(k)));
        for (int d = 0; d < c.good + c.silent; ++d) {
            radios[k].push_back(std::make_unique<support::Emulator>(d < c.good ? std::vector<std::string>{}
                                                                                : std::vector<std::string>{"--silent"}));
            const std::string name = at("a-device-name-longer-than-the-terminal-is-wide-" + std::to_string(k) + "-" + std::to_string(d));
            fs::create_symlink(radios[k].back()->path(), name);
            plan << name << " send " << at("MINE.QB6") << "\n";
        }
        screens[k] = std::make_unique<Screen>(c.rows, c.columns);
        runs.emplace_back([&, k] {
            int master = -1, slave = -1;
            winsize size{static_cast<unsigned short>(cases[k].rows), static_cast<unsigned short>(cases[k].columns), 0, 0};
            ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
            // Only this case's fleet holds the slave, so the master reads to its end.
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
            // Without backups, no error line follows the board.
            support::Child fleet(support::image_tool({"fleet", "--no-backup", at("board" + std::to_string(k))}), in_dir(slave));
            ::close(slave);
            char buf[4096];
            for (long n; (n = ::read(master, buf, sizeof buf)) > 0;) screens[k]->feed(std::string_view(buf, static_cast<std::size_t>(n)));
            ::close(master);
            fleet.finish();
        });
    }
    at_once(std::move(runs));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const Screen& screen = *screens[k];
        EXPECT_EQ(screen.wrapped, 0);
        EXPECT_EQ(screen.scrolled, 0);
        std::vector<std::string> shown;
        for (int r = 0; r < c.rows; ++r)
            if (!screen.line(r).empty()) shown.push_back(screen.line(r));
        const auto named = [&](int d) { return "-" + std::to_string(k) + "-" + std::to_string(d); };
        // A board as tall as the terminal allows keeps every row, each once.
        const std::size_t devices = static_cast<std::size_t>(c.good + c.silent);
        if (c.summary.empty()) {
            ASSERT_EQ(shown.size(), devices);
            for (std::size_t d = 0; d < devices; ++d) {
                EXPECT_THAT(shown[d], ::testing::StartsWith("\u2026"));
                EXPECT_THAT(shown[d], HasSubstr(named(static_cast<int>(d))));
            }
        } else {
            // No blank row before or among them: the screen's own first rows.
            ASSERT_EQ(shown.size(), static_cast<std::size_t>(1 + c.silent));
            for (std::size_t r = 0; r < shown.size(); ++r) EXPECT_EQ(screen.line(static_cast<int>(r)), shown[r]);
            EXPECT_EQ(shown[0], c.summary);
            for (int d = 0; d < c.silent; ++d) {
                EXPECT_THAT(shown[static_cast<std::size_t>(1 + d)], HasSubstr(named(c.good + d)));
                EXPECT_THAT(shown[static_cast<std::size_t>(1 + d)], HasSubstr("not re"));
            }
        }
    }
}

// A terminal that takes nothing for 10 s in the middle of the work holds up
// no exchange (the repeater gives up a half-sent image after 2 s): a fleet
// whose reader stops reading once the board is up, and a send whose
// terminal is stopped (Ctrl-S) once its bar is up. Every line completes, and
// the terminal, read again, ends on the latest state.
TEST_F(Companion, AStalledTerminalHoldsUpNoExchange) {
    constexpr int FLEET = 8;
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    std::vector<std::unique_ptr<support::Emulator>> radios;
    std::ofstream plan(at("plan"));
    for (int d = 0; d < FLEET; ++d) {
        radios.push_back(std::make_unique<support::Emulator>(std::vector<std::string>{}));
        // Long names make long rows, so the board soon fills what the terminal buffers.
        const std::string name = at(std::string(60, 'n') + std::to_string(d));
        fs::create_symlink(radios.back()->path(), name);
        plan << name << " send " << at("MINE.QB6") << "\n";
    }
    plan.close();
    support::Emulator single({});

    struct Case {
        std::string name;
        std::vector<std::string> args;
        bool stop_output;  // Ctrl-S; else the reader just stops reading
    };
    const std::vector<Case> cases = {
        // Without the read first, the stall falls in the sends.
        {"fleet, reader gone quiet", {"fleet", "--no-backup", at("plan")}, false},
        {"send, output stopped", {"send", "--no-backup", "--device", single.path(), at("MINE.QB6")}, true},
    };
    std::vector<Ran> ran(cases.size());
    std::vector<std::unique_ptr<Screen>> screens;
    std::vector<std::function<void()>> runs;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        screens.push_back(std::make_unique<Screen>(FLEET + 4, 160));
        runs.emplace_back([&, k] {
            int master = -1, slave = -1;
            winsize size{FLEET + 4, 160, 0, 0};
            ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
            ::fcntl(slave, F_SETFD, FD_CLOEXEC);
            support::Child child(support::image_tool(cases[k].args), in_dir(slave));
            char buf[4096];
            std::string seen;
            // Bounded: a companion that hangs, or ends before it draws, fails the case.
            const auto take = [&] {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, support::CHILD_BOUND_MS) <= 0) return false;
                const long n = ::read(master, buf, sizeof buf);
                if (n <= 0) return false;
                screens[k]->feed(std::string_view(buf, static_cast<std::size_t>(n)));
                seen.append(buf, static_cast<std::size_t>(n));
                return true;
            };
            // The work has begun: its first group is drawn.
            while (seen.find("\u2588") == std::string::npos && take()) {
            }
            if (cases[k].stop_output) ::tcflow(slave, TCOOFF);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            if (cases[k].stop_output) ::tcflow(slave, TCOON);
            ::close(slave);
            while (take()) {
            }
            ::close(master);
            ran[k] = child.finish();
        });
    }
    at_once(std::move(runs));
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].name);
        EXPECT_EQ(ran[k].status, 0) << ran[k].out;
        EXPECT_THAT(ran[k].out, Not(HasSubstr("time-out")));
    }
    for (int d = 0; d < FLEET; ++d) {
        EXPECT_THAT(screens[0]->line(d), ::testing::EndsWith("] complete")) << d;
        EXPECT_THAT(screens[0]->line(d), HasSubstr("n" + std::to_string(d) + " "));
    }
    EXPECT_THAT(screens[1]->line(0), ::testing::StartsWith("sending   [\u2588"));
    EXPECT_THAT(screens[1]->line(0), ::testing::EndsWith("] complete"));
}

// Every image received, and the image a repeater held before a send, kept in
// the backup folder under a name made safe from the device's path and the
// image's name bytes, and marked with its kind; --no-backup sends without
// reading first. A received image whose backup cannot be kept is still written.
TEST_F(Companion, ImagesReceivedAndReplacedAreKeptInTheBackupFolder) {
    core::Image held = support::data_image("uhf_default.qb6");
    const std::string name = "A/B\x01_C  ";
    for (int i = 0; i < 8; ++i) held(121 + i) = static_cast<std::uint8_t>(name[static_cast<std::size_t>(i)]);
    held(8) = core::CHECKSUM(held);
    write_image(at("HELD.QB6"), held);
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    write_image(at("UNKEPT.QB6"), held);
    support::CompanionLine sent_to({"--image", at("HELD.QB6")}), received_from({}), unkept({"--image", at("UNKEPT.QB6")}),
        received_unkept({});
    const std::string device = at("odd_dev ice");
    fs::create_symlink(sent_to.path(), device);
    const Ran send = sent_to.run({"send", "--device", device, at("MINE.QB6")});
    const Ran receive = received_from.run({"receive", "--backup-dir", at("elsewhere"), "--device", received_from.path(), at("GOT.QB6")});
    const Ran plain = unkept.run({"send", "--no-backup", "--device", unkept.path(), at("MINE.QB6")});
    const Ran receive_unkept =
        received_unkept.run({"receive", "--backup-dir", at("MINE.QB6"), "--device", received_unkept.path(), at("GOT2.QB6")});

    EXPECT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(send.err, "receiving\nsending\ncomplete\n");
    const std::vector<fs::path> kept = backups();
    ASSERT_EQ(kept.size(), 1u);
    std::string safe_device;
    for (const char c : device.substr(1)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "+%02X", static_cast<unsigned char>(c));
        safe_device += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? std::string(1, c) : hex;
    }
    const std::string file = kept[0].filename().string();
    EXPECT_THAT(file.substr(0, 19), ::testing::MatchesRegex("[0-9]{8}-[0-9]{6}\\.[0-9]{3}"));
    EXPECT_EQ(file.substr(19), "_" + safe_device + "_A+2FB+01+5FC_before-send.QB6");
    EXPECT_EQ(image_of(read_file(kept[0])), held);

    EXPECT_EQ(receive.status, 0) << receive.err;
    const std::vector<fs::path> received = backups(at("elsewhere"));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0].filename().string(), HasSubstr("_pts+2F"));
    EXPECT_THAT(received[0].filename().string(), EndsWith("_received.QB6"));
    EXPECT_EQ(read_file(received[0]), read_file(at("GOT.QB6")));

    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, "sending\ncomplete\n");

    EXPECT_EQ(receive_unkept.status, 0) << receive_unkept.err;
    EXPECT_THAT(receive_unkept.err, HasSubstr("cannot make the backup folder"));
    EXPECT_EQ(read_file(at("GOT2.QB6")), read_file(at("GOT.QB6")));
}

// A send whose backup cannot be read or kept sends nothing, and says so.
TEST_F(Companion, ASendWhoseBackupFailsSendsNothing) {
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    struct Case {
        std::string name;
        std::vector<std::string> emulator, options;
        int status;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"silent", {"--silent"}, {}, 3, "not responding"},
        {"bad checksum", {"--bad-checksum"}, {}, 5, "checksum error"},
        {"folder is a file", {}, {"--backup-dir", at("MINE.QB6")}, 2, "cannot make the backup folder"},
        {"fleet line", {"--silent"}, {}, 3, "not responding"},
    };
    const core::Image held = support::data_image("uhf_default.qb6");
    for (std::size_t i = 0; i < cases.size(); ++i) write_image(at("HELD" + std::to_string(i)), held);
    std::vector<Ran> ran(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::vector<std::string> options = c.emulator;
        options.insert(options.end(), {"--image", at("HELD" + std::to_string(i))});
        // A fleet runs its lines on ports of their own, as the program is run.
        if (c.name == "fleet line") {
            support::Emulator radio(options);
            std::ofstream(at("plan")) << radio.path() << " send " << at("MINE.QB6") << "\n";
            ran[i] = run({"fleet", at("plan")});
            continue;
        }
        support::CompanionLine radio(options);
        std::vector<std::string> args = {"send", "--device", radio.path()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(at("MINE.QB6"));
        ran[i] = radio.run(args);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(ran[i].status, cases[i].status) << ran[i].err;
        EXPECT_THAT(ran[i].err, HasSubstr(cases[i].says));
        EXPECT_THAT(ran[i].err, HasSubstr(": not sent: "));
        EXPECT_THAT(ran[i].err, Not(HasSubstr("sending")));
        EXPECT_EQ(image_of(read_file(at("HELD" + std::to_string(i)))), held);
    }
    EXPECT_TRUE(backups().empty());
}

// Without --device or --port the port is the one the program would open: the
// settings file's, else port 2; a byte that names no port is refused.
TEST_F(Companion, WithoutDeviceOrPortTakesThePortOfTheSettingsFile) {
    support::CompanionLine radio({});
    const support::EnvAt com1("QBT610_COM1", radio.path());
    const support::EnvAt com2("QBT610_COM2", at("COM2"));
    const std::string settings = at("QBT610.LCL");
    struct Case {
        std::optional<std::string> byte;  // the settings file; none: no file
        std::vector<std::string> port;    // a port given, or none
        int status;
        std::string says;
    };
    const std::string no_com2 = at("COM2") + ": No such file or directory";
    const std::vector<Case> cases = {
        {"\x01", {}, 0, ""},
        {"\x02", {}, 6, no_com2},
        {std::nullopt, {}, 6, no_com2},
        {"\x03", {}, 2, "QBT610.LCL names port 3: give --device or --port"},
        {"", {}, 2, "QBT610.LCL holds no settings byte: give --device or --port"},
        {"\x01", {"--port", "2"}, 6, no_com2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.byte) + testing::PrintToString(c.port));
        fs::remove(settings);
        if (c.byte) support::ScratchDir::write(settings, *c.byte);
        std::vector<std::string> args = {"receive", "--quiet"};
        args.insert(args.end(), c.port.begin(), c.port.end());
        args.push_back(at("OUT.QB6"));
        const Ran r = radio.run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.says));
        EXPECT_EQ(fs::exists(at("OUT.QB6")), c.status == 0);
        fs::remove(at("OUT.QB6"));
    }
}

// The binary itself, at the line's true speed: a Send and a Receive.
TEST_F(Companion, ASendAndAReceiveAtTrueSpeed) {
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    write_image(at("HELD.QB6"), support::data_image("uhf_default.qb6"));
    support::Emulator sent_to({"--image", at("HELD.QB6")}), received_from({});
    Ran send, receive;
    at_once({
        [&] { send = run({"send", "--no-backup", "--device", sent_to.path(), at("MINE.QB6")}); },
        [&] { receive = run({"receive", "--device", received_from.path(), at("GOT.QB6")}); },
    });
    EXPECT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(image_of(read_file(at("HELD.QB6"))), support::data_image("pattern.qb6"));
    EXPECT_EQ(receive.status, 0) << receive.err;
    EXPECT_EQ(read_file(at("GOT.QB6")).size(), 128u);
    EXPECT_EQ(backups().size(), 1u);
}

// A send lists what it changes on the repeater, in diff's words, once it has
// read the repeater's image and before the image goes.
TEST_F(Companion, ASendListsWhatItChangesBeforeItSends) {
    const core::Image held = support::data_image("uhf_default.qb6");
    const core::Image mine = support::data_image("pattern.qb6");
    write_image(at("HELD.QB6"), held);
    write_image(at("MINE.QB6"), mine);
    const Ran diff = run({"diff", at("HELD.QB6"), at("MINE.QB6")});
    support::CompanionLine radio({"--image", at("HELD.QB6"), "--log", at("line.log")});
    const Ran send = radio.run({"send", "--device", radio.path(), at("MINE.QB6")}, true);
    EXPECT_EQ(send.status, 0) << send.out;
    // The line's time passes on the fake clock, a character at a time.
    const std::vector<double> in = support::logged_ms(at("line.log"), "in");
    ASSERT_EQ(in.size(), 130u) << "two requests and the image";
    for (std::size_t i = 1; i < in.size(); ++i) EXPECT_GE(in[i] - in[i - 1], support::CHAR_MS - 0.002) << "byte " << i;
    std::string listed;
    std::istringstream lines(diff.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("firmware")) listed += line + "\n";  // the repeater's own
    ASSERT_THAT(listed, HasSubstr("name: "));
    EXPECT_EQ(send.out, "receiving\n" + listed + "sending\ncomplete\n");
}

// A dry run reads and lists, and sends nothing: 1 when the send would change
// something, 0 when the repeater holds the image already.
TEST_F(Companion, ADryRunReadsAndListsAndSendsNothing) {
    const core::Image held = support::data_image("uhf_default.qb6");
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    write_image(at("SAME.QB6"), held);
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string out, err;  // HasSubstr; "" for none at all
    };
    const std::vector<Case> cases = {
        {"would change", {"--dry-run", at("MINE.QB6")}, 1, "name: \"QUORVEX \" -> ", "would change"},
        {"alike", {"--dry-run", at("SAME.QB6")}, 0, "", "receiving\nalike\n"},
        {"not with --no-backup", {"--dry-run", "--no-backup", at("MINE.QB6")}, 2, "", "not with --no-backup"},
        {"not with --verify", {"--dry-run", "--verify", at("MINE.QB6")}, 2, "", "not with --verify"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_image(at("HELD.QB6"), held);
        support::CompanionLine radio({"--image", at("HELD.QB6")});
        std::vector<std::string> args = {"send", "--device", radio.path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Ran ran = radio.run(args);
        EXPECT_EQ(ran.status, c.status) << ran.err;
        if (c.out.empty()) EXPECT_EQ(ran.out, ""); else EXPECT_THAT(ran.out, HasSubstr(c.out));
        EXPECT_THAT(ran.err, HasSubstr(c.err));
        EXPECT_THAT(ran.err, Not(HasSubstr("sending")));
        EXPECT_EQ(image_of(read_file(at("HELD.QB6"))), held);
    }
}

// A plan's dry run: each send line's changes and the table; 1 when any would change.
TEST_F(Companion, AFleetDryRunListsEachLineAndSendsNothing) {
    const core::Image held = support::data_image("uhf_default.qb6");
    write_image(at("MINE.QB6"), support::data_image("pattern.qb6"));
    write_image(at("SAME.QB6"), held);
    write_image(at("HELD1.QB6"), held);
    write_image(at("HELD2.QB6"), held);
    support::Emulator changes({"--image", at("HELD1.QB6")}), alike({"--image", at("HELD2.QB6")});
    std::ofstream(at("plan")) << changes.path() << " send " << at("MINE.QB6") << "\n"
                              << alike.path() << " send " << at("SAME.QB6") << "\n";
    const Ran fleet = run({"fleet", "--dry-run", at("plan")});
    EXPECT_EQ(fleet.status, 1) << fleet.err << fleet.out;
    EXPECT_THAT(fleet.out, HasSubstr(changes.path() + ": name: "));
    EXPECT_THAT(fleet.out, Not(HasSubstr(alike.path() + ": ")));
    EXPECT_THAT(fleet.out, ::testing::ContainsRegex(changes.path() + " +send +[^ ]+ +would change "));
    EXPECT_THAT(fleet.out, ::testing::ContainsRegex(alike.path() + " +send +[^ ]+ +alike "));
    EXPECT_THAT(fleet.err, Not(HasSubstr("sending")));
    EXPECT_EQ(image_of(read_file(at("HELD1.QB6"))), held);
    EXPECT_EQ(image_of(read_file(at("HELD2.QB6"))), held);
}

}  // namespace
