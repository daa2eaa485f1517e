#include "screens/common_editor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/dos_name.h"
#include "core/image.h"
#include "core/session.h"
#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace {

// The editors work on the image in its own terms.
using namespace core;

using ui::Schemes;

constexpr ui::Rect WINDOW{7, 22, 22, 62};
constexpr int TITLE_COL = 36;
constexpr int STATUS_ROW = 24;
// Where a click picks a line; REDRAW repairs the pointer cell there.
constexpr ui::Rect LINES_AREA{9, 26, 21, 59};

constexpr int FIRMWARE_ROW = 8, FIRMWARE_LABEL_COL = 32, FIRMWARE_COL = 50;

constexpr int RATE_STEP = 25;  // hundredths of a second
constexpr int RATE_LAST = 250;
constexpr int TOT_LOW = 30, TOT_HIGH = 120;

enum class Shown { ALWAYS, PRISAMP, DUAL, WQZ };
enum class Action { NAME, TOGGLE, SYSTEM_TONE, INTERVAL, TIME_OUT };

struct Line {
    int row;
    int column;
    std::string_view label;
    std::string_view message;  // UTF-8, shown on row 24 while the bar is on the line
    char letter;               // what a click on the line gives
    int zone_left;
    int zone_right;
    std::string_view help;
    std::string_view help_dual;  // the topic when PC_DUAL is 1, if another
    Shown shown;
    Action action;
    bool Common::*flag;  // TOGGLE: the setting and its two texts
    std::string_view yes;
    std::string_view no;
};

constexpr std::array<Line, 13> LINES{{
    {9, 26, "File Name: ", "File name stored in QBT-610 E²PROM", 'F', 26, 44, "~FILE NAME", "", Shown::ALWAYS,
     Action::NAME, nullptr, "", ""},
    {10, 26, "COR Polarity (Mobile): ", "Determines if Mobile COR is active hi/low", 'C', 26, 52, "~MOBILE COR", "",
     Shown::ALWAYS, Action::TOGGLE, &Common::MCOR, "High", "Low "},
    {11, 26, "Mobile Radio: ", "Type of mobile QBT-610 is connected to", 'M', 26, 51, "~MOBILE TYPE", "",
     Shown::ALWAYS, Action::TOGGLE, &Common::TRUNK, "Trunking    ", "Conventional"},
    {12, 26, "On-Air Polarity: ", "Determines if On-Air sens is active hi/low for Trunking/Local PTT Repeat", 'O', 26,
     46, "~ON-AIR POL", "", Shown::ALWAYS, Action::TOGGLE, &Common::ONAIR, "High", "Low "},
    {13, 26, "Tx Audio (QBT-610->Mobile): ", "Determines if QBT-610 Rx audio is de-emp before sending to mobile Tx",
     'T', 26, 58, "~TRANSMIT AUDIO", "", Shown::ALWAYS, Action::TOGGLE, &Common::DEMP, "De-emp", "Flat  "},
    {14, 26, "Rx Audio (Mobile->QBT-610): ", "Determines if mobile Rx audio is pre-emp before transmitted by QBT-610",
     'R', 26, 59, "~RECEIVE AUDIO", "", Shown::ALWAYS, Action::TOGGLE, &Common::PREMP, "Pre-emp", "Flat   "},
    {15, 26, "System Tone Freq: ", "Determines lock tone frequency for multi-vehicle applications", 'S', 26, 48,
     "~SYSTEM LOCK", "", Shown::ALWAYS, Action::SYSTEM_TONE, nullptr, "", ""},
    {16, 26, "Local Mic Repeat: ", "Enable/disable local mobile mic repeat over the QBT-610->Handheld link.", 'L', 26,
     46, "~LOCAL MIC", "", Shown::ALWAYS, Action::TOGGLE, &Common::LOCMIC, "Yes", "No "},
    {17, 26, "Enable Courtesy Blip: ",
     "Enable/disable courtesy blip to HT when unkeyed {Requires firmware V3.0 & >}", 'E', 26, 50, "~COURTESY", "",
     Shown::ALWAYS, Action::TOGGLE, &Common::COURTESY, "Yes", "No "},
    {18, 26, "Priority Sampling: ", "Enable/Disable priority sampling during base->Handheld repeat", 'P', 26, 47,
     "~PRIORITY SAMPLE", "~DUAL SAMPLE", Shown::ALWAYS, Action::TOGGLE, &Common::PRISAMP, "Yes", "No "},
    {19, 35, "Interval: ", "Set the time between priority samples during QBT-610 repeat {.25≈2.50 Sec}", 'I', 35,
     51, "~INTERVAL", "", Shown::PRISAMP, Action::INTERVAL, nullptr, "", ""},
    {20, 26, "Dual Tone Decode: ", "Enable/Disable dual CTCSS decode during priority sample {requires PL encode}",
     'D', 26, 50, "~DUAL TONE", "", Shown::DUAL, Action::TOGGLE, &Common::DUAL_TONE, "Enable ", "Disable"},
    {20, 26, "Base to Port Time Out Timer: ", "QBT-610 TimeOut Timer 30-120 Seconds in 5 Second Increments", 'B', 26,
     57, "~DUAL TONE", "", Shown::WQZ, Action::TIME_OUT, nullptr, "", ""},
}};

constexpr std::size_t INTERVAL_WIDTH = 18;  // "Interval: 0.75 Sec", blanked while hidden

// Whether the editions have the line at all.
bool in_edition(const Line& line, const core::Settings& s) {
    if (line.shown == Shown::DUAL) return s.PC_DUAL == 1;
    if (line.shown == Shown::WQZ) return s.PC_WQZ == 1;
    return true;
}

// With both options the time-out line goes below Dual Tone Decode, still
// inside the window, so both settings can be reached.
int row_of(const Line& line, const core::Settings& s) {
    return line.action == Action::TIME_OUT && s.PC_DUAL == 1 ? line.row + 1 : line.row;
}

std::string value_text(const Line& line, const Common& c) {
    switch (line.action) {
    case Action::NAME: return c.FILE;
    case Action::TOGGLE: return std::string(c.*line.flag ? line.yes : line.no);
    case Action::SYSTEM_TONE: return std::string(LOCK[static_cast<std::size_t>(c.TONE - 1)]);
    case Action::INTERVAL: return rate_text(c.RATE) + " Sec";
    case Action::TIME_OUT: {
        char text[16];
        std::snprintf(text, sizeof text, "%3d", c.TOT);
        return text;
    }
    }
    return {};
}

// The next multiple of 0.25 s above the interval, after 2.50 s back to 0.25 s;
// a loaded interval off the grid joins it at the next step.
int next_rate(int rate) {
    const int next = (rate / RATE_STEP + 1) * RATE_STEP;
    return next > RATE_LAST ? RATE_STEP : next;
}

// A nibble of the firmware byte as one character; above 9 it shows as "*".
char nibble(int n) { return n <= 9 ? static_cast<char>('0' + n) : '*'; }

class CommonEditor {
public:
    explicit CommonEditor(ui::Ui& ui, core::Session& session) : ui_(ui), session_(session) {}

    void run() {
        const ui::TopicOfWait topics(ui_, common_data_topics(ui_, session_.settings));
        const ui::Dialog dialog(ui_, std::nullopt, ui::Zones::OWN);  // the window is repainted over
        open();
        while (turn()) {
        }
        close();
    }

private:
    void open() {
        ui_.scr.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        ui_.win.CURSOR();
        ui_.HELPIDX = "~FILE NAME";

        ui_.color(&Schemes::SPECIAL1);
        ui_.win.BOX(WINDOW, ui_.frames.DOUBLE);
        {
            const native::PointerHidden hidden(ui_.mouse);
            ui_.scr.clear(STATUS_ROW, 0, STATUS_ROW, 79);
            ui_.scr.say(WINDOW.top, TITLE_COL, " Common Data ");
            if (const int fw = session_.MAP(B_FIRMWARE); fw != 0) {
                ui_.scr.say(FIRMWARE_ROW, FIRMWARE_LABEL_COL, "Firmware Version: ");
                ui_.scr.say(FIRMWARE_ROW, FIRMWARE_COL, std::string{nibble(fw / 16), '.', nibble(fw % 16)});
            }
        }

        common_ = DECODE_COMMON(session_.MAP);

        ui::standard_zones(ui_.mouse, ui::LeftAnywhere::NOTHING);
        for (const Line& line : LINES) {
            if (!in_edition(line, session_.settings)) continue;
            const int row = row_of(line, session_.settings);
            ui_.mouse.MT_SET(line.letter, platform::BUTTON_LEFT, row, line.zone_left, row, line.zone_right);
        }
    }

    // One choice; false when the menu was left with Esc.
    bool turn() {
        std::vector<const Line*> present;
        ui_.color(&Schemes::SPECIAL1);
        {
            const native::PointerHidden hidden(ui_.mouse);
            for (const Line& line : LINES) {
                if (!in_edition(line, session_.settings)) continue;
                const int row = row_of(line, session_.settings);
                if (line.shown == Shown::PRISAMP && !common_.PRISAMP) {
                    ui_.scr.say(row, line.column, std::string(INTERVAL_WIDTH, ' '));
                    continue;
                }
                ui_.scr.say(row, line.column, std::string(line.label) + value_text(line, common_));
                present.push_back(&line);
            }
        }

        for (const Line* line : present)
            ui_.con.prompt(row_of(*line, session_.settings), line->column, std::string(line->label) + value_text(*line, common_),
                           platform::cp437(line->message));
        ui_.win.REDRAW(LINES_AREA);
        const int choice = ui_.con.menu_to(comchoice_, "COMCHOICE");
        ui_.win.REDRAW(LINES_AREA);
        if (choice == 0) return false;

        session_.SAVED = false;
        act(*present[static_cast<std::size_t>(choice - 1)]);
        return true;
    }

    // The chosen line acts as what it shows, whichever lines are above it.
    void act(const Line& line) {
        switch (line.action) {
        case Action::NAME: {
            ui::Value name(common_.FILE);
            entry(line, name, "FILE", "@!K", [](const ui::Value& v) { return core::DOS_NAME(v.text()); });
            common_.FILE = name.text();
            break;
        }
        case Action::TOGGLE: common_.*line.flag = !(common_.*line.flag); break;
        case Action::SYSTEM_TONE: common_.TONE = common_.TONE % static_cast<int>(LOCK.size()) + 1; break;
        case Action::INTERVAL: common_.RATE = next_rate(common_.RATE); break;
        case Action::TIME_OUT: {
            ui::Value tot(common_.TOT);
            entry(line, tot, "TOT", "999",
                  [](const ui::Value& v) { return v.number() >= TOT_LOW && v.number() <= TOT_HIGH; });
            common_.TOT = static_cast<int>(std::lround(tot.number()));
            break;
        }
        }
    }

    // The field right after the line's label. The setting takes what the field
    // ends with, Esc included: Esc gives back the value of the field's last
    // start, which a restart by Up or Down has already checked.
    void entry(const Line& line, ui::Value& value, std::string_view name, std::string_view picture,
               const ui::Validation& valid) {
        // The pointer stays hidden while the field is edited.
        const native::PointerHidden hidden(ui_.mouse);
        ui_.win.CURSOR(1);
        ui_.con.get(row_of(line, session_.settings), line.column + static_cast<int>(line.label.size()), value, name,
                    picture, valid);
        ui_.win.CURSOR();
    }

    void close() {
        ui_.color(&Schemes::NORMAL);
        // The window, its shadow and the status row.
        ui_.win.PAINT(ui::PaintArea::under({WINDOW.top, WINDOW.left, STATUS_ROW, WINDOW.right + 1}));
        ui_.scr.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        // Only a chosen line makes the data unsaved: what the write-back alone
        // changes is the editor's own tidying of what it showed.
        ENCODE_COMMON(session_.MAP, common_);
    }

    ui::Ui& ui_;
    core::Session& session_;
    Common common_;
    int comchoice_ = 1;  // COMCHOICE: the bar opens on the first line
};

}  // namespace

void edit_common(ui::Ui& ui, core::Session& session) { CommonEditor(ui, session).run(); }

std::function<void()> common_data_topics(ui::Ui& ui, const core::Settings& settings) {
    return [&ui, &settings] {
        if (ui.con.wait_variable() != "COMCHOICE") return;
        if (const std::string_view topic = common_help_topic(settings, ui.con.cursor_row()); !topic.empty())
            ui.HELPIDX = topic;
    };
}

std::string_view common_help_topic(const core::Settings& settings, int row) {
    // Row 20 gives its topic in every edition, whichever line it holds.
    for (const Line& line : LINES) {
        if (row_of(line, settings) != row) continue;
        return settings.PC_DUAL == 1 && !line.help_dual.empty() ? line.help_dual : line.help;
    }
    return {};
}

}  // namespace screens
