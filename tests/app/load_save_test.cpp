// The Load and Save commands: their dialogs, and the bytes that go into and come out of a data file.
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "fixture.h"
#include "screens/files.h"
#include "screens/title_bar.h"
#include "tests/support/images.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using support::Bytes;
using support::data_image;
using support::ScratchDir;

// The choice numbers that run and run_until_waiting hand to screens::FILE.
constexpr int LOAD = 1;
constexpr int SAVE = 2;

// Turns an image into the form ScratchDir reads and writes, so that files and memory can be
// compared byte by byte.
Bytes bytes_of(const core::Image& img) { return Bytes(img.bytes.begin(), img.bytes.end()); }

// Drives one file command at a time through scripted keys. A test queues its input first, then
// calls run or run_until_waiting, and afterwards checks the screen, the session and the scratch
// directory. The keys must be queued before the call, because the command takes them from the
// script while it runs.
class Files : public apptest::App {
protected:
    // For scripts that bring the command to its end. If the keys run out earlier, ScriptExhausted
    // leaves this method and fails the test.
    void run(int choice) {
        screens::FILE(ui, session, choice);
    }
    // Runs the command until the script is used up: the screen then shows the
    // wait nobody answered.
    void run_until_waiting(int choice) {
        // The exception cuts the command off in the middle of a wait, so its dialog or message
        // stays on the screen for the checks. Tests that go on to another command paint the title
        // bar window first.
        EXPECT_THROW(screens::FILE(ui, session, choice), platform::ScriptExhausted);
    }
    // Queues the keys and returns; nothing is typed until a command runs.
    void type_name(const std::string& name) {
        term.text(name);
        term.key(key::ENTER);
    }
    int warnings() const {
        // Counts the tones whose first value is 1000. The list keeps growing over several commands
        // unless a test clears it.
        return static_cast<int>(std::count_if(term.tones.begin(), term.tones.end(),
                                              [](const auto& t) { return t.first == 1000; }));
    }

    // The relative file names used in the tests end up here. The fixture is built anew for each
    // test, but the rounds of a loop inside one test share the directory.
    ScratchDir dir;
};

TEST_F(Files, SavingTheDefaultImageWritesItsBytesWithNameAndChecksum) {
    // Copied before the command, since saving also changes the image in memory.
    const core::Image before = session.MAP;
    session.SAVED = false;
    type_name("TEST");
    run(SAVE);

    const Bytes file = ScratchDir::read("TEST.QB6");
    ASSERT_EQ(file.size(), 128u);
    // The codes spell TEST, padded with spaces (32) to the eight bytes of the name.
    EXPECT_EQ(Bytes(file.end() - 8, file.end()), (Bytes{84, 69, 83, 84, 32, 32, 32, 32}));
    core::Image expected = before;
    // The new name goes in before CHECKSUM is called; the checksum byte itself is still the old
    // one at that point.
    std::copy_n(file.end() - 8, 8, expected.bytes.end() - 8);
    EXPECT_EQ(file[7], core::CHECKSUM(expected));
    expected(core::B_CHECKSUM) = file[7];
    // Name and checksum were taken over from the file, so this comparison covers the remaining 128
    // - 8 - 1 = 119 bytes against the image before the save.
    EXPECT_EQ(file, bytes_of(expected)) << "every other byte as in memory";
    EXPECT_EQ(session.MAP, expected) << "the image carries the name and checksum it was saved with";
    EXPECT_TRUE(session.SAVED);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"}) << "nothing left beside it";

    // Puts a different image in memory, so that the comparison after the load can't pass on what
    // was there already. SAVED is true by now, so the script needs no answer about unsaved data.
    session.MAP = data_image("vhf_default.qb6");
    type_name("TEST");
    run(LOAD);
    EXPECT_EQ(session.MAP, expected);
}

TEST_F(Files, TheDialogsShowTheirFrameAndField) {
    const struct {
        int choice;
        const char* title;
        int name_row;
        const char* field;
    } cases[] = {
        {LOAD, " Load File ", 11, "        "},
        {SAVE, " File Save ", 10, "QUORVEX "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // No key is queued, so the command stops at its name field.
        run_until_waiting(c.choice);
        // In code page 437 each frame character is one byte, so the parts add up to 11 + 11 + 13 =
        // 35 columns.
        EXPECT_EQ(row(8, 27, 35), platform::cp437("╔══════════") + c.title + platform::cp437("════════════╗"));
        EXPECT_EQ(row(15, 27, 35), platform::cp437("╚══════════════╡ Esc ╞════════════╝"));
        EXPECT_EQ(row(13, 36, 17), platform::cp437("│ F2: Directory │"));
        EXPECT_EQ(row(c.name_row, 35, 19), std::string("File Name: ") + c.field);
        EXPECT_EQ(ui.mouse.zones().size(), 5u);
        ui.windows.PAINT(screens::title_bar(ui, session));
    }
}

TEST_F(Files, EscInTheNameFieldChangesNothing) {
    for (int choice : {LOAD, SAVE}) {
        SCOPED_TRACE(choice);
        // With the file in place, a load that went through would change the image, and a save
        // would change the file.
        ScratchDir::write("TEST.QB6", bytes_of(data_image("vhf_default.qb6")));
        const core::Image before = session.MAP;
        // Row 11 lies between the dialog's frame rows 8 and 15, so it is covered while the dialog
        // is open.
        const std::string screen = row(11);
        session.SAVED = false;
        term.text("TEST");
        term.key(key::ESC);
        run(choice);
        EXPECT_EQ(session.MAP, before);
        EXPECT_FALSE(session.SAVED);
        EXPECT_EQ(row(11), screen) << "the area under the dialog is back";
        EXPECT_TRUE(ui.mouse.zones().empty());
        // The keys bound for the dialog must not outlive it, even when it is left by Esc.
        EXPECT_FALSE(ui.console.bound(key::F2));
        EXPECT_FALSE(ui.console.bound(key::MOUSE_PICK));
        EXPECT_EQ(ScratchDir::read("TEST.QB6"), bytes_of(data_image("vhf_default.qb6")));
    }
}

// What a file holds becomes the image as it is: neither checksum, name nor
// length is checked, and the step is never taken from a file.
TEST_F(Files, LoadTakesTheFirst128BytesAsTheyAre) {
    Bytes wrong_checksum = bytes_of(session.MAP);
    wrong_checksum[7] ^= 0x5A;
    Bytes long_file = bytes_of(data_image("vhf_default.qb6"));
    // Adds a tail of 0xEE bytes; the check below compares the first 128 bytes, so none of the tail
    // may reach the image.
    long_file.resize(200, 0xEE);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a wrong checksum", wrong_checksum},
        {"a VHF file of the 6.25 kHz step", bytes_of(data_image("vhf_6k25.qb6"))},
        {"a file of 200 bytes", long_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir::write("DATA.QB6", c.file);
        // Each case starts from the default image and an empty tone list, so nothing from the case
        // before can satisfy the checks.
        session.MAP = core::DEFAULT_IMAGE({});
        term.tones.clear();
        type_name("DATA");
        run(LOAD);
        EXPECT_EQ(bytes_of(session.MAP), Bytes(c.file.begin(), c.file.begin() + 128));
        EXPECT_FALSE(session.run.SPLINTER);
        EXPECT_TRUE(term.tones.empty()) << "loaded silently";
    }
}

TEST_F(Files, ByteSixSetsBandAndFirstIfAndTheTitleBarMark) {
    const struct {
        std::uint8_t bits;
        bool VHF, EHM;
        int first_if;
        const char* mark;
    } cases[] = {
        {0x00, false, false, 45, "      "},
        {0x01, true, false, 45, "      "},
        {0x02, false, true, 45, "      "},
        {0x03, true, true, 45, "      "},
        {0x10, false, false, 48, "48 MHz"},
        {0x11, true, false, 48, "48 MHz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bits));
        Bytes file = bytes_of(session.MAP);
        // Replaces bits 0, 1 and 4 and keeps the others: 0xFF with bits 0x10 becomes 0xEC | 0x10 =
        // 0xFC. Clearing them first matters because the image still holds the bits loaded in the
        // previous round.
        file[5] = static_cast<std::uint8_t>((file[5] & ~0x13) | c.bits);
        ScratchDir::write("BAND.QB6", file);
        session.run.SPLINTER = true;
        type_name("BAND");
        run(LOAD);
        EXPECT_EQ(session.run.VHF(), c.VHF);
        // For a VHF file EHM is not compared, so the EHM column of those rows has no effect.
        if (!c.VHF) {
            EXPECT_EQ(session.run.EHM(), c.EHM);
        }
        EXPECT_EQ(session.run.FIRST_IF, c.first_if);
        EXPECT_TRUE(session.run.SPLINTER) << "the step stays as the run has it";
        EXPECT_EQ(row(0, 63, 6), c.mark);
    }
}

TEST_F(Files, LoadAsksAgainForAMissingFileWithEightPositions) {
    ScratchDir::write("ABCDEFGH.QB6", bytes_of(data_image("vhf_default.qb6")));
    type_name("AB");
    // The name is answered but the message is not, so the script ends with the message on the
    // screen.
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 11, 56), "File: AB.QB6 not found...press any key to continue...   ");
    EXPECT_EQ(warnings(), 1);

    ui.windows.PAINT(screens::title_bar(ui, session));
    type_name("AB");
    term.key('x');                // the message's key
    // The field still holds AB when it comes back. All eight positions are free for the new name
    // because the first key clears them.
    type_name("ABCDEFGH");        // the first character typed blanks the field
    run(LOAD);
    EXPECT_EQ(session.MAP, data_image("vhf_default.qb6"));
    // Columns 11 to 79, the whole stretch from the message's start to the right edge, are blank
    // again.
    EXPECT_EQ(row(24, 11, 69), std::string(69, ' '));
}

TEST_F(Files, LoadFindsANameOfAnyCaseWhenTheCapitalsAreMissing) {
    // On a file system that tells case apart, PLANT7.QB6 does not exist, so the load has to find
    // this entry instead.
    ScratchDir::write("plant7.qb6", bytes_of(data_image("vhf_default.qb6")));
    type_name("PLANT7");
    run(LOAD);
    EXPECT_EQ(session.MAP, data_image("vhf_default.qb6"));
    EXPECT_TRUE(session.SAVED);
}

TEST_F(Files, UnsavedDataAsksBeforeLoading) {
    const struct {
        const char* what;
        std::vector<int> answer;
        bool loads;
    } cases[] = {
        {"N", {'n', key::ENTER}, false},
        {"Enter on the preset N", {key::ENTER}, false},
        {"Esc", {'y', key::ESC}, false},
        {"Y", {'y', key::ENTER}, true},
        {"another letter", {'q', key::ENTER}, true},
    };
    ScratchDir::write("NEW.QB6", bytes_of(data_image("vhf_default.qb6")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const core::Image before = core::DEFAULT_IMAGE({});
        // A round that loads changes both the image and SAVED, so both are set again for the next
        // one.
        session.MAP = before;
        session.SAVED = false;
        type_name("NEW");
        term.keys(c.answer);
        run(LOAD);
        EXPECT_EQ(session.MAP, c.loads ? data_image("vhf_default.qb6") : before);
        EXPECT_EQ(session.SAVED, c.loads);
        EXPECT_TRUE(ui.mouse.zones().empty());
    }

    // The last case loaded and left SAVED true; without this the question would not come up.
    session.SAVED = false;
    type_name("NEW");
    run_until_waiting(LOAD);
    EXPECT_EQ(row(7, 45, 24), "Current Data not saved!!");
    EXPECT_EQ(row(8, 45, 23), "Load new file anyway: N");
    EXPECT_EQ(ui.HELPIDX, "~NOT SAVED");
}

TEST_F(Files, OverwriteAnsweredOtherThanYAsksForTheNameAgain) {
    const Bytes old = bytes_of(data_image("vhf_default.qb6"));
    for (std::vector<int> answer : {std::vector<int>{key::ENTER}, {'n', key::ENTER}, {key::ESC}}) {
        ScratchDir::write("TEST.QB6", old);
        type_name("TEST");
        term.keys(answer);
        // A refused overwrite returns to the name field instead of ending the command, so the
        // script runs out there.
        run_until_waiting(SAVE);
        EXPECT_EQ(row(10, 35, 19), "File Name: TEST    ");
        EXPECT_EQ(ScratchDir::read("TEST.QB6"), old);
        EXPECT_EQ(ui.HELPIDX, "~SAVE FILE");
        EXPECT_EQ(ui.mouse.zones().size(), 5u) << "the dialog's zones are back";
        ui.windows.PAINT(screens::title_bar(ui, session));
    }

    type_name("TEST");
    run_until_waiting(SAVE);
    EXPECT_EQ(row(7, 45, 22), "File: TEST.QB6 exists!");
    EXPECT_EQ(row(8, 45, 19), "Overwrite anyway: N");
    EXPECT_EQ(ui.HELPIDX, "~OVERWRITE");
    // While the question is open its three zones stand in place of the dialog's five.
    EXPECT_EQ(ui.mouse.zones().size(), 3u);
}

TEST_F(Files, OverwriteAnsweredYReplacesTheFile) {
    // Longer than the 128 bytes of an image, so a tail left over from the old file would show up
    // in the comparison.
    ScratchDir::write("TEST.QB6", Bytes(300, 0xAA));
    type_name("TEST");
    term.keys({'y', key::ENTER});
    run(SAVE);
    // The image already carries the new name and checksum after the save, so it can be compared
    // directly.
    EXPECT_EQ(ScratchDir::read("TEST.QB6"), bytes_of(session.MAP));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"});
}

TEST_F(Files, ABlankNameStandsForTheFileNamedByTheExtensionAlone) {
    // The Load field starts out blank, so Enter alone gives the empty name.
    term.keys({key::ENTER});
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 11, 43), "File: .QB6 not found...press any key to con");

    ui.windows.PAINT(screens::title_bar(ui, session));
    term.keys({key::CTRL_Y, key::ENTER});  // blanks the saved name
    run(SAVE);
    const Bytes file = ScratchDir::read(".QB6");
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(Bytes(file.end() - 8, file.end()), Bytes(8, ' '));
}

// A directory in a data file's place exists but does not open for writing,
// for root as for anyone, as a write-protected file does.
TEST_F(Files, AnEntryThatCannotBeWrittenFailsToOpen) {
    std::filesystem::create_directory("TEST.QB6");
    for (int choice : {LOAD, SAVE}) {
        SCOPED_TRACE(choice);
        const core::Image before = session.MAP;
        session.SAVED = false;
        type_name("TEST");
        // One script serves both commands: with SAVED false the load asks about unsaved data, and
        // the save finds an entry of that name.
        term.keys({'y', key::ENTER});  // load anyway, or overwrite
        run_until_waiting(choice);
        EXPECT_EQ(row(24, 14, 49), "Problem opening file: TEST.QB6...Press any key...");

        ui.windows.PAINT(screens::title_bar(ui, session));
        type_name("TEST");
        // The space answers the message. After this failure the command returns, whereas a missing
        // file makes Load ask for a name again.
        term.keys({'y', key::ENTER, ' '});
        run(choice);
        EXPECT_EQ(session.MAP, before);
        EXPECT_FALSE(session.SAVED);
        EXPECT_EQ(row(24, 14, 66), std::string(66, ' '));
        EXPECT_TRUE(std::filesystem::is_directory("TEST.QB6"));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"});
    }
}

// A current directory that was removed takes no new file, for root as for anyone.
TEST_F(Files, ADirectoryThatTakesNoFileFailsToOpenOnSave) {
    std::filesystem::create_directory("GONE");
    std::filesystem::current_path("GONE");
    // Removed by its full path, because it is the current directory itself at this moment.
    std::filesystem::remove(dir.path() / "GONE");
    const core::Image before = session.MAP;
    session.SAVED = false;
    type_name("TEST");
    run_until_waiting(SAVE);
    const std::string message = row(24, 14, 49);
    // The current directory belongs to the whole process, so it is put back before the test ends.
    std::filesystem::current_path(dir.path());

    EXPECT_EQ(message, "Problem opening file: TEST.QB6...Press any key...");
    EXPECT_EQ(session.MAP, before);
    EXPECT_FALSE(session.SAVED);
}

// Running out of space half-way must neither destroy the old file nor count as saved.
TEST_F(Files, AFailedWriteKeepsTheOldFileTheImageAndSaved) {
    const Bytes old = bytes_of(data_image("vhf_default.qb6"));
    ScratchDir::write("TEST.QB6", old);
    const core::Image before = session.MAP;
    session.SAVED = false;

    rlimit saved_limit{};
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    rlimit small = saved_limit;
    // Half of the 128 bytes, so the write fails part of the way through. Lowering just the soft
    // limit lets the process raise it again afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    type_name("TEST");
    term.keys({'y', key::ENTER});
    run_until_waiting(SAVE);
    // Kept for a check after the limit is lifted, since the limit applies to any regular file the
    // process writes, including a test report sent to one.
    const std::string message = row(24, 14, 49);
    ui.windows.PAINT(screens::title_bar(ui, session));
    type_name("TEST");
    term.keys({'y', key::ENTER, ' '});
    run(SAVE);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);

    EXPECT_EQ(message, "Problem writing file: TEST.QB6...Press any key...");
    EXPECT_EQ(ScratchDir::read("TEST.QB6"), old);
    // The image must not take on the name TEST or a new checksum for a save that failed.
    EXPECT_EQ(session.MAP, before);
    EXPECT_FALSE(session.SAVED);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"}) << "no half-written file left";
}

TEST_F(Files, AShortFileIsRefusedAndChangesNothing) {
    Bytes short_file = bytes_of(data_image("vhf_default.qb6"));
    // 28 bytes short of an image.
    short_file.resize(100);
    ScratchDir::write("SHORT.QB6", short_file);
    const core::Image before = session.MAP;
    const core::RunSettings run_before = session.run;
    type_name("SHORT");
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 14, 50), "Problem reading file: SHORT.QB6...Press any key...");

    // The first run had no question to answer. This one does, and even a confirmed load must leave
    // image, settings and SAVED as they were.
    session.SAVED = false;
    ui.windows.PAINT(screens::title_bar(ui, session));
    type_name("SHORT");
    term.keys({'y', key::ENTER, ' '});
    run(LOAD);
    EXPECT_EQ(session.MAP, before);
    EXPECT_EQ(session.run, run_before);
    EXPECT_FALSE(session.SAVED);
}

}  // namespace
