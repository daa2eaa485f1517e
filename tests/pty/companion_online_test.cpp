// qbt610-image's commands on a serial line, run as the program is run,
// against qbt610-radio and its faults. Transfers take seconds in real time,
// so the independent cases of a test run at once, each on its own emulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/image.h"
#include "tests/support/child.h"
#include "tests/support/emulator.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using support::Ran;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_image(const fs::path& path, const core::Image& image) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()), static_cast<std::streamsize>(image.bytes.size()));
}

core::Image image_of(const std::string& bytes) {
    core::Image image;
    std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
    return image;
}

class Companion : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return (dir_ / name).string(); }

    // qbt610-image with args, its output caught (standard error is no terminal).
    static Ran run(const std::vector<std::string>& args) {
        std::vector<std::string> argv{QBT610_BINARY_DIR "/qbt610-image"};
        argv.insert(argv.end(), args.begin(), args.end());
        return support::run_child(argv);
    }

    // Runs every case in a thread of its own and waits for all.
    static void at_once(std::vector<std::function<void()>> cases) {
        std::vector<std::jthread> threads;
        for (auto& c : cases) threads.emplace_back(std::move(c));
    }

    support::ScratchDir scratch_;
    fs::path dir_ = scratch_.path();
};

// Each exit status, with the fault that makes it; a failed Receive leaves no file.
TEST_F(Companion, EachOutcomeHasItsExitStatusAndAFailureLeavesNoFile) {
    write_image(at("GOOD.QB6"), support::data_image("pattern.qb6"));
    core::Image dual = support::data_image("pattern.qb6");
    dual(6) |= 64;  // dual tone decode
    dual(13) = 0;   // and no encode tone on channel 1
    write_image(at("DUAL.QB6"), dual);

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
        {"bad checksum of a send", {"--bad-checksum"}, {"send", "--device", "@", at("GOOD.QB6")}, 5, "", "checksum error"},
        {"backup fails", {"--silent"}, {"send", "--backup", at("BACKUP.QB6"), "--device", "@", at("GOOD.QB6")}, 3, at("BACKUP.QB6"), "not responding"},
        {"no such device", {}, {"receive", "--device", at("nothing-here"), at("NONE.QB6")}, 6, at("NONE.QB6"), "@: No such file or directory (no such device; `qbt610-image ports` lists the serial ports)\n"},
        {"not a terminal", {}, {"send", "--device", at("GOOD.QB6"), at("GOOD.QB6")}, 6, "", "GOOD.QB6: Inappropriate ioctl for device (not a serial port)"},
        {"no file", {}, {"receive", "--device", "@"}, 2, "", "one file expected"},
        {"two files", {}, {"verify", "--device", "@", "A.QB6", "B.QB6"}, 2, "", "one file expected"},
        {"unknown option", {}, {"receive", "--multi", "--device", "@", at("X.QB6")}, 2, at("X.QB6"), "unknown option --multi"},
        {"value missing", {}, {"send", at("GOOD.QB6"), "--backup"}, 2, "", "--backup needs a value"},
        {"port 3", {}, {"receive", "--port", "3", at("X.QB6")}, 2, at("X.QB6"), "--port takes 1 or 2"},
        {"port and device", {}, {"receive", "--port", "1", "--device", "@", at("X.QB6")}, 2, at("X.QB6"), "give one"},
        {"missing file", {}, {"send", "--device", "@", at("MISSING.QB6")}, 2, "", "not found"},
        {"dual tone", {}, {"send", "--device", "@", at("DUAL.QB6")}, 2, "", "dual tone"},
    };
    std::vector<Ran> ran(cases.size());
    std::vector<std::string> device(cases.size());
    std::vector<std::function<void()>> runs;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        runs.emplace_back([&, i] {
            const Case& c = cases[i];
            std::optional<support::Emulator> radio;
            if (!c.emulator.empty()) radio.emplace(c.emulator);
            device[i] = radio ? radio->path() : at("nothing-here");
            std::vector<std::string> args = c.args;
            for (std::string& a : args) {
                if (a == "@") a = device[i];
                if (a == "--device=@") a = "--device=" + device[i];
            }
            ran[i] = run(args);
        });
    }
    at_once(std::move(runs));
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
    // Nothing but the two images is left: no temporary of a file not written.
    EXPECT_EQ(scratch_.names().size(), 2u);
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

    support::Emulator sent_to({"--image", at("HELD.QB6")});
    support::Emulator multi({"--image", at("DEFAULT.QB6")});
    support::Emulator receive_from({"--firmware", "99"});
    support::Emulator differs({"--image", at("MINE.QB6")});
    support::Emulator firmware_only({"--image", at("MINE.QB6"), "--firmware", "77"});
    Ran send, send_multi, receive, verify_changed, verify_same;
    at_once({
        [&] { send = run({"send", "--device", sent_to.path(), "--backup", at("BACKUP.QB6"), "--verify", at("MINE.QB6")}); },
        [&] { send_multi = run({"send", "--multi", "--verify", "--device", multi.path(), "--", at("MINE.QB6")}); },
        [&] { receive = run({"receive", "--trace", at("trace.log"), "--device", receive_from.path(), at("GOT.QB6")}); },
        [&] { verify_changed = run({"verify", "--device", differs.path(), at("CHANGED.QB6")}); },
        [&] { verify_same = run({"verify", "--quiet", "--device", firmware_only.path(), at("MINE.QB6")}); },
    });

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
    EXPECT_THAT(verify_same.out, HasSubstr("firmware (byte 7, not compared): 77"));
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
    const Ran fleet = run({"fleet", at("plan")});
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
    // their sum (over 15 s).
    EXPECT_LT(seconds, 10.0);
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
        {"@ receive " + at("OTHER.QB6"), "is in the plan twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        support::Emulator radio({});
        std::string line = c.line;
        if (line.rfind("DEV", 0) == 0) line.replace(0, 3, at("ttyX"));
        if (line.rfind("@", 0) == 0) line.replace(0, 1, radio.path());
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

}  // namespace
