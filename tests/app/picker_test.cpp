/*
 * Tests the list of data files that F2, or a click on its box, opens from the name field of the
 * Load dialog. Keys and clicks are scripted first, then Load runs, and the result is read from the
 * screen left at an unanswered wait or from the image that was loaded. Picking a name only fills
 * the field, so loading takes one more Enter. Test files are mostly filled with a number of their
 * own, so one byte of the image tells which file came in. Where timing matters, events are spaced
 * on the fake clock.
 */
#include <algorithm>
#include <filesystem>

#include "fixture.h"
#include "screens/files.h"
#include "screens/title_bar.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using support::Bytes;
using support::ScratchDir;

constexpr int LOAD = 1;  // the File pull-down's item

class Picker : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        // F1 is not bound to the help viewer here; it tells which topic is current.
        ui.console.bind(key::F1, [this] { topics.push_back(ui.HELPIDX); });
    }
    // Data files whose bytes are all their position in the list, from 1.
    void files(std::initializer_list<const char*> names) {
        // Marks follow the order of the arguments, not the sorted order on the screen: B, A, C1
        // get 1, 2, 3 although the list shows A first.
        std::uint8_t mark = 1;
        for (const char* name : names) ScratchDir::write(name, Bytes(128, mark++));
    }
    // Keys half a second apart: the pause after a scroll key must not
    // deliver the keys after it, which the next list's start discards.
    void paced(const std::vector<int>& codes) {
        for (int code : codes) term.key(code, next_at());
    }
    // The time is taken once, so press and release share it and make one click.
    void paced_click(int r, int c) {
        const std::int64_t at = next_at();
        term.press(r, c, platform::BUTTON_LEFT, at);
        term.release(r, c, platform::BUTTON_LEFT, at);
    }
    // Moves on from the later of the last scripted time and the clock. With the clock at 1000
    // three calls give 1500, 2000 and 2500; if a run then takes the clock to 4000, the next gives
    // 4500.
    std::int64_t next_at() { return pace_ = std::max(pace_, term.monotonic_ms()) + 500; }
    // The first byte is enough, since these files repeat one value throughout.
    int loaded() const { return session.MAP(1); }
    void load() { screens::FILE(ui, session, LOAD); }
    // Runs Load until the script is used up; the screen shows the unanswered wait.
    void run_until_waiting() { EXPECT_THROW(screens::FILE(ui, session, LOAD), platform::ScriptExhausted); }
    // The label "File Name: " takes 11 columns from column 35, so the eight characters of the
    // field start at 46.
    std::string name_field() const { return row(11, 46, 8); }
    // Taken from the colour scheme in use, so the test does not depend on a fixed attribute.
    std::uint8_t highlight() const { return ui::parse_color({}, ui.schemes.SPECIAL3).enhanced; }

    ScratchDir dir;
    // Help topics in the order F1 met them.
    std::vector<std::string> topics;
    std::int64_t pace_ = 0;
};

TEST_F(Picker, TheFrameFitsTheNamesAndArrowsComeWithMoreThanSeven) {
    // The top border is on row 12 and names start on row 13, so the bottom is on row 13 + n: 16
    // for three names. It stops at 20, because at most seven names show at once.
    const struct {
        int n;
        int bottom;
    } cases[] = {{1, 14}, {3, 16}, {7, 20}, {8, 20}, {12, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Clears the files of the case before, which would otherwise add to the count.
        for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove(e.path());
        // Numbers from 10 up keep two digits, so sorting by characters gives the same order as
        // counting.
        for (int i = 0; i < c.n; ++i) ScratchDir::write("F" + std::to_string(10 + i) + ".QB6", Bytes(128, 0));
        term.key(key::F2);
        run_until_waiting();
        EXPECT_EQ(row(12, 56, 16), platform::cp437("╔═══ Files ════╗"));
        EXPECT_EQ(row(c.bottom, 56, 16), platform::cp437("╚══════════════╝"));
        for (int r = 0; r < std::min(c.n, 7); ++r)
            EXPECT_EQ(row(13 + r, 58, 12), "F" + std::to_string(10 + r) + ".QB6     ");
        EXPECT_EQ(attr(13, 58), highlight());
        // The arrows replace the right border in column 71 on the first and last name rows, and
        // they bring two zones of their own.
        const bool arrows = c.n > 7;
        EXPECT_EQ(row(13, 71, 1), arrows ? "\x1e" : platform::cp437("║"));
        // A shorter frame ends above row 19, so there is no border to look at.
        if (c.bottom == 20) {
            EXPECT_EQ(row(19, 71, 1), arrows ? "\x1f" : platform::cp437("║"));
        }
        EXPECT_EQ(ui.mouse.zones().size(), arrows ? 6u : 4u);
        EXPECT_EQ(ui.HELPIDX, "~DIRECTORY");
        ui.windows.PAINT(screens::title_bar(ui, session));
    }
}

TEST_F(Picker, NamesAreSortedByCharacterCodesAndOnlyDataFilesAreListed) {
    files({"B.QB6", "A.QB6", "C1.QB6", "a0.qb6", "NOTE.TXT", "X.QB6.BAK"});
    // Has the right ending but is a directory, so it must stay out of the list.
    std::filesystem::create_directory("D.QB6");
    term.key(key::F2);
    run_until_waiting();
    EXPECT_EQ(row(13, 58, 12), "A.QB6       ");
    EXPECT_EQ(row(14, 58, 12), "B.QB6       ");
    EXPECT_EQ(row(15, 58, 12), "C1.QB6      ");
    // Small letters have higher codes than capitals, which puts a0 after C1.
    EXPECT_EQ(row(16, 58, 12), "a0.qb6      ");
    // The border right after the fourth name proves that nothing else is listed.
    EXPECT_EQ(row(17, 56, 16), platform::cp437("╚══════════════╝"));
}

TEST_F(Picker, OnlyNamesTheFieldCanLoadAreListedAndEachOfThemLoads) {
    // Load looks for the field's text and ".QB6", the field holds 8 characters
    // and must pass the name check.
    const struct {
        const char* name;
        bool listed;
    } cases[] = {
        {"LONGNAME1234.QB6", false}, {"ABCDEFGHI.QB6", false}, {"ABCDEFGH.QB6", true},
        {"good.qb6", true},          {"ABC.QB6", true},        {"x-y_9.Qb6", true},
        {"A B.QB6", false},          {"AB .QB6", false},       {"A.B.QB6", false},
        {"PLANT#7.QB6", false},      {"caf\xc3\xa9.qb6", false},
    };
    std::vector<std::pair<std::string, int>> listed;  // name and the mark of its bytes
    int mark = 1;
    for (const auto& c : cases) {
        ScratchDir::write(c.name, Bytes(128, static_cast<std::uint8_t>(mark)));
        if (c.listed) listed.emplace_back(c.name, mark);
        // Counts unlisted files too, so no two files share a mark; the listed ones get 3 to 6.
        ++mark;
    }
    // std::string compares by character code as the list does, so ABC comes before ABCDEFGH
    // because the dot sorts before D.
    std::sort(listed.begin(), listed.end());
    term.key(key::F2);
    run_until_waiting();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        std::string shown = listed[i].first;
        shown.resize(12, ' ');
        EXPECT_EQ(row(13 + static_cast<int>(i), 58, 12), shown);
    }
    EXPECT_EQ(row(13 + static_cast<int>(listed.size()), 56, 16), platform::cp437("╚══════════════╝"));

    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i].first);
        ui.windows.PAINT(screens::title_bar(ui, session));
        // One F2 opens the list, i Downs reach the name, the first Enter picks it and the second
        // loads it. The three calls stay half a second apart because pace_ carries on between
        // them.
        paced({key::F2});
        paced(std::vector<int>(i, key::DOWN));
        paced({key::ENTER, key::ENTER});
        load();
        EXPECT_EQ(loaded(), listed[i].second);
    }
}

TEST_F(Picker, APickedNameFillsTheFieldWhichStaysOpen) {
    files({"B.QB6", "A.QB6", "C1.QB6"});
    term.keys({key::F2, key::ENTER});
    run_until_waiting();
    // The field takes the name without its extension, padded to eight characters.
    EXPECT_EQ(name_field(), "A       ");
    EXPECT_EQ(ui.mouse.zones().size(), 5u) << "the dialog's zones are back";
    EXPECT_EQ(row(13, 36, 17), platform::cp437("│ F2: Directory │")) << "the area under the list is back";
    EXPECT_EQ(ui.HELPIDX, "~LOAD FILE");

    ui.windows.PAINT(screens::title_bar(ui, session));
    paced({key::F2, key::DOWN, key::DOWN, key::ENTER, key::ENTER});
    load();
    EXPECT_EQ(loaded(), 3) << "C1.QB6";
}

TEST_F(Picker, ALowerCaseNameComesInAsCapitalsAndLoads) {
    files({"plant7.qb6"});
    // The second Enter loads from a field in capitals, so Load has to find the small-letter file
    // again.
    term.keys({key::F2, key::ENTER, key::ENTER});
    load();
    EXPECT_EQ(loaded(), 1);
}

TEST_F(Picker, EscInTheListKeepsTheField) {
    files({"A.QB6", "B.QB6"});
    term.text("XY");
    // This Esc belongs to the list and closes nothing but the list.
    term.keys({key::F2, key::ESC});
    run_until_waiting();
    EXPECT_EQ(name_field(), "XY      ");

    ui.windows.PAINT(screens::title_bar(ui, session));
    term.keys({key::F2, key::ESC, key::ESC});
    load();
    EXPECT_EQ(session.MAP, core::DEFAULT_IMAGE(session.run)) << "Esc in the field then ends the command";
}

TEST_F(Picker, F2InTheListOpensNoSecondListAndWorksAgainAfterIt) {
    files({"A.QB6", "B.QB6"});
    // A second list would take the Down and Enter, and the first list the next Enter.
    paced({key::F2, key::F2, key::DOWN, key::ENTER, key::F2, key::ESC, key::ENTER});
    // The second F2 does nothing, Down and Enter pick B, and the list opened later is left by Esc,
    // so the last Enter loads mark 2.
    load();
    EXPECT_EQ(loaded(), 2);
    EXPECT_FALSE(ui.console.bound(key::F2));
}

TEST_F(Picker, AClickPicksTheNameOnTheClickedRow) {
    files({"A.QB6", "B.QB6", "C.QB6", "D.QB6", "E.QB6", "F.QB6", "G.QB6", "H.QB6", "I.QB6"});
    // Eight Downs move from the first name to the ninth. Seven rows then show names 3 to 9, so row
    // 13 picks 3 and row 19 picks 9.
    const struct {
        const char* what;
        std::vector<int> keys;
        int row;
        int picked;
    } cases[] = {
        {"the top of the list", {}, 13, 1},
        {"the third row", {}, 15, 3},
        {"the top row once the list has scrolled", std::vector<int>(8, key::DOWN), 13, 3},
        {"the bottom row once the list has scrolled", std::vector<int>(8, key::DOWN), 19, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        paced_click(13, 40);  // the F2 box
        paced(c.keys);
        paced_click(c.row, 60);
        // The click has already picked the name and closed the list; this Enter loads it from the
        // field.
        paced({key::ENTER});
        load();
        EXPECT_EQ(loaded(), c.picked);
    }
}

TEST_F(Picker, NoFilesFoundKeepsTheFieldAndTheDialogsTopic) {
    ScratchDir::write("OTHER.TXT", Bytes(128, 0));
    term.text("XY");
    term.key(key::F2);
    run_until_waiting();
    EXPECT_EQ(row(13, 58, 14), "No Files Found");
    EXPECT_EQ(row(14, 58, 13), "Press any key");
    EXPECT_EQ(term.tones.back().first, 100);
    EXPECT_EQ(ui.HELPIDX, "~DIRECTORY");

    ui.windows.PAINT(screens::title_bar(ui, session));
    term.text("XY");
    // The space dismisses the message, F1 then records the topic, and the second F2 shows that the
    // field still answers before Esc ends the command.
    term.keys({key::F2, ' ', key::F1, key::F2, ' ', key::ESC});
    load();
    EXPECT_EQ(topics, std::vector<std::string>{"~LOAD FILE"});
    EXPECT_EQ(row(13, 56, 18), std::string(platform::cp437("▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒")));
}

TEST_F(Picker, F1InTheListShowsTheListsTopic) {
    files({"A.QB6"});
    // The first F1 falls inside the list and the second in the field after Esc, so the topic must
    // change back when the list closes.
    term.keys({key::F2, key::F1, key::ESC, key::F1, key::ESC});
    load();
    EXPECT_EQ(topics, (std::vector<std::string>{"~DIRECTORY", "~LOAD FILE"}));
}

}  // namespace
