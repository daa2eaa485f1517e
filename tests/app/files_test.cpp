/*
 * Drives lnk::FILE, the load and save command, with scripted keys on a headless terminal, and
 * checks the screen, the scratch directory and the state in st afterwards. The keys must be queued
 * before the command starts, since FILE reads them while it runs. A script that carries the
 * command to its end goes through run; one that stops short goes through run_until_waiting, which
 * leaves the open dialog or message on the screen to be read. A test that carries on after such a
 * stop repaints the title screen first.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "fixture.h"
#include "link/files.h"
#include "scratch_dir.h"
#include "shell/keys.h"

namespace {

namespace key = shell::key;
using apptest::Bytes;
using apptest::ScratchDir;

constexpr int LOAD = 1;
constexpr int SAVE = 2;

Bytes bytes_of(const model::Image& img) { return Bytes(img.bytes.begin(), img.bytes.end()); }

// A load or save that wrongly took effect shows up only because this image differs from the one
// the program starts with.
model::Image vhf_image(bool splinter) {
    model::RunSettings run;
    run.VHF = true;
    run.SPLINTER = splinter;
    return model::DEFAULT_IMAGE(run);
}

class Files : public apptest::App {
protected:
    // The queued keys must be enough to bring FILE to its return. A wait on an empty script throws
    // ScriptExhausted, which nothing here catches, so the test fails.
    void run(int choice) {
        st.MCHOICE = choice;
        lnk::FILE(st);
    }
    // Runs the command until the script is used up: the screen then shows the
    // wait nobody answered.
    void run_until_waiting(int choice) {
        st.MCHOICE = choice;
        EXPECT_THROW(lnk::FILE(st), platform::ScriptExhausted);
    }
    // Only queues the keys; nothing is read until run or run_until_waiting is called.
    void type_name(const std::string& name) {
        term.text(name);
        term.key(key::ENTER);
    }
    // Tones pile up in term.tones until a test clears them, so this counts the 1000 Hz ones since
    // the last clear.
    int warnings() const {
        return static_cast<int>(std::count_if(term.tones.begin(), term.tones.end(),
                                              [](const auto& t) { return t.first == 1000; }));
    }

    ScratchDir dir;
};

TEST_F(Files, SavingTheDefaultImageWritesItsBytesWithNameAndChecksum) {
    // The copy is needed because saving changes st.MAP itself: it receives the name and the
    // checksum.
    const model::Image before = st.MAP;
    st.SAVED = false;
    type_name("TEST");
    run(SAVE);

    const Bytes file = ScratchDir::read("TEST.QB6");
    ASSERT_EQ(file.size(), 128u);
    // The name fills the last eight bytes, padded with blanks: T, E, S, T are 84, 69, 83, 84, then
    // four times 32.
    EXPECT_EQ(Bytes(file.end() - 8, file.end()), (Bytes{84, 69, 83, 84, 32, 32, 32, 32}));
    model::Image expected = before;
    // The name goes in before CHECKSUM is called, so that the value is worked out for the image as
    // it was named.
    std::copy_n(file.end() - 8, 8, expected.bytes.end() - 8);
    EXPECT_EQ(file[7], model::CHECKSUM(expected));
    expected(model::B_CHECKSUM) = file[7];
    EXPECT_EQ(file, bytes_of(expected)) << "every other byte as in memory";
    EXPECT_EQ(st.MAP, expected) << "the image carries the name and checksum it was saved with";
    EXPECT_TRUE(st.SAVED);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"}) << "nothing left beside it";

    // A different image in memory gives the load something to change. SAVED is true after the
    // save, so the script needs no answer to the question about unsaved data.
    st.MAP = vhf_image(false);
    type_name("TEST");
    run(LOAD);
    EXPECT_EQ(st.MAP, expected);
}

TEST_F(Files, TheDialogsShowTheirFrameAndField) {
    const struct {
        int choice;
        const char* title;
        int name_row;
        // The load field starts blank, while the save field is preset with the name the image
        // already has, padded to eight positions.
        const char* field;
    } cases[] = {
        {LOAD, " Load File ", 11, "        "},
        {SAVE, " File Save ", 10, "QUORVEX "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        run_until_waiting(c.choice);
        // Both titles are 11 characters long; with 11 columns of edge before and 13 after they
        // make up the 35 read here.
        EXPECT_EQ(row(8, 27, 35), platform::cp437("╔══════════") + c.title + platform::cp437("════════════╗"));
        EXPECT_EQ(row(15, 27, 35), platform::cp437("╚══════════════╡ Esc ╞════════════╝"));
        EXPECT_EQ(row(13, 36, 17), platform::cp437("│ F2: Directory │"));
        EXPECT_EQ(row(c.name_row, 35, 19), std::string("File Name: ") + c.field);
        EXPECT_EQ(st.mouse.zones().size(), 5u);
        // The exception broke off the dialog before it could close, so the next case needs a clean
        // screen to draw on.
        st.win.PAINT(st.title());
    }
}

TEST_F(Files, EscInTheNameFieldChangesNothing) {
    for (int choice : {LOAD, SAVE}) {
        SCOPED_TRACE(choice);
        // The file differs from the image in memory, so an unwanted load would show in st.MAP and
        // an unwanted save in the file.
        ScratchDir::write("TEST.QB6", bytes_of(vhf_image(false)));
        const model::Image before = st.MAP;
        // Row 11 lies inside the dialog, which spans rows 8 to 15.
        const std::string screen = row(11);
        st.SAVED = false;
        term.text("TEST");
        term.key(key::ESC);
        run(choice);
        EXPECT_EQ(st.MAP, before);
        EXPECT_FALSE(st.SAVED);
        EXPECT_EQ(row(11), screen) << "the area under the dialog is back";
        EXPECT_TRUE(st.mouse.zones().empty());
        // F2 and the mouse pick belong to the dialog; left bound, they would still act after it
        // has closed.
        EXPECT_FALSE(st.con.bound(key::F2));
        EXPECT_FALSE(st.con.bound(key::MOUSE_PICK));
        EXPECT_EQ(ScratchDir::read("TEST.QB6"), bytes_of(vhf_image(false)));
    }
}

// What a file holds becomes the image as it is: neither checksum, name nor
// length is checked, and the step is never taken from a file.
TEST_F(Files, LoadTakesTheFirst128BytesAsTheyAre) {
    Bytes wrong_checksum = bytes_of(st.MAP);
    // Flipping bits with XOR gives a wrong value whatever the checksum was.
    wrong_checksum[7] ^= 0x5A;
    Bytes long_file = bytes_of(vhf_image(false));
    // The 72 bytes added after the image must leave no trace in memory.
    long_file.resize(200, 0xEE);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"a wrong checksum", wrong_checksum},
        {"a VHF file of the 6.25 kHz step", bytes_of(vhf_image(true))},
        {"a file of 200 bytes", long_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir::write("DATA.QB6", c.file);
        // Starting each case from the default image keeps one case from passing on what the case
        // before it loaded.
        st.MAP = model::DEFAULT_IMAGE({});
        term.tones.clear();
        type_name("DATA");
        run(LOAD);
        EXPECT_EQ(bytes_of(st.MAP), Bytes(c.file.begin(), c.file.begin() + 128));
        // This holds for the VHF case too, whose image was built with SPLINTER on.
        EXPECT_FALSE(st.run.SPLINTER);
        EXPECT_TRUE(term.tones.empty()) << "loaded silently";
    }
}

// Byte six, counted from one, is file[5]. Bit 0 sets VHF, bit 1 EHM, and bit 4 moves the first IF
// from 45 to 48. With 0x11 the run gets VHF and 48, and the title bar shows its mark.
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
        Bytes file = bytes_of(st.MAP);
        // The mask 0x13 clears just bits 0, 1 and 4; the other five stay as the image has them.
        file[5] = static_cast<std::uint8_t>((file[5] & ~0x13) | c.bits);
        ScratchDir::write("BAND.QB6", file);
        // Set anew for each case, so that a load which cleared it would be noticed.
        st.run.SPLINTER = true;
        type_name("BAND");
        run(LOAD);
        EXPECT_EQ(st.run.VHF, c.VHF);
        // For VHF files such as 0x03 the test makes no demand on EHM.
        if (!c.VHF) {
            EXPECT_EQ(st.run.EHM, c.EHM);
        }
        EXPECT_EQ(st.run.FIRST_IF, c.first_if);
        EXPECT_TRUE(st.run.SPLINTER) << "the step stays as the run has it";
        EXPECT_EQ(row(0, 63, 6), c.mark);
    }
}

TEST_F(Files, LoadAsksAgainForAMissingFileWithEightPositions) {
    ScratchDir::write("ABCDEFGH.QB6", bytes_of(vhf_image(false)));
    type_name("AB");
    // A missing file brings up a message that waits for a key, and here the script ends.
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 11, 56), "File: AB.QB6 not found...press any key to continue...   ");
    EXPECT_EQ(warnings(), 1);

    st.win.PAINT(st.title());
    type_name("AB");
    // Without this key the message would swallow the A of the next name.
    term.key('x');                // the message's key
    type_name("ABCDEFGH");        // the first character typed blanks the field
    run(LOAD);
    EXPECT_EQ(st.MAP, vhf_image(false));
    // The 69 columns from 11 to the right edge are blank again once the message is gone.
    EXPECT_EQ(row(24, 11, 69), std::string(69, ' '));
}

TEST_F(Files, LoadFindsANameOfAnyCaseWhenTheCapitalsAreMissing) {
    // Only the small-letter name exists, so on a file system that tells case apart the typed
    // capitals do not match directly.
    ScratchDir::write("plant7.qb6", bytes_of(vhf_image(false)));
    type_name("PLANT7");
    run(LOAD);
    EXPECT_EQ(st.MAP, vhf_image(false));
    EXPECT_TRUE(st.SAVED);
}

TEST_F(Files, UnsavedDataAsksBeforeLoading) {
    const struct {
        const char* what;
        // The preset answer is N, so Enter alone declines. Esc declines even after a typed y,
        // while a letter other than n, such as q, lets the load go ahead.
        std::vector<int> answer;
        bool loads;
    } cases[] = {
        {"N", {'n', key::ENTER}, false},
        {"Enter on the preset N", {key::ENTER}, false},
        {"Esc", {'y', key::ESC}, false},
        {"Y", {'y', key::ENTER}, true},
        {"another letter", {'q', key::ENTER}, true},
    };
    ScratchDir::write("NEW.QB6", bytes_of(vhf_image(false)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const model::Image before = model::DEFAULT_IMAGE({});
        st.MAP = before;
        st.SAVED = false;
        type_name("NEW");
        term.keys(c.answer);
        run(LOAD);
        EXPECT_EQ(st.MAP, c.loads ? vhf_image(false) : before);
        EXPECT_EQ(st.SAVED, c.loads);
        EXPECT_TRUE(st.mouse.zones().empty());
    }

    // The last case loaded a file and set SAVED, so it is cleared to bring the question up again.
    st.SAVED = false;
    type_name("NEW");
    run_until_waiting(LOAD);
    EXPECT_EQ(row(7, 45, 24), "Current Data not saved!!");
    EXPECT_EQ(row(8, 45, 23), "Load new file anyway: N");
    EXPECT_EQ(st.HELPIDX, "~NOT SAVED");
}

TEST_F(Files, OverwriteAnsweredOtherThanYAsksForTheNameAgain) {
    const Bytes old = bytes_of(vhf_image(false));
    for (std::vector<int> answer : {std::vector<int>{key::ENTER}, {'n', key::ENTER}, {key::ESC}}) {
        ScratchDir::write("TEST.QB6", old);
        type_name("TEST");
        term.keys(answer);
        // After each refusal the command goes back to the name field, where the script runs out
        // with the typed name still in place.
        run_until_waiting(SAVE);
        EXPECT_EQ(row(10, 35, 19), "File Name: TEST    ");
        EXPECT_EQ(ScratchDir::read("TEST.QB6"), old);
        EXPECT_EQ(st.HELPIDX, "~SAVE FILE");
        EXPECT_EQ(st.mouse.zones().size(), 5u) << "the dialog's zones are back";
        st.win.PAINT(st.title());
    }

    // With no answer queued, the script now runs out at the overwrite question itself, whose
    // window has three zones of its own.
    type_name("TEST");
    run_until_waiting(SAVE);
    EXPECT_EQ(row(7, 45, 22), "File: TEST.QB6 exists!");
    EXPECT_EQ(row(8, 45, 19), "Overwrite anyway: N");
    EXPECT_EQ(st.HELPIDX, "~OVERWRITE");
    EXPECT_EQ(st.mouse.zones().size(), 3u);
}

TEST_F(Files, OverwriteAnsweredYReplacesTheFile) {
    // The old file is longer than an image, so any of its tail left behind would make the
    // comparison fail.
    ScratchDir::write("TEST.QB6", Bytes(300, 0xAA));
    type_name("TEST");
    term.keys({'y', key::ENTER});
    run(SAVE);
    EXPECT_EQ(ScratchDir::read("TEST.QB6"), bytes_of(st.MAP));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"});
}

TEST_F(Files, ABlankNameStandsForTheFileNamedByTheExtensionAlone) {
    // The load field starts blank, so Enter alone hands over an empty name and the file sought is
    // ".QB6".
    term.keys({key::ENTER});
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 11, 43), "File: .QB6 not found...press any key to con");

    st.win.PAINT(st.title());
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
        const model::Image before = st.MAP;
        st.SAVED = false;
        type_name("TEST");
        // The same two keys serve both commands, because each asks one question first: SAVED is
        // false for the load, and the entry exists for the save.
        term.keys({'y', key::ENTER});  // load anyway, or overwrite
        run_until_waiting(choice);
        EXPECT_EQ(row(24, 14, 49), "Problem opening file: TEST.QB6...Press any key...");

        st.win.PAINT(st.title());
        type_name("TEST");
        // The blank dismisses the message, after which the command returns. It does not ask for
        // another name, as it does for a missing file.
        term.keys({'y', key::ENTER, ' '});
        run(choice);
        EXPECT_EQ(st.MAP, before);
        EXPECT_FALSE(st.SAVED);
        EXPECT_EQ(row(24, 14, 66), std::string(66, ' '));
        EXPECT_TRUE(std::filesystem::is_directory("TEST.QB6"));
        EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"});
    }
}

// Running out of space half-way must neither destroy the old file nor count as saved.
TEST_F(Files, AFailedWriteKeepsTheOldFileTheImageAndSaved) {
    const Bytes old = bytes_of(vhf_image(false));
    ScratchDir::write("TEST.QB6", old);
    const model::Image before = st.MAP;
    st.SAVED = false;

    rlimit saved_limit{};
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error the command can report.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    // Half of the 128-byte image fits. Only the soft limit is lowered, so it can be raised again
    // afterwards.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    type_name("TEST");
    term.keys({'y', key::ENTER});
    run_until_waiting(SAVE);
    // The message is kept and checked later, since the limit holds for the whole process, the
    // test's own output included.
    const std::string message = row(24, 14, 49);
    st.win.PAINT(st.title());
    type_name("TEST");
    term.keys({'y', key::ENTER, ' '});
    run(SAVE);
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    std::signal(SIGXFSZ, saved_handler);

    EXPECT_EQ(message, "Problem writing file: TEST.QB6...Press any key...");
    EXPECT_EQ(ScratchDir::read("TEST.QB6"), old);
    EXPECT_EQ(st.MAP, before);
    EXPECT_FALSE(st.SAVED);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"TEST.QB6"}) << "no half-written file left";
}

TEST_F(Files, AShortFileIsRefusedAndChangesNothing) {
    Bytes short_file = bytes_of(vhf_image(false));
    // With 100 bytes the band byte is present but the image incomplete, so settings taken over
    // before the length is known would show in st.run.
    short_file.resize(100);
    ScratchDir::write("SHORT.QB6", short_file);
    const model::Image before = st.MAP;
    const model::RunSettings run_before = st.run;
    type_name("SHORT");
    run_until_waiting(LOAD);
    EXPECT_EQ(row(24, 14, 50), "Problem reading file: SHORT.QB6...Press any key...");

    st.SAVED = false;
    st.win.PAINT(st.title());
    type_name("SHORT");
    // SAVED is now false, so the question comes first; the blank then dismisses the message and
    // the command returns.
    term.keys({'y', key::ENTER, ' '});
    run(LOAD);
    EXPECT_EQ(st.MAP, before);
    EXPECT_EQ(st.run, run_before);
    EXPECT_FALSE(st.SAVED);
}

}  // namespace
