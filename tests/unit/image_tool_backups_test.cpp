// qbt610-image backups: the images the serial commands keep, listed newest
// first and pruned by age only when asked, in the folder given or the user's own.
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
    // A folder of backups beside files the command must leave alone.
    void fill(const fs::path& folder) const {
        fs::create_directories(folder);
        for (const char* name : {"20261224-090000.001_ttyUSB0_REPTR01.QB6", "19900101-000000.000_pts-3_-.QB6",
                                 "29991231-235959.999_serial-by-id-usb-FTDI-A1-if00-port0_SITE.7.QB6",
                                 // not of a backup's name
                                 "notes.txt", "MINE.QB6", "20261224-090000.001_no-name.QB6", "2026122x-090000.001_a_b.QB6"}) {
            std::ofstream(folder / name) << std::string(128, 'x');
        }
    }
};

TEST_F(Backups, ListsTheBackupsNewestFirstAndNothingElse) {
    fill(dir_ / "kept");
    const Ran r = run({"backups", "--backup-dir", "kept"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out), (std::vector<std::string>{
                                   "time                     device                               name     file",
                                   "2999-12-31 23:59:59.999  serial-by-id-usb-FTDI-A1-if00-port0  SITE.7   "
                                   "kept/29991231-235959.999_serial-by-id-usb-FTDI-A1-if00-port0_SITE.7.QB6",
                                   "2026-12-24 09:00:00.001  ttyUSB0                              REPTR01  "
                                   "kept/20261224-090000.001_ttyUSB0_REPTR01.QB6",
                                   "1990-01-01 00:00:00.000  pts-3                                -        "
                                   "kept/19900101-000000.000_pts-3_-.QB6",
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
    const std::string hour_ago = core::backup_file_name(platform::local_time_ago(3600), "/dev/ttyUSB1", named("REPTR01"));
    const std::string hours_ago = core::backup_file_name(platform::local_time_ago(7200), "/dev/ttyUSB1", named("REPTR01"));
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
// devices or names that differ only there keep apart; ordinary ones read as they are.
TEST(BackupName, KeepsEveryDeviceAndNameApart) {
    platform::LocalTime when{};
    when.date.tm_year = 2026 - 1900;
    when.date.tm_mon = 11;
    when.date.tm_mday = 25;
    when.date.tm_hour = 15;
    when.date.tm_min = 30;
    when.date.tm_sec = 12;
    when.ms = 345;
    struct Case {
        std::string device, name, file;
    };
    const std::vector<Case> cases = {
        {"/dev/ttyUSB0", "REPTR01", "20261225-153012.345_ttyUSB0_REPTR01.QB6"},
        {"/dev/site 1", "A", "20261225-153012.345_site+201_A.QB6"},
        {"/dev/site_1", "A", "20261225-153012.345_site+5F1_A.QB6"},
        {"/dev/pts/3", "", "20261225-153012.345_pts+2F3_-.QB6"},
        {"/dev/x", "-", "20261225-153012.345_x_+2D.QB6"},
        {"/dev/x", "A+B\x01_C", "20261225-153012.345_x_A+2BB+01+5FC.QB6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = core::backup_file_name(when, c.device, named(c.name));
        EXPECT_EQ(file, c.file);
        EXPECT_TRUE(core::backup_named(file)) << "listed and pruned as a backup";
    }
}

// The user's own folder: an absolute XDG_STATE_HOME, else the one under HOME.
TEST_F(Backups, TheDefaultFolderIsTheUsersStateFolder) {
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path folder;  // "" for none
    };
    const std::vector<Case> cases = {
        {(dir_ / "state").string(), (dir_ / "home").string(), dir_ / "state/qbt610/backups"},
        {"state", (dir_ / "home").string(), dir_ / "home/.local/state/qbt610/backups"},
        {std::nullopt, (dir_ / "home").string(), dir_ / "home/.local/state/qbt610/backups"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        fs::remove_all(dir_ / "state");
        fs::remove_all(dir_ / "home");
        if (!c.folder.empty()) fill(c.folder);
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
    EXPECT_THAT(listed.out, testing::EndsWith("  \\x1b]0;OWNED\\x07  \\x1b[2J\\xc2\\x9b  shared/" + shown + "\n"));
    const Ran pruned = run({"backups", "--backup-dir", "shared", "--prune", "30"});
    EXPECT_EQ(pruned.status, 0) << pruned.err;
    EXPECT_EQ(pruned.out, "removed shared/" + shown + "\n");
}

}  // namespace
