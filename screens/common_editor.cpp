#include "screens/common_editor.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/dos_name.h"
#include "core/image.h"
#include "core/rules_common.h"
#include "core/session.h"
#include "core/tables.h"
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

// The editions that have a line.
enum class ShownWhen { ALWAYS, DUAL, WQZ };

struct Line {
    Setting setting;
    int row;
    int column;
    std::string_view label;
    std::string_view message;  // UTF-8, shown on row 24 while the bar is on the line
    char letter;               // what a click on the line gives
    int zone_left;
    int zone_right;
    std::string_view help;
    std::string_view help_dual;  // the topic when PC_DUAL is 1, if another
    ShownWhen shown;
};

constexpr std::array<Line, SETTING_COUNT> LINES{{
    {Setting::NAME, 9, 26, "File Name: ",
     "File name stored in QBT-610 E²PROM", 'F', 26, 44, "~FILE NAME", "", ShownWhen::ALWAYS},
    {Setting::MCOR, 10, 26, "COR Polarity (Mobile): ",
     "Determines if Mobile COR is active hi/low", 'C', 26, 52, "~MOBILE COR", "", ShownWhen::ALWAYS},
    {Setting::TRUNK, 11, 26, "Mobile Radio: ",
     "Type of mobile QBT-610 is connected to", 'M', 26, 51, "~MOBILE TYPE", "", ShownWhen::ALWAYS},
    {Setting::ONAIR, 12, 26, "On-Air Polarity: ",
     "Determines if On-Air sens is active hi/low for Trunking/Local PTT Repeat", 'O', 26, 46, "~ON-AIR POL", "", ShownWhen::ALWAYS},
    {Setting::DEMP, 13, 26, "Tx Audio (QBT-610->Mobile): ",
     "Determines if QBT-610 Rx audio is de-emp before sending to mobile Tx", 'T', 26, 58, "~TRANSMIT AUDIO", "", ShownWhen::ALWAYS},
    {Setting::PREMP, 14, 26, "Rx Audio (Mobile->QBT-610): ",
     "Determines if mobile Rx audio is pre-emp before transmitted by QBT-610", 'R', 26, 59, "~RECEIVE AUDIO", "", ShownWhen::ALWAYS},
    {Setting::SYSTEM_TONE, 15, 26, "System Tone Freq: ",
     "Determines lock tone frequency for multi-vehicle applications", 'S', 26, 48, "~SYSTEM LOCK", "", ShownWhen::ALWAYS},
    {Setting::LOCMIC, 16, 26, "Local Mic Repeat: ",
     "Enable/disable local mobile mic repeat over the QBT-610->Handheld link.", 'L', 26, 46, "~LOCAL MIC", "", ShownWhen::ALWAYS},
    {Setting::COURTESY, 17, 26, "Enable Courtesy Blip: ",
     "Enable/disable courtesy blip to HT when unkeyed {Requires firmware V3.0 & >}", 'E', 26, 50, "~COURTESY", "", ShownWhen::ALWAYS},
    {Setting::PRISAMP, 18, 26, "Priority Sampling: ",
     "Enable/Disable priority sampling during base->Handheld repeat", 'P', 26, 47, "~PRIORITY SAMPLE", "~DUAL SAMPLE", ShownWhen::ALWAYS},
    {Setting::INTERVAL, 19, 35, "Interval: ",
     "Set the time between priority samples during QBT-610 repeat {.25≈2.50 Sec}", 'I', 35, 51, "~INTERVAL", "", ShownWhen::ALWAYS},
    {Setting::DUAL_TONE, 20, 26, "Dual Tone Decode: ",
     "Enable/Disable dual CTCSS decode during priority sample {requires PL encode}", 'D', 26, 50, "~DUAL TONE", "", ShownWhen::DUAL},
    {Setting::TIME_OUT, 20, 26, "Base to Port Time Out Timer: ",
     "QBT-610 TimeOut Timer 30-120 Seconds in 5 Second Increments", 'B', 26, 57, "~DUAL TONE", "", ShownWhen::WQZ},
}};

static_assert(keyed_in_order(LINES, &Line::setting, SETTING_COUNT), "each setting has its line, in the settings' order");

constexpr std::size_t INTERVAL_WIDTH = 18;  // "Interval: 0.75 Sec", blanked while hidden

// Whether the editions have the line at all.
bool in_edition(const Line& line, const core::Settings& s) {
    if (line.shown == ShownWhen::DUAL) return s.PC_DUAL == 1;
    if (line.shown == ShownWhen::WQZ) return s.PC_WQZ == 1;
    return true;
}

// With both options the time-out line goes below Dual Tone Decode, still
// inside the window, so both settings can be reached.
int row_of(const Line& line, const core::Settings& s) {
    return line.setting == Setting::TIME_OUT && s.PC_DUAL == 1 ? line.row + 1 : line.row;
}

std::string value_text(const Line& line, const Common& c) {
    const CommonSetting& s = setting(line.setting);
    return setting_text(s, s.editor, c);
}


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
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        ui_.windows.CURSOR();
        ui_.HELPIDX = "~FILE NAME";

        ui_.color(&Schemes::SPECIAL1);
        ui_.windows.BOX(WINDOW, ui_.frames.DOUBLE);
        {
            const native::PointerHidden hidden(ui_.mouse);
            ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
            ui_.screen.say(WINDOW.top, TITLE_COL, " Common Data ");
            if (const auto fw = firmware_text(session_.MAP(B_FIRMWARE))) {
                ui_.screen.say(FIRMWARE_ROW, FIRMWARE_LABEL_COL, "Firmware Version: ");
                ui_.screen.say(FIRMWARE_ROW, FIRMWARE_COL, *fw);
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
                if (!shown(setting(line.setting), common_)) {
                    ui_.screen.say(row, line.column, std::string(INTERVAL_WIDTH, ' '));
                    continue;
                }
                ui_.screen.say(row, line.column, std::string(line.label) + value_text(line, common_));
                present.push_back(&line);
            }
        }

        for (const Line* line : present)
            ui_.console.prompt(row_of(*line, session_.settings), line->column, std::string(line->label) + value_text(*line, common_),
                           platform::cp437(line->message));
        ui_.windows.REDRAW(LINES_AREA);
        const int choice = ui_.console.menu_to(comchoice_, "COMCHOICE");
        ui_.windows.REDRAW(LINES_AREA);
        if (choice == 0) return false;

        session_.SAVED = false;
        act(*present[static_cast<std::size_t>(choice - 1)]);
        return true;
    }

    // The chosen line acts as what it shows, whichever lines are above it.
    void act(const Line& line) {
        std::visit(Overloaded{
                       [&](const Text& t) {
                           ui::Value name(common_.*t.member);
                           entry(line, name, "FILE", "@!K", [](const ui::Value& v) { return core::DOS_NAME(v.text()); });
                           common_.*t.member = name.text();
                       },
                       [&](const Flag& f) { common_.*f.member = !(common_.*f.member); },
                       [&](const Choice& c) { common_.*c.member = next_choice(c, common_.*c.member); },
                       [&](const Number& n) {
                           if (!n.typed) {
                               common_.*n.member = next_step(n, common_.*n.member);
                               return;
                           }
                           ui::Value typed(common_.*n.member);
                           entry(line, typed, "TOT", std::string(static_cast<std::size_t>(n.width), '9'),
                                 [&n](const ui::Value& v) { return v.number() >= n.low && v.number() <= n.high; });
                           common_.*n.member = static_cast<int>(std::lround(typed.number()));
                       },
                   },
                   setting(line.setting).value);
    }

    // The field right after the line's label. The setting takes what the field
    // ends with, Esc included: Esc gives back the value of the field's last
    // start, which a restart by Up or Down has already checked.
    void entry(const Line& line, ui::Value& value, std::string_view name, std::string_view picture,
               const ui::Validation& valid) {
        // The pointer stays hidden while the field is edited.
        const native::PointerHidden hidden(ui_.mouse);
        ui_.windows.CURSOR(1);
        ui_.console.get(row_of(line, session_.settings), line.column + static_cast<int>(line.label.size()), value, name,
                    picture, valid);
        ui_.windows.CURSOR();
    }

    void close() {
        ui_.color(&Schemes::NORMAL);
        // The window, its shadow and the status row.
        ui_.windows.PAINT(ui::PaintArea::under({WINDOW.top, WINDOW.left, STATUS_ROW, WINDOW.right + 1}));
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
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
        if (ui.console.wait_variable() != "COMCHOICE") return;
        if (const std::string_view topic = common_help_topic(settings, ui.console.cursor_row()); !topic.empty())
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
