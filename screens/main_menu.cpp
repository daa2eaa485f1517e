/*
 * Runs the menu bar and its four pull-downs until the user confirms quitting. The bar's choice,
 * counted from 1, picks a table entry that describes a pull-down; one shared loop shows its items,
 * reads a choice and hands it to the command behind it. A true result means the program is to end
 * and passes from the quit dialog up through the pull-down to the main loop. Choices are kept in
 * the caller's variables, and the arrow keys are bound just while a pull-down is waiting.
 */
#include "screens/main_menu.h"

#include <array>
#include <span>

#include "core/session.h"
#include "screens/data.h"
#include "screens/files.h"
#include "screens/port.h"
#include "screens/questions.h"
#include "screens/radio.h"
#include "screens/title_bar.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/navigation.h"
#include "ui/ui.h"
#include "ui/yes_no.h"
#include "ui/zones.h"

namespace screens {

namespace key = ui::key;
using ui::Rect;
using ui::Schemes;

namespace {

// One pull-down item: its place, prompt and message, and the last column of
// its hot zone (the left button there gives the prompt's first letter).
struct Item {
    int row, col;
    const char* prompt;
    const char* message;
    int zone_right;
};

// The Com item's prompt follows the port in use.
constexpr const char* COM_PROMPT = nullptr;

// An item's position gives its choice number, counted from 1, so the order here must agree with
// FileItem and with the cases in FILE.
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

struct PullDown {
    // Reaches one row and one column beyond the box, to take in its shadow.
    Rect saved;
    Rect box;
    std::span<const Item> items;
    Rect redraw;            // the pointer cell repaired after the choice
    // A member pointer lets the same loop serve all four pull-downs while each keeps a choice of
    // its own.
    int Choices::*choice;   // the pull-down's choice variable
    const char* name;
};

// In the order of BAR, because the bar's choice less 1 is the index here and also the case in
// run_item. Choice 3, Radio, gives index 2.
const std::array<PullDown, 4> PULL_DOWNS{{
    {{2, 3, 9, 16}, {2, 3, 8, 15}, FILE_ITEMS, {3, 5, 7, 13}, &Choices::MCHOICE, "MCHOICE"},
    {{2, 13, 6, 28}, {2, 13, 5, 27}, DATA_ITEMS, {3, 15, 4, 25}, &Choices::DCHOICE, "DCHOICE"},
    {{2, 23, 7, 34}, {2, 23, 6, 33}, RADIO_ITEMS, {3, 25, 5, 31}, &Choices::RCHOICE, "RCHOICE"},
    {{2, 33, 6, 44}, {2, 33, 5, 43}, HELP_ITEMS, {3, 35, 4, 41}, &Choices::HCHOICE, "HCHOICE"},
}};

struct BarItem {
    int col;
    const char* prompt;
    int right;  // last column of its hot zone
};
constexpr std::array<BarItem, 4> BAR{{{5, "File", 8}, {15, "Data", 18}, {25, "Radio", 29}, {35, "Help", 38}}};

enum FileItem { LOAD = 1, SAVE = 2, COM = 3, PRINT = 4, QUIT = 5 };
enum HelpItem { GENERAL = 1, ABOUT = 2 };

void bind_arrows(ui::Ui& ui, core::Session& session) {
    ui.console.bind(key::LEFT, [&ui, &session] { LEFT_ARROW(ui.console); });
    ui.console.bind(key::RIGHT, [&ui, &session] { RIGHT_ARROW(ui.console); });
}

void unbind_arrows(ui::Ui& ui) {
    ui.console.unbind(key::LEFT);
    ui.console.unbind(key::RIGHT);
}

std::string prompt_of(core::Session& session, const Item& item) {
    // Compares pointers, not text: the null marker stands for the item whose prompt changes. Both
    // port names begin with C, so a click on the item gives the same letter whichever port is set.
    if (item.prompt != COM_PROMPT) return item.prompt;
    return session.settings.PC_COM == 1 ? "Com 1" : "Com 2";
}

void change_port(ui::Ui& ui, core::Session& session) {
    // Any value other than 1 becomes 1. The setting changes before the port is opened, so
    // open_port works with the new choice.
    session.settings.PC_COM = session.settings.PC_COM == 1 ? 2 : 1;
    if (core::open_port(session) < 0) report_port_failure(ui, session);
}

void show_help(ui::Ui& ui, const char* topic) {
    ui.HELPIDX = topic;
    HELP(ui);
    // The topic is put back so that it does not stay in force once the help has been shown.
    ui.HELPIDX = "~NONE";
}

// The quit dialog; true when the program is to end. Unsaved data is asked
// about with the quit box still up.
bool quit_dialog(ui::Ui& ui, core::Session& session) {
    ui.windows.CURSOR(1);
    const bool quit = ui::ask_yes_no(ui, question(Question::QUIT), {}, [&ui, &session] {
        // Saved data passes at once; the second question appears only when there is something to
        // lose.
        return session.SAVED || ui::ask_yes_no(ui, question(Question::QUIT_UNSAVED));
    });
    if (quit) return true;
    bind_arrows(ui, session);
    ui.windows.CURSOR();
    return false;
}

// Carries out a pull-down's chosen item; true when the program is to end.
bool run_item(ui::Ui& ui, core::Session& session, std::size_t pull_down, int choice) {
    switch (pull_down) {
    case 0:
        // Com and Quit are caught before FILE is called, since it ignores their numbers.
        if (choice == COM) change_port(ui, session);
        else if (choice == QUIT) return quit_dialog(ui, session);
        else screens::FILE(ui, session, choice);
        return false;
    case 1: screens::DATA(ui, session, choice); return false;
    case 2: screens::RADIO(ui, session, choice); return false;
    default: show_help(ui, choice == GENERAL ? "~GENERAL" : "~ABOUT"); return false;
    }
}

// One pull-down, open until Esc; true when the program is to end.
bool pull_down(ui::Ui& ui, core::Session& session, Choices& choices, std::size_t which) {
    const PullDown& p = PULL_DOWNS[which];
    const ui::Dialog dialog(ui, p.saved, ui::Zones::OWN);
    ui.windows.BOX(p.box, ui.frames.DOUBLE);
    for (;;) {
        ui.HELPIDX = "~NONE";
        ui.windows.CURSOR();
        {
            // A command run from the pull-down leaves zones of its own: they are set anew.
            const native::PointerHidden hidden(ui.mouse);
            ui::standard_zones(ui.mouse, ui::LeftAnywhere::NOTHING);
            // The whole bar row gives MOUSE_BAR while a pull-down is open, and the binding made in
            // enter answers it.
            ui.mouse.MT_SET(key::MOUSE_BAR, 1, ui::BAR_ROW, 0, ui::BAR_ROW, 79);
            for (const Item& item : p.items) {
                // Fetched anew on each pass, so the Com item shows the other port after a change.
                std::string prompt = prompt_of(session, item);
                // The zone gives the prompt's first letter, so the items of one pull-down need
                // different initials.
                ui.mouse.MT_SET(prompt[0], 1, item.row, item.col, item.row, item.zone_right);
                ui.console.prompt(item.row, item.col, prompt, item.message);
            }
        }
        // These cells are exactly those of the five-character Com prompt, which the File pull-down
        // alone has.
        if (which == 0) ui.windows.REDRAW({5, 5, 5, 9});
        int choice = ui.console.menu_to(choices.*p.choice, p.name);
        ui.windows.REDRAW(p.redraw);
        // The command must not run with Left and Right still moving between pull-downs. They are
        // bound again once it returns and the pull-down goes on.
        unbind_arrows(ui);
        if (ui.console.last_key() == key::ESC) return false;
        if (run_item(ui, session, which, choice)) return true;
        bind_arrows(ui, session);
    }
}

void enter(ui::Ui& ui, core::Session& session) {
    ui.windows.PAINT(title_bar(ui, session));
    ui.color(&Schemes::NORMAL);
    ui.screen.clear(ui::BAR_ROW, 0, ui::BAR_ROW, 79);
    ui.HELPIDX = "~NONE";
    // Nothing has been edited yet, so quitting straight away asks no question about unsaved data.
    session.SAVED = true;
    ui.console.bind(key::MOUSE_BAR, [&ui, &session] { FASTMENU(ui.console); });
    ui.CLOCK = true;
    ui.timer.CLOCK(1, 70, ui.COLOR ? 62 : 112, true);
}

}  // namespace

void main_menu(ui::Ui& ui, core::Session& session, Choices& choices) {
    enter(ui, session);
    for (;;) {
        unbind_arrows(ui);  // Left and Right move between pull-downs only
        ui.windows.CURSOR();
        {
            const native::PointerHidden hidden(ui.mouse);
            ui::standard_zones(ui.mouse, ui::LeftAnywhere::NOTHING);
            // A click gives the prompt's first letter; F, D, R and H all differ.
            for (const BarItem& b : BAR) ui.mouse.MT_SET(b.prompt[0], 1, ui::BAR_ROW, b.col, ui::BAR_ROW, b.right);
            for (const BarItem& b : BAR) ui.console.prompt(ui::BAR_ROW, b.col, b.prompt);
            ui.screen.clear(24, 0, 24, 79);
        }
        ui.console.menu_to(choices.CHOICE, "CHOICE");
        ui.windows.REDRAW({1, 5, 1, 79});
        // Bound before the pull-down opens, because its first wait already needs the arrows. After
        // Esc they stay unbound.
        if (ui.console.last_key() != key::ESC) bind_arrows(ui, session);
        // No pull-down was chosen, and 0 less 1 would not be a valid index, so the bar is simply
        // shown again.
        if (choices.CHOICE == 0) continue;
        // Leaving a pull-down with Esc gives false and returns to the bar; a confirmed quit is the
        // one way out of this loop.
        if (pull_down(ui, session, choices, static_cast<std::size_t>(choices.CHOICE - 1))) return;
    }
}

}  // namespace screens
