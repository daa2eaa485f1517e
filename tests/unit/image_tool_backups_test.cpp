// qbt610-image backups: the images the serial commands keep, listed by
// repeater newest first with what each is, and pruned by age only when asked,
// in the folder given or the user's own.
#include <gmock/gmock.h>

#include <optional>

#include "platform/system_clock.h"
#include "tests/support/env_at.h"
#include "core/backups.h"
#include "tools/image/backups.h"
#include "tests/unit/image_tool_fixture.h"

namespace {

using namespace image_tool_test;

class Backups : public ImageTool {
protected:
    // A folder of backups, named before they said their kind, beside files
    // the command must leave alone.
    void fill(const fs::path& folder) const {
        fs::create_directories(folder);
        for (const char* name : {"20261224-090000.001_ttyUSB0_REPTR01.QB6", "19900101-000000.000_pts-3_-.QB6",
                                 "29991231-235959.999_serial-by-id-usb-FTDI-A1-if00-port0_SITE.7.QB6",
                                 // not of a backup's name
                                 "notes.txt", "MINE.QB6", "20261224-090000.001_no-name.QB6", "2026122x-090000.001_a_b.QB6",
                                 "20261224-090000.001_a_b_sent.QB6"}) {
            std::ofstream(folder / name) << std::string(128, 'x');
        }
    }
};

// A heading per repeater (name and device), the groups in the order of their
// newest backup, each repeater's backups newest first under it; the same name
// on another line is another repeater.
TEST_F(Backups, ListsTheBackupsByRepeaterNewestFirstAndNothingElse) {
    fill(dir_ / "kept");
    for (const char* name : {"20261225-080010.000_ttyUSB0_REPTR01_received.QB6",
                             "20261225-080000.000_ttyUSB0_REPTR01_before-send.QB6",
                             "20261224-120000.000_serial+2Fby-id+2Fusb-FTDI+5FFT232R+5FUSB+5FUART+5FA1-if00-port0_"
                             "REPTR02_received.QB6",
                             "20261223-070000.000_rfc2217+3A+2F+2Fsite7.example+3A4001_REPTR01_before-send.QB6"}) {
        std::ofstream(dir_ / "kept" / name) << std::string(128, 'x');
    }
    const Ran r = run({"backups", "--backup-dir", "kept"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out),
              (std::vector<std::string>{
                  "SITE.7 on serial-by-id-usb-FTDI-A1-if00-port0",
                  "  2999-12-31 23:59:59.999  kind not recorded   "
                  "kept/29991231-235959.999_serial-by-id-usb-FTDI-A1-if00-port0_SITE.7.QB6",
                  "",
                  "REPTR01 on ttyUSB0",
                  "  2026-12-25 08:00:10.000  received            kept/20261225-080010.000_ttyUSB0_REPTR01_received.QB6",
                  "  2026-12-25 08:00:00.000  read before a send  kept/20261225-080000.000_ttyUSB0_REPTR01_before-send.QB6",
                  "  2026-12-24 09:00:00.001  kind not recorded   kept/20261224-090000.001_ttyUSB0_REPTR01.QB6",
                  "",
                  "REPTR02 on FTDI_FT232R_USB_UART_A1",
                  "  2026-12-24 12:00:00.000  received            kept/20261224-120000.000_serial+2Fby-id+2Fusb-FTDI+5FFT232R+5FUSB"
                  "+5FUART+5FA1-if00-port0_REPTR02_received.QB6",
                  "",
                  "REPTR01 on site7.example:4001",
                  "  2026-12-23 07:00:00.000  read before a send  "
                  "kept/20261223-070000.000_rfc2217+3A+2F+2Fsite7.example+3A4001_REPTR01_before-send.QB6",
                  "",
                  "(no name) on pts-3",
                  "  1990-01-01 00:00:00.000  kind not recorded   kept/19900101-000000.000_pts-3_-.QB6",
              }));
}

// An empty answer says why: a folder with no backups in it, or no folder,
// which is likelier a folder mistyped than one never used.
TEST_F(Backups, AFolderWithoutBackupsOrNoFolderSaysSo) {
    fs::create_directories(dir_ / "empty");
    put("empty/notes.txt", "not a backup");
    struct Case {
        std::vector<std::string> words;
        int status;
        std::string err;
    };
    const std::vector<Case> cases = {
        {{"backups", "--backup-dir", "empty"}, 0, "empty: no backups\n"},
        {{"backups", "--backup-dir", "empty", "--prune", "7"}, 0, "empty: no backups\n"},
        {{"backups", "--backup-dir", "nowhere"}, 2, "nowhere: no such folder: no backup was kept there\n"},
        {{"backups", "--backup-dir", "nowhere", "--prune", "7"}, 2, "nowhere: no such folder: no backup was kept there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Ran r = run(c.words);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The names of the files in folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

core::Image named(const std::string& name) {
    core::Image img;
    for (std::size_t i = 0; i < core::NAME_SIZE; ++i) img(core::B_NAME + static_cast<int>(i)) = i < name.size() ? name[i] : ' ';
    return img;
}

// Prune removes backups older than the days given, but never the newest of a
// repeater (device and name), however old; 0 days only with --force.
TEST_F(Backups, PruneKeepsTheNewestOfEachRepeater) {
    fill(dir_ / "kept");
    // The newest is kept whatever its kind, and a name without a kind is of the same repeater.
    const std::string hour_ago = core::backup_file_name(platform::local_time_ago(3600), "/dev/ttyUSB1",
                                                              named("REPTR01"), core::BackupKind::BEFORE_SEND);
    const std::string hours_ago = core::backup_file_name(platform::local_time_ago(7200), "/dev/ttyUSB1",
                                                               named("REPTR01"), core::BackupKind::RECEIVED);
    for (const std::string& name : {hour_ago, hours_ago, std::string("19950101-000000.000_ttyUSB1_REPTR01.QB6"),
                                    std::string("19900101-000000.000_ttyUSB1_REPTR02.QB6")}) {
        std::ofstream(dir_ / "kept" / name) << std::string(128, 'x');
    }
    const std::vector<std::string> all = names_in(dir_ / "kept");
    const auto without = [&](const std::vector<std::string>& removed) {
        std::vector<std::string> left;
        for (const std::string& n : all)
            if (std::find(removed.begin(), removed.end(), n) == removed.end()) left.push_back(n);
        return left;
    };
    // Of fill's, each the only backup of its repeater, the 1990 one stays too.
    const Ran pruned = run({"backups", "--backup-dir=kept", "--prune", "30"});
    EXPECT_EQ(pruned.status, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "removed kept/19950101-000000.000_ttyUSB1_REPTR01.QB6\n");
    EXPECT_EQ(names_in(dir_ / "kept"), without({"19950101-000000.000_ttyUSB1_REPTR01.QB6"}));

    const Ran unforced = run({"backups", "--backup-dir=kept", "--prune", "0"});
    EXPECT_EQ(unforced.status, 2);
    EXPECT_THAT(unforced.err, testing::HasSubstr("--prune 0 removes every backup but each repeater's newest; give --force too"));
    EXPECT_EQ(names_in(dir_ / "kept"), without({"19950101-000000.000_ttyUSB1_REPTR01.QB6"}));

    const Ran forced = run({"backups", "--backup-dir=kept", "--prune", "0", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, "removed kept/" + hours_ago + "\n");
    EXPECT_EQ(names_in(dir_ / "kept"), without({"19950101-000000.000_ttyUSB1_REPTR01.QB6", hours_ago}));

    for (const std::string days : {"x", "-1", "100000", ""}) {
        SCOPED_TRACE(days);
        const Ran refused = run({"backups", "--backup-dir", "kept", "--prune=" + days});
        EXPECT_EQ(refused.status, 2);
        EXPECT_THAT(refused.err, testing::HasSubstr("--prune takes a number of days"));
    }
    EXPECT_EQ(run({"backups", "--backup-dir", "kept", "--force"}).status, 2);
    EXPECT_EQ(run({"backups", "--backup-dir", "kept", "extra"}).status, 2);
}

// A byte that is no letter, digit, '.' or '-' is '+' and its hex digits, so
// devices or names that differ only there keep apart; ordinary ones read as
// they are. The kind is the name's last part, and all of it reads back.
TEST(BackupName, KeepsEveryDeviceNameAndKindApart) {
    platform::LocalTime when{};
    when.date.tm_year = 2026 - 1900;
    when.date.tm_mon = 11;
    when.date.tm_mday = 25;
    when.date.tm_hour = 15;
    when.date.tm_min = 30;
    when.date.tm_sec = 12;
    when.ms = 345;
    using enum core::BackupKind;
    struct Case {
        std::string device, name;
        core::BackupKind kind;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"/dev/ttyUSB0", "REPTR01", RECEIVED, "20261225-153012.345_ttyUSB0_REPTR01_received.QB6"},
        {"/dev/ttyUSB0", "REPTR01", BEFORE_SEND, "20261225-153012.345_ttyUSB0_REPTR01_before-send.QB6"},
        {"/dev/site 1", "A", RECEIVED, "20261225-153012.345_site+201_A_received.QB6"},
        {"/dev/site_1", "A", RECEIVED, "20261225-153012.345_site+5F1_A_received.QB6"},
        {"/dev/pts/3", "", BEFORE_SEND, "20261225-153012.345_pts+2F3_-_before-send.QB6"},
        {"/dev/x", "-", RECEIVED, "20261225-153012.345_x_+2D_received.QB6"},
        {"/dev/x", "A+B\x01_C", RECEIVED, "20261225-153012.345_x_A+2BB+01+5FC_received.QB6"},
        {"rfc2217://[::1]:4001", "R", BEFORE_SEND, "20261225-153012.345_rfc2217+3A+2F+2F+5B+3A+3A1+5D+3A4001_R_before-send.QB6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = core::backup_file_name(when, c.device, named(c.name), c.kind);
        EXPECT_EQ(file, c.file);
        const auto read = core::backup_named(file);
        ASSERT_TRUE(read) << "listed and pruned as a backup";
        EXPECT_EQ(read->stamp, "20261225-153012.345");
        EXPECT_EQ(read->device, c.device.starts_with("/dev/") ? c.device.substr(5) : c.device);
        EXPECT_EQ(read->name, c.name);
        EXPECT_EQ(read->kind, c.kind);
    }
    const auto old = core::backup_named("20261225-153012.345_ttyUSB0_REPTR01.QB6");
    ASSERT_TRUE(old) << "a backup named before the kind was";
    EXPECT_EQ(old->kind, std::nullopt);
}

// A line is headed by the name a person knows it by, its control bytes escaped.
TEST_F(Backups, TheHeadingNamesTheLineShortly) {
    platform::LocalTime when{};
    when.date.tm_year = 2026 - 1900;
    when.date.tm_mday = 1;
    struct Case {
        std::string device, heading;
    };
    const std::vector<Case> cases = {
        {"/dev/ttyUSB0", "R on ttyUSB0"},
        {"/dev/pts/3", "R on pts/3"},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "R on FTDI_FT232R_USB_UART_A1B2C3"},
        {"/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_8573-if00", "R on Arduino__www.arduino.cc__0043_8573"},
        {"/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0", "R on serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
        {"rfc2217://site7.example:4001", "R on site7.example:4001"},
        {"tcp://[fe80::1]:7000?latency=40", "R on [fe80::1]:7000"},
        {"/dev/tty\x1b[2J", "R on tty\\x1b[2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        fs::remove_all(dir_ / "kept");
        fs::create_directories(dir_ / "kept");
        std::ofstream(dir_ / "kept" / core::backup_file_name(when, c.device, named("R"), core::BackupKind::RECEIVED))
            << std::string(128, 'x');
        const Ran r = run({"backups", "--backup-dir", "kept"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lines_of(r.out).at(0), c.heading);
    }
}

// The user's own folder: an absolute XDG_STATE_HOME, else the one under HOME.
TEST_F(Backups, TheDefaultFolderIsTheUsersStateFolder) {
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path folder;  // "" for none
    };
    // The relative "state" has to be passed over in favour of HOME. If it were used, the backups
    // filled under home would not be listed and the case would fail.
    const std::vector<Case> cases = {
        {(dir_ / "state").string(), (dir_ / "home").string(), dir_ / "state/qbt610/backups"},
        {"state", (dir_ / "home").string(), dir_ / "home/.local/state/qbt610/backups"},
        {std::nullopt, (dir_ / "home").string(), dir_ / "home/.local/state/qbt610/backups"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        // Both trees go before each case, so backups left by an earlier one cannot satisfy it.
        fs::remove_all(dir_ / "state");
        fs::remove_all(dir_ / "home");
        if (!c.folder.empty()) fill(c.folder);
        // The variables must be set before run(), and they stay in scope until the case has been
        // checked.
        const support::EnvAt xdg("XDG_STATE_HOME", c.xdg), home("HOME", c.home);
        const Ran r = run({"backups"});
        if (c.folder.empty()) {
            EXPECT_EQ(r.status, 2);
            EXPECT_THAT(r.err, testing::HasSubstr("give --backup-dir"));
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_THAT(r.out, testing::HasSubstr(c.folder.string() + "/20261224-090000.001_ttyUSB0_REPTR01.QB6\n"));
        }
    }
}

// Anyone may put a file in a shared folder: its name reaches the terminal
// with its control bytes escaped, in the list and in prune's lines.
TEST_F(Backups, NamesInASharedFolderAreShownEscaped) {
    fs::create_directories(dir_ / "shared");
    // The repeater's newer backup stays: prune takes only the older one.
    std::ofstream(dir_ / "shared/19900101-000000.000_\x1b]0;OWNED\x07_\x1b[2J\xc2\x9b.QB6") << std::string(128, 'x');
    std::ofstream(dir_ / "shared/19900102-000000.000_\x1b]0;OWNED\x07_\x1b[2J\xc2\x9b.QB6") << std::string(128, 'x');
    const std::string shown = "19900101-000000.000_\\x1b]0;OWNED\\x07_\\x1b[2J\\xc2\\x9b.QB6";
    const Ran listed = run({"backups", "--backup-dir", "shared"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_THAT(listed.out, testing::StartsWith("\\x1b[2J\\xc2\\x9b on \\x1b]0;OWNED\\x07\n"));
    EXPECT_THAT(listed.out, testing::EndsWith("  shared/" + shown + "\n"));
    const Ran pruned = run({"backups", "--backup-dir", "shared", "--prune", "30"});
    EXPECT_EQ(pruned.status, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "removed shared/" + shown + "\n");
}

}  // namespace
