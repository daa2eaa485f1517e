/*
 * Runs the menu bar as a loop: each pass sets up the mouse zones and prompts, waits for a choice
 * in st.CHOICE and opens the matching pull-down, which then loops on its own items until Esc. Only
 * the quit dialog can answer true; that answer passes up through run_item and pull_down to the
 * main loop, which then shuts the program down. Every level shares the state's mouse zones,
 * arrow-key bindings and HELPIDX, so each one sets them again or restores them once a lower level
 * has used them.
 */
#include "shell/main_menu.h"

#include <array>
#include <span>

#include "link/files.h"
#include "link/radio.h"
#include "model/data.h"
#include "shell/beep.h"
#include "shell/help.h"
#include "shell/keys.h"
#include "shell/navigation.h"
#include "shell/port.h"
#include "shell/state.h"

namespace shell {

namespace {

// Zero-based screen rows and columns, with both corners inside the area: 0, 0, 24, 79 is the whole
// screen.
struct Rect {
    int top, left, bottom, right;
};

// One pull-down item: its place, prompt and message, and the last column of
// its hot zone (the left button there gives the prompt's first letter).
struct Item {
    int row, col;
    const char* prompt;
    const char* message;
    // Where the zone just covers the text it is col plus the prompt's length less one: "Load File"
    // has 9 letters, so 5 + 9 - 1 = 13. Com's zone is wider than its prompt.
    int zone_right;
};

// The Com item's prompt follows the port in use.
constexpr const char* COM_PROMPT = nullptr;

constexpr std::array<Item, 5> FILE_ITEMS{{
    {3, 5, "Load File", "Load a saved file from disk", 13},
    {4, 5, "Save File", "Save current data to disk", 13},
    {5, 5, COM_PROMPT, "Change Com port", 12},
    {6, 5, "Print", "Send current data to printer", 9},
    {7, 5, "Quit", "Quit program and return to DOS {Confirm}", 8},
}};
constexpr std::array<Item, 2> DATA_ITEMS{{
    {3, 15, "Frequencies", "Edit Channel Data", 25},
    {4, 15, "Common Data", "Edit Common Data", 25},
}};
constexpr std::array<Item, 3> RADIO_ITEMS{{
    {3, 25, "Send", "Send Current Data to Radio", 28},
    {4, 25, "Receive", "Load data from Radio", 31},
    {5, 25, "Band", "Select VHF, UHF or 800 MHz operating band", 28},
}};
constexpr std::array<Item, 2> HELP_ITEMS{{
    {3, 35, "General", "", 41},
    {4, 35, "About", "", 39},
}};

// The saved area reaches one row and one column beyond the box, so restoring it also removes the
// frame's shadow.
struct PullDown {
    Rect saved;
    Rect box;
    std::span<const Item> items;
    Rect redraw;            // the pointer cell repaired after the choice
    // A pointer to a member of State, so each pull-down keeps its own last choice while sharing
    // one routine.
    int State::*choice;     // the pull-down's choice variable
    const char* name;
};

// The order must match BAR and the cases of run_item, because the bar's choice less one is the
// index here.
const std::array<PullDown, 4> PULL_DOWNS{{
    {{2, 3, 9, 16}, {2, 3, 8, 15}, FILE_ITEMS, {3, 5, 7, 13}, &State::MCHOICE, "MCHOICE"},
    {{2, 13, 6, 28}, {2, 13, 5, 27}, DATA_ITEMS, {3, 15, 4, 25}, &State::DCHOICE, "DCHOICE"},
    {{2, 23, 7, 34}, {2, 23, 6, 33}, RADIO_ITEMS, {3, 25, 5, 31}, &State::RCHOICE, "RCHOICE"},
    {{2, 33, 6, 44}, {2, 33, 5, 43}, HELP_ITEMS, {3, 35, 4, 41}, &State::HCHOICE, "HCHOICE"},
}};

struct BarItem {
    int col;
    const char* prompt;
    int right;  // last column of its hot zone
};
constexpr std::array<BarItem, 4> BAR{{{5, "File", 8}, {15, "Data", 18}, {25, "Radio", 29}, {35, "Help", 38}}};

// The numbers are positions in FILE_ITEMS counted from 1, so moving an item there means changing
// them here.
enum FileItem { LOAD = 1, SAVE = 2, COM = 3, PRINT = 4, QUIT = 5 };
enum HelpItem { GENERAL = 1, ABOUT = 2 };

// The zones every menu level starts with: the right button anywhere is Esc,
// the left button on the title bar's help label is F1.
void standard_zones(State& st) {
    // Clears whatever zones are set, so callers save the old ones first and add their own
    // afterwards.
    st.mouse.MT_CLEAR();
    st.mouse.MT_SET(key::ESC, 2, 0, 0, 24, 79);
    st.mouse.MT_SET(key::F1, 1, 0, 73, 0, 78);
}

void bind_arrows(State& st) {
    st.con.bind(key::LEFT, [&st] { LEFT_ARROW(st.con); });
    st.con.bind(key::RIGHT, [&st] { RIGHT_ARROW(st.con); });
}

void unbind_arrows(State& st) {
    st.con.unbind(key::LEFT);
    st.con.unbind(key::RIGHT);
}

std::string prompt_of(const State& st, const Item& item) {
    // Compares the pointer, not the text. The null prompt must be caught here, since a std::string
    // cannot be built from it.
    if (item.prompt != COM_PROMPT) return item.prompt;
    return st.settings.PC_COM == 1 ? "Com 1" : "Com 2";
}

// Switches 1 to 2 and any other value to 1. The new number stays in the settings even when opening
// fails, so the notice names the port just tried.
void change_port(State& st) {
    st.settings.PC_COM = st.settings.PC_COM == 1 ? 2 : 1;
    if (open_port(st) < 0) report_port_failure(st);
}

void show_help(State& st, const char* topic) {
    // HELP takes no topic argument; the topic is handed over in HELPIDX and reset afterwards.
    st.HELPIDX = topic;
    HELP(st);
    st.HELPIDX = "~NONE";
}

// The "Y"/"@!" answer of a quit box: false when the user keeps the program.
bool quit_confirmed(State& st) {
    // Preset to Y, so Enter alone agrees to quit. The second question is preset to N, so there
    // Enter alone keeps the program.
    Value yn = "Y";
    st.HELPIDX = "~QUIT";
    st.con.say_get(12, 24, "Quit program and exit to DOS: ", yn, "YN", "Y");
    if (st.con.last_key() == key::ESC || yn.text() == "N") return false;
    if (st.SAVED) return true;

    warning_beep(st);
    st.mouse.MHIDE();
    std::string under = st.win.SAVE(6, 34, 10, 78);
    st.color(&Schemes::SPECIAL6);
    yn = "N";
    st.HELPIDX = "~NOT SAVED";
    st.win.BOX(6, 43, 9, 71, st.frames.DOUBLE);
    st.scr.say(7, 45, "Current Data not saved!!");
    st.mouse.MUNHIDE();
    st.con.say_get(8, 45, "Quit program anyway:", yn, "YN", "@!");
    st.color(&Schemes::NORMAL);
    // Done before the answer is tested, so the first box is whole again whichever way the user
    // decides.
    st.win.RSTSCR(6, 34, 10, 78, under);
    return !(yn.text() == "N" || st.con.last_key() == key::ESC);
}

// The quit dialog; true when the program is to end.
bool quit_dialog(State& st) {
    st.mouse.MHIDE();
    st.win.CURSOR(1);
    std::string under = st.win.SAVE(11, 18, 14, 63);
    std::string zones = st.mouse.MT_SAVE();
    st.mouse.MT_CLEAR();
    // Covers the whole screen, so a left click can stand for Enter.
    st.mouse.MT_SET(key::ENTER, 1, 0, 0, 24, 79);
    st.mouse.MT_SET(key::ESC, 2, 0, 0, 24, 79);
    st.mouse.MT_SET(key::F1, 1, 0, 73, 0, 78);
    st.win.BOX(11, 18, 13, 62, st.frames.DOUBLE);
    st.mouse.MUNHIDE();
    // Nothing is put back on this path, because shutdown clears the screen.
    if (quit_confirmed(st)) return true;

    st.win.RSTSCR(11, 18, 14, 63, under);
    bind_arrows(st);
    st.win.CURSOR();
    st.mouse.MT_CLEAR();
    st.mouse.MT_RESTORE(zones);
    st.HELPIDX = "~NONE";
    return false;
}

void shutdown(State& st) {
    st.mouse.MRESET();
    st.timer.UN_CLOCK();
    st.CLOCK = false;
    // The byte is built from the settings and band flags as they stand now, so changes made during
    // the session are included.
    write_settings_file(st.files, settings_byte(st.settings, st.run.VHF, st.run.EHM));
    // A negative handle means that no help file was opened.
    if (st.HELP_HANDL >= 0) st.files.F_CLOSE(st.HELP_HANDL);
    st.HELP_HANDL = -1;
    st.win.CURSOR(1);
    set_color(st.scr, "");
    st.scr.clear(0, 0, 24, 79);
    st.scr.set_cursor(0, 0);
    st.timer.REST_TIMER();
}

// Carries out a pull-down's chosen item; true when the program is to end.
bool run_item(State& st, std::size_t pull_down, int choice) {
    switch (pull_down) {
    case 0:
        if (choice == COM) change_port(st);
        else if (choice == QUIT) return quit_dialog(st);
        else lnk::FILE(st);
        return false;
    case 1: model::DATA(st); return false;
    case 2: lnk::RADIO(st); return false;
    default: show_help(st, choice == GENERAL ? "~GENERAL" : "~ABOUT"); return false;
    }
}

// One pull-down, open until Esc; true when the program is to end.
bool pull_down(State& st, std::size_t which) {
    const PullDown& p = PULL_DOWNS[which];
    std::string under = st.win.SAVE(p.saved.top, p.saved.left, p.saved.bottom, p.saved.right);
    st.win.BOX(p.box.top, p.box.left, p.box.bottom, p.box.right, st.frames.DOUBLE);
    std::string zones = st.mouse.MT_SAVE();
    // Each pass sets everything up again, because the item just run may have changed the zones,
    // the cursor or the help topic. It also lets the Com prompt follow a changed port.
    for (;;) {
        st.HELPIDX = "~NONE";
        st.win.CURSOR();
        st.mouse.MHIDE();
        standard_zones(st);
        st.mouse.MT_SET(key::MOUSE_BAR, 1, BAR_ROW, 0, BAR_ROW, 79);
        for (const Item& item : p.items) {
            std::string prompt = prompt_of(st, item);
            // The zone sends the prompt's first letter, so first letters must differ within one
            // pull-down.
            st.mouse.MT_SET(prompt[0], 1, item.row, item.col, item.row, item.zone_right);
            st.con.prompt(item.row, item.col, prompt, item.message);
        }
        st.mouse.MUNHIDE();
        if (which == 0) st.win.REDRAW(5, 5, 5, 9);
        int choice = st.con.menu_to(st.*p.choice, p.name);
        st.win.REDRAW(p.redraw.top, p.redraw.left, p.redraw.bottom, p.redraw.right);
        // The arrows are unbound while an item runs and bound again only if the pull-down stays
        // open.
        unbind_arrows(st);
        // The last key decides, not the choice; on Esc the zones and screen saved at opening come
        // back.
        if (st.con.last_key() == key::ESC) {
            st.mouse.MT_CLEAR();
            st.mouse.MT_RESTORE(zones);
            st.win.RSTSCR(p.saved.top, p.saved.left, p.saved.bottom, p.saved.right, under);
            return false;
        }
        if (run_item(st, which, choice)) return true;
        bind_arrows(st);
    }
}

void enter(State& st) {
    st.win.PAINT(st.title());
    st.color(&Schemes::NORMAL);
    st.scr.clear(BAR_ROW, 0, BAR_ROW, 79);
    st.HELPIDX = "~NONE";
    st.SAVED = true;
    st.con.bind(key::MOUSE_BAR, [&st] { FASTMENU(st.con); });
    st.CLOCK = true;
    st.timer.CLOCK(1, 70, st.COLOR ? 62 : 112, true);
}

}  // namespace

void main_menu(State& st) {
    enter(st);
    for (;;) {
        unbind_arrows(st);  // Left and Right move between pull-downs only
        st.win.CURSOR();
        st.mouse.MHIDE();
        standard_zones(st);
        for (const BarItem& b : BAR) st.mouse.MT_SET(b.prompt[0], 1, BAR_ROW, b.col, BAR_ROW, b.right);
        for (const BarItem& b : BAR) st.con.prompt(BAR_ROW, b.col, b.prompt);
        st.scr.clear(24, 0, 24, 79);
        st.mouse.MUNHIDE();
        st.con.menu_to(st.CHOICE, "CHOICE");
        st.win.REDRAW(1, 5, 1, 79);
        if (st.con.last_key() != key::ESC) bind_arrows(st);
        // Zero means that nothing was picked. It must not go further, as 0 - 1 would become a huge
        // index; a choice of 3 gives index 2, the Radio pull-down.
        if (st.CHOICE == 0) continue;
        if (pull_down(st, static_cast<std::size_t>(st.CHOICE - 1))) break;
    }
    shutdown(st);
}

}  // namespace shell
