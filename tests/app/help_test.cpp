/*
 * Runs the help viewer, ui::HELP, on small help files written for the purpose and checks its
 * window, scrolling, mouse zones and clean-up. A topic begins after the line that holds the key in
 * ui.HELPIDX and ends at the next line starting with "~" or at the end of the file. Tests write
 * and open a file, set the key, queue input and call the viewer; with no Esc queued it stops on an
 * exhausted script and its window can be read. The later tests reach it through F1 from a menu,
 * where the highlighted row picks the topic.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "tests/support/scratch_dir.h"
#include "screens/common_editor.h"
#include "screens/title_bar.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using platform::cp437;

// The help viewer on the whole program, with a help file written for the test.
class Help : public apptest::App {
protected:
    void SetUp() override {
        App::SetUp();
        term.idle_limit_ms = 2000;  // a wait on a dry script gives up soon (fake time)
    }
    void TearDown() override {
        if (ui.HELP_HANDL >= 0) ui.files.F_CLOSE(ui.HELP_HANDL);
    }

    // Writes the help file with CR LF line ends and opens it as start-up does.
    void help_file(const std::vector<std::string>& lines, bool last_line_end = true) {
        const std::string path = dir_ + "/QBT610.HLP";
        // Binary mode keeps the stream from translating the CR LF pairs written below.
        std::ofstream out(path, std::ios::binary);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out << lines[i];
            if (i + 1 < lines.size() || last_line_end) out << "\r\n";
        }
        // Closing flushes the stream, so F_OPEN finds the whole text on disk.
        out.close();
        ui.HELP_HANDL = ui.files.F_OPEN(path);
        // A failed assertion leaves this method at once, so HELP is turned on only when the file
        // is open.
        ASSERT_GE(ui.HELP_HANDL, 0);
        ui.HELP = true;
    }

    // A file holding the topic `key` of n numbered lines, between two others.
    void topic_file(const std::string& key, int n) {
        // The neighbours carry text of their own, so a topic that starts too early or runs on too
        // long shows up in the window.
        std::vector<std::string> lines{"~FIRST", "not this one", key};
        for (int i = 1; i <= n; ++i) lines.push_back("Line " + std::to_string(i));
        lines.insert(lines.end(), {"~LAST", "nor this one", "~"});
        help_file(lines);
        ui.HELPIDX = key;
    }

    // Runs the viewer until the script runs dry: its window stays on screen.
    void open_until_dry() { EXPECT_THROW(ui::HELP(ui), platform::ScriptExhausted); }

    // Text row k (from 1) of the window.
    std::string text(int k) { return row(8 + k, 20, 41); }
    static std::string padded(const std::string& s) { return s + std::string(41 - s.size(), ' '); }

    // The row of the scroll bar's thumb, or 0 when column 62 holds none.
    int thumb_row() {
        // Also checks the bar as a whole: beside a single thumb, each of the seven cells must be
        // track. Without a scroll bar the window's edge stands in column 62 and these checks fail.
        int found = 0;
        for (int r = 9; r <= 15; ++r) {
            const std::string cell = row(r, 62, 1);
            if (cell == cp437("▓")) {
                EXPECT_EQ(found, 0) << "two thumbs";
                found = r;
            } else {
                EXPECT_EQ(cell, cp437("░")) << "row " << r;
            }
        }
        return found;
    }

    support::ScratchDir scratch_;
    // Members are initialised in the order they are declared, so scratch_ has to stand before
    // dir_, which reads its path.
    std::string dir_ = scratch_.path().string();
};

// Seven lines just fill the window, so this is the longest topic shown without a scroll bar.
TEST_F(Help, SevenLinesUseTheShortView) {
    topic_file("~SEVEN", 7);
    open_until_dry();
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(text(k), padded("Line " + std::to_string(k))) << k;
    EXPECT_EQ(row(8, 18, 45), cp437("╔═══════════════════════════════════════════╗"));
    EXPECT_EQ(row(16, 18, 45), cp437("╚══════════════════╡ Esc ╞══════════════════╝"));
    EXPECT_EQ(row(12, 62, 1), cp437("║"));  // no scroll bar
    // SPECIAL4 for the text, SPECIAL5 for "Esc".
    EXPECT_EQ(attr(9, 20), 0x5F);
    // The E of "Esc" stands in column 39; the blank before it, in column 38, keeps the text
    // colour.
    EXPECT_EQ(attr(16, 39), 0x5E);
    EXPECT_EQ(attr(16, 38), 0x5F);
    EXPECT_FALSE(pc.screen.cursor_visible);
}

TEST_F(Help, LongTopicsScrollByKey) {
    struct Case {
        int n;
        std::vector<int> keys;
        int first;  // the first line shown
        int thumb;
    };
    const Case cases[] = {
        {8, {}, 1, 9},
        {8, {key::DOWN}, 2, 15},
        {8, {key::DOWN, key::DOWN}, 2, 15},
        {8, {key::UP}, 1, 9},
        {8, {key::PGDN}, 2, 15},
        {20, {key::PGDN}, 7, 11},
        {20, {key::PGDN, key::PGDN}, 13, 14},
        {20, {key::PGDN, key::PGDN, key::PGDN}, 14, 15},
        {20, {key::END}, 14, 15},
        {18, {key::PGDN, key::PGDN}, 12, 15},  // the second page down stops at the last page
        {20, {key::END, key::PGUP}, 8, 12},
        {20, {key::PGDN, key::PGUP}, 1, 9},
        {20, {key::END, key::HOME}, 1, 9},
        {20, {key::END, key::UP}, 13, 14},
        {20, {'x', key::ENTER, key::F1}, 1, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n=" << c.n << " after " << c.keys.size() << " keys, first " << c.first);
        // The case before was broken off with its window open, so the screen is drawn afresh.
        ui.windows.PAINT(screens::title_bar(ui, session));
        topic_file("~LONG", c.n);
        term.keys(c.keys);
        open_until_dry();
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(text(k), padded("Line " + std::to_string(c.first + k - 1)));
        EXPECT_EQ(thumb_row(), c.thumb);
        ui.files.F_CLOSE(ui.HELP_HANDL);
    }
    EXPECT_EQ(row(16, 18, 45), cp437("╚═══════════════╡ ↑  ↓  Esc ╞═══════════════╝"));
    // The highlight covers the up arrow in column 36 and the blank after it; the blank before it,
    // in column 35, has the text colour.
    EXPECT_EQ(attr(16, 36), 0x5E);
    EXPECT_EQ(attr(16, 37), 0x5E);
    EXPECT_EQ(attr(16, 35), 0x5F);
}

TEST_F(Help, HoldingTheDownArrowKeepsScrolling) {
    topic_file("~LONG", 20);
    // The press gives one Down; every 80 ms while the button is held, another.
    term.press(16, 39);
    term.release(16, 39, platform::BUTTON_LEFT, term.monotonic_ms() + 400);
    open_until_dry();
    EXPECT_EQ(text(1), padded("Line 7"));
    // Held on the up arrow at the top, it moves nothing.
    term.press(16, 36);
    term.release(16, 36);
    open_until_dry();
    EXPECT_EQ(text(1), padded("Line 1"));
    EXPECT_EQ(thumb_row(), 9);
    // A click on "Esc" on the edge closes.
    term.click(16, 43);
    // This time the viewer must return by itself; running out of script would throw.
    EXPECT_NO_THROW(ui::HELP(ui));
    EXPECT_TRUE(term.script_done());
}

// The key is matched as a piece of text, not as a whole line, so "~BAND" is already found in
// "~BAND CONFIRM". Where one key begins another, their order in the help file decides which topic
// appears.
TEST_F(Help, TheFirstOccurrenceOfTheKeyAnywhereIsTheTopic) {
    help_file({"~BAND CONFIRM", "Confirm the band", "~BAND", "Choose a band", "~"});
    ui.HELPIDX = "~BAND";
    open_until_dry();
    EXPECT_EQ(text(1), padded("Confirm the band"));
    // The exact "~BAND" line further down ends the topic, leaving the second row blank.
    EXPECT_EQ(text(2), padded(""));
}

TEST_F(Help, CapitalsCount) {
    // The small-letter key stands first, so a search that ignored case would show the wrong text.
    help_file({"~band", "small letters", "~BAND", "capitals", "~"});
    ui.HELPIDX = "~BAND";
    open_until_dry();
    EXPECT_EQ(text(1), padded("capitals"));
}

TEST_F(Help, ALastTopicEndsAtTheEndOfTheFile) {
    for (bool last_line_end : {true, false}) {
        SCOPED_TRACE(last_line_end ? "with a line end" : "without a line end");
        ui.windows.PAINT(screens::title_bar(ui, session));
        // The empty line in the middle belongs to the topic and must not end it, and the last line
        // must be shown even when no line end follows it.
        help_file({"~OTHER", "x", "~END", "first", "", "third"}, last_line_end);
        ui.HELPIDX = "~END";
        open_until_dry();
        EXPECT_EQ(text(1), padded("first"));
        EXPECT_EQ(text(2), padded(""));
        EXPECT_EQ(text(3), padded("third"));
        // A closing line end must not count as a further line of the topic.
        EXPECT_EQ(text(4), padded(""));
        EXPECT_EQ(row(16, 37, 7), cp437("╡ Esc ╞"));  // three lines: the short view
        ui.files.F_CLOSE(ui.HELP_HANDL);
    }
}

TEST_F(Help, ATopicWithNoLinesShowsAnEmptyWindow) {
    // The next key follows at once, so the topic is found but has no lines. The window opens all
    // the same, unlike for a key that is missing from the file.
    help_file({"~EMPTY", "~NEXT", "text", "~"});
    ui.HELPIDX = "~EMPTY";
    open_until_dry();
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(text(k), padded("")) << k;
    EXPECT_EQ(row(16, 37, 7), cp437("╡ Esc ╞"));
}

TEST_F(Help, LongLinesAreCutAtTheWindowEdge) {
    const std::string sixty(60, 'W');
    // One line gives the short view and eight the scrolling one; the cut must be the same in both.
    for (int n : {1, 8}) {
        SCOPED_TRACE(n);
        ui.windows.PAINT(screens::title_bar(ui, session));
        std::vector<std::string> lines{"~WIDE", sixty};
        for (int i = 2; i <= n; ++i) lines.push_back("short");
        lines.push_back("~");
        help_file(lines);
        ui.HELPIDX = "~WIDE";
        open_until_dry();
        EXPECT_EQ(text(1), std::string(41, 'W'));
        // The text takes columns 20 to 60, so column 61 stays blank between it and the edge or
        // scroll bar in column 62.
        EXPECT_EQ(row(9, 61, 1), " ");
        EXPECT_EQ(row(9, 62, 1), cp437(n > 7 ? "▓" : "║"));
        ui.files.F_CLOSE(ui.HELP_HANDL);
    }
}

TEST_F(Help, NothingIsShownWithoutATopic) {
    struct Case {
        const char* what;
        bool help;
        bool open;
        const char* key;
    };
    const Case cases[] = {
        {"help off", false, true, "~QUIT"},
        {"key not in the file", true, true, "~MISSING"},
        {"the open failed", true, false, "~QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        help_file({"~QUIT", "Leave the program", "~"});
        if (!c.open) {
            ui.files.F_CLOSE(ui.HELP_HANDL);
            // A negative handle is what the viewer sees when the help file could not be opened.
            ui.HELP_HANDL = -1;
        }
        ui.HELP = c.help;
        ui.HELPIDX = c.key;
        const platform::TextBuffer before = pc.screen;
        ui::HELP(ui);  // returns at once: the script is empty
        // Nothing may be drawn, not even a window that is removed again at once: a wait for a key
        // would have thrown on the empty script.
        EXPECT_EQ(pc.screen.cells, before.cells);
        if (ui.HELP_HANDL >= 0) ui.files.F_CLOSE(ui.HELP_HANDL);
        // Tells TearDown that there is nothing left to close.
        ui.HELP_HANDL = -1;
    }
}

TEST_F(Help, ClosingPutsEverythingBack) {
    struct Case {
        const char* what;
        int lines;
        bool cursor;
    };
    const Case cases[] = {
        {"short view", 3, false},
        {"scrolling view", 12, false},
        {"short view, cursor shown", 3, true},
        {"scrolling view, cursor shown", 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        topic_file("~T", c.lines);
        ui::bind_help(ui);
        ui.mouse.MT_CLEAR();
        // These zones stand in for those of a screen under the viewer. The viewer sets up its own
        // while it is open and has to put exactly these back.
        ui.mouse.MT_SET(65, platform::BUTTON_LEFT, 3, 4, 5, 6);
        ui.mouse.MT_SET(key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79);
        const auto zones = ui.mouse.zones();
        ui.color(&ui::Schemes::SPECIAL1);
        const native::ColorSet colour = ui.screen.color;
        // CURSOR(1) shows the cursor and CURSOR() hides it; the viewer hides it while open, so
        // both states must survive.
        if (c.cursor) ui.windows.CURSOR(1); else ui.windows.CURSOR();
        ui.screen.set_cursor(3, 4);
        // Row 12, column 30 lies in the middle of the window, so the text is covered and has to be
        // restored.
        ui.screen.say(12, 30, "under the window");
        // Taken after the last change to the screen, so that any difference later comes from the
        // viewer.
        const platform::TextBuffer before = pc.screen;
        const int hide_level = pc.mouse.hide_level;

        // F1 and a click on "[Help]" are read and ignored; Esc closes.
        term.keys({key::DOWN, key::F1});
        term.click(0, 75);
        term.key(key::ESC);
        ui::HELP(ui);
        EXPECT_TRUE(term.script_done());

        EXPECT_EQ(pc.screen.cells, before.cells);
        EXPECT_EQ(pc.screen.cursor_row, 3);
        EXPECT_EQ(pc.screen.cursor_col, 4);
        EXPECT_EQ(pc.screen.cursor_visible, c.cursor);
        EXPECT_EQ(ui.windows.cursor_on, c.cursor);
        EXPECT_EQ(ui.screen.color, colour);
        EXPECT_EQ(ui.mouse.zones(), zones);
        EXPECT_EQ(pc.mouse.hide_level, hide_level);
        EXPECT_TRUE(ui.console.bound(key::F1));
        EXPECT_EQ(ui.HELPIDX, "~T");
        ui.files.F_CLOSE(ui.HELP_HANDL);
    }
}

TEST_F(Help, F1IsUnboundWhileTheViewerIsOpen) {
    topic_file("~T", 3);
    ui::bind_help(ui);
    open_until_dry();
    EXPECT_FALSE(ui.console.bound(key::F1));
    // Only the viewer's own zones are in force.
    const std::vector<native::HotZone> zones = ui.mouse.zones();
    ASSERT_EQ(zones.size(), 3u);
    // The first zone turns a right click anywhere on the 25 by 80 screen into Esc.
    EXPECT_EQ(zones[0], (native::HotZone{key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79}));
    EXPECT_EQ(zones[1], (native::HotZone{key::F1, platform::BUTTON_LEFT, 0, 73, 0, 78}));
    // Columns 39 to 41 are the three letters of "Esc" in the lower edge of the short view.
    EXPECT_EQ(zones[2], (native::HotZone{key::ESC, platform::BUTTON_LEFT, 16, 39, 16, 41}));
}

TEST_F(Help, ARightClickAnywhereCloses) {
    for (int lines : {3, 12}) {
        SCOPED_TRACE(lines);
        topic_file("~T", lines);
        const platform::TextBuffer before = pc.screen;
        // Row 20, column 5 is well outside the window, which spans rows 8 to 16 and columns 18 to
        // 62.
        term.click(20, 5, platform::BUTTON_RIGHT);
        ui::HELP(ui);
        EXPECT_TRUE(term.script_done());
        EXPECT_EQ(pc.screen.cells, before.cells);
        ui.files.F_CLOSE(ui.HELP_HANDL);
    }
}

// The common data editor's menu, as it stands: a line per row from 9 to 20.
class CommonDataHelp : public Help {
protected:
    void SetUp() override {
        Help::SetUp();
        std::vector<std::string> lines;
        for (const char* key : {"~NONE", "~FILE NAME", "~ON-AIR POL", "~PRIORITY SAMPLE", "~DUAL SAMPLE",
                                "~DUAL TONE", "~MOBILE COR"}) {
            lines.push_back(key);
            // Adding 1 to the key skips its "~", as a body line starting with that sign would end
            // the topic. "~DUAL TONE" is followed by "About DUAL TONE".
            lines.push_back(std::string("About ") + (key + 1));
        }
        lines.push_back("~");
        help_file(lines);
        ui::bind_help(ui);
    }
    // The common data editor's topic rule, as the editor keeps it while it runs.
    ui::TopicOfWait topics{ui, screens::common_data_topics(ui, session.settings)};
    // Opens the menu with the bar on `line` and presses F1.
    void press_f1_on(int line, const char* variable) {
        // A viewer broken off by an exhausted script leaves F1 unbound, so it is bound again
        // before each use.
        ui::bind_help(ui);
        for (int r = 9; r <= 20; ++r) ui.console.prompt(r, 26, "Line " + std::to_string(r));
        int choice = line;
        term.key(key::F1);
        // The menu reads F1 and opens the viewer, and the script runs out there; the menu never
        // returns, and the help window stays to be read.
        EXPECT_THROW(ui.console.menu_to(choice, variable), platform::ScriptExhausted);
    }
};

TEST_F(CommonDataHelp, TheHighlightedRowChoosesTheTopic) {
    struct Case {
        int dual;
        int line;  // line 1 stands on row 9
        const char* variable;
        const char* topic;
    };
    const Case cases[] = {
        {0, 4, "COMCHOICE", "~ON-AIR POL"},
        {0, 10, "COMCHOICE", "~PRIORITY SAMPLE"},
        {1, 10, "COMCHOICE", "~DUAL SAMPLE"},
        {1, 4, "COMCHOICE", "~ON-AIR POL"},
        {0, 12, "COMCHOICE", "~DUAL TONE"},
        {0, 4, "DCHOICE", "~NONE"},  // another menu keeps its topic
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.variable << " line " << c.line << " dual " << c.dual);
        session.settings.PC_DUAL = c.dual;
        // Reset for each case, so that the topic found afterwards was chosen in this case or, for
        // the other menu, left alone.
        ui.HELPIDX = "~NONE";
        press_f1_on(c.line, c.variable);
        EXPECT_EQ(ui.HELPIDX, c.topic);
        EXPECT_EQ(text(1), padded(std::string("About ") + (c.topic + 1)));
    }
}

TEST_F(CommonDataHelp, TheTopicStaysAfterTheViewerCloses) {
    for (int r = 9; r <= 20; ++r) ui.console.prompt(r, 26, "Line " + std::to_string(r));
    int choice = 2;
    term.keys({key::F1, key::ESC, key::ESC});
    EXPECT_EQ(ui.console.menu_to(choice, "COMCHOICE"), 0);
    EXPECT_EQ(ui.HELPIDX, "~MOBILE COR");
    EXPECT_TRUE(ui.console.bound(key::F1));
    // Later, in the name field, F1 shows the same topic.
    ui::Value name(std::string("QUORVEX "));
    term.key(key::F1);
    // The field waits under the name "FILE", for which the topic rule leaves HELPIDX as the menu
    // set it.
    EXPECT_THROW(ui.console.get(9, 37, name, "FILE", "@!"), platform::ScriptExhausted);
    EXPECT_EQ(text(1), padded("About MOBILE COR"));
}

TEST_F(Help, TheHelpFileIsLookedForHereFirst) {
    // The current directory belongs to the whole process, so it is kept here and put back at the
    // end for the tests that follow.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // The scratch directory has no help file yet. The one in the data directory is then chosen if
    // it exists, else the bare name is returned.
    EXPECT_EQ(ui::help_file_path(ui.files), std::filesystem::exists(QBT610_DATADIR "/QBT610.HLP")
                                                   ? QBT610_DATADIR "/QBT610.HLP"
                                                   : "QBT610.HLP");
    std::ofstream("QBT610.HLP") << "~NONE\r\n~\r\n";
    // A file in the current directory comes first, even when the data directory has one too.
    EXPECT_EQ(ui::help_file_path(ui.files), "QBT610.HLP");
    std::filesystem::current_path(was);
}

}  // namespace
