/*
 * Draws one box on the screen and reuses it from the cable prompt to the end of a transfer.
 * cable_prompt puts it up and leaves it standing when it returns true; clear_prompt, progress_bar
 * and progress_cell then write inside it, and outcome_box writes the result over the bar and takes
 * the box away. The three steps in the middle set no colour, so they rely on the current one being
 * that of the box. dual_tone_warning borrows the same box but draws and removes it by itself.
 */
#include "screens/radio_boxes.h"

#include <array>
#include <cstdio>
#include <string>

#include "core/protocol.h"
#include "core/session.h"
#include "core/tables.h"
#include "core/transfer.h"
#include "native/mouse.h"
#include "ui/beep.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace screens {

namespace {

using ui::Schemes;

// The transfer box; its removal repaints it and its shadow.
constexpr ui::Rect BOX{8, 30, 14, 61};
constexpr int TITLE_ROW = 9, TITLE_COL = 37;
constexpr int TEXT_COL = 33;

constexpr std::array<std::string_view, 4> CABLE_PROMPT = {
    "Plug the cable into P3",
    "located behind the QBT610",
    "front panel and press any",
    "key to continue...",
};
// The four prompt lines fill rows 10 to 13, just above the bottom frame on row 14. The longest has
// 25 characters and ends in column 57, so clearing up to 58 takes them all.
constexpr int PROMPT_TOP = 10, PROMPT_BOTTOM = 13, PROMPT_RIGHT = 58;

constexpr int BAR_ROW = 11, BAR_COL = 38;
constexpr char LIGHT_SHADE = '\xB0';  // "░", a group still to go
constexpr char FULL_BLOCK = '\xDB';   // "█", a group under way or in
// Columns 34 to 58 are 25 cells, the width of the OUTCOMES texts, so those texts overwrite this
// same area without a clear of their own.
constexpr int BAR_CLEAR_TOP = 11, BAR_CLEAR_BOTTOM = 12, BAR_CLEAR_LEFT = 34, BAR_CLEAR_RIGHT = 58;

constexpr int ANSWER_ROW = 24, ANSWER_COL = 70, ANSWER_RIGHT = 74;

// The boxes that end a transfer, keyed by Outcome. A field column of
// 0: no field, the cursor waits at the end of the key line for any key.
struct OutcomeText {
    Outcome outcome;
    std::string_view help;  // empty: the prompt's topic stays
    std::string_view line11;
    std::string_view line12;
    int field_col;
};
constexpr std::array<OutcomeText, core::OUTCOME_COUNT> OUTCOMES{{
    {Outcome::NOT_RESPONDING, "~!RESPONSE", "QBT-610 not responding   ", "Press any key...         ", 50},
    {Outcome::TIMEOUT, "~TIMEOUT", "   QBT-610 Timeout       ", "   Press any key...      ", 53},
    {Outcome::CHECKSUM_ERROR, "~CHECKSUM", "   Checksum Error.       ", "   Press any key...      ", 53},
    {Outcome::COMPLETE, "", "      Complete.          ", "   Press any key...      ", 0},
}};
// outcome_box uses the Outcome as the index without a search, so a row out of place would show the
// wrong message.
static_assert(core::keyed_in_order(OUTCOMES, &OutcomeText::outcome, core::OUTCOME_COUNT), "OUTCOMES is keyed by Outcome");
// The text starts in column 34 with 3 blanks and 16 characters, so the cursor waits in 34 + 19 =
// 53, right behind the dots.
constexpr int OUTCOME_COL = 34, COMPLETE_CURSOR_COL = 53;

// Five lines from row 9 take the title row as well and end on row 13, the last inside the frame.
constexpr std::array<std::string_view, 5> DUAL_TONE_TEXT = {
    "Dual Tone Decode enabled",
    "and no PL encode programmed",
    "Please program encode tone",
    "or disable Dual Tone Det!",
    "Press any key...",
};

void transfer_box(ui::Ui& ui) {
    ui.windows.BOX(BOX, ui.frames.DOUBLE);
}

// The transfer box's area back to the background, in NORMAL.
void remove_box(ui::Ui& ui) {
    ui.windows.PAINT(ui::PaintArea::under(BOX.with_shadow()));
    ui.color(&Schemes::NORMAL);
}

}  // namespace

bool cable_prompt(ui::Ui& ui, const TransferLook& look) {
    ui.color(look.box);
    transfer_box(ui);
    ui.console.stuff({});  // a key typed before the cable is in must not start the transfer
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.color(look.title);
        ui.screen.say(TITLE_ROW, TITLE_COL, look.title_text);
        ui.color(look.box);
        for (std::size_t i = 0; i < CABLE_PROMPT.size(); ++i)
            ui.screen.say(PROMPT_TOP + static_cast<int>(i), TEXT_COL, CABLE_PROMPT[i]);
    }
    for (;;) {
        const int key = ui.console.wait_key();
        if (key == ui::key::F1) {
            ui::HELP(ui);
            continue;
        }
        // Any key but F1 and Esc goes on, and the box stays up for the transfer.
        if (key != ui::key::ESC) return true;
        remove_box(ui);
        ui.windows.CURSOR();
        return false;
    }
}

void clear_prompt(ui::Ui& ui) {
    const native::PointerHidden hidden(ui.mouse);
    ui.screen.clear(PROMPT_TOP, TEXT_COL, PROMPT_BOTTOM, PROMPT_RIGHT);
}

void progress_bar(ui::Ui& ui) {
    const native::PointerHidden hidden(ui.mouse);
    ui.screen.clear(BAR_CLEAR_TOP, BAR_CLEAR_LEFT, BAR_CLEAR_BOTTOM, BAR_CLEAR_RIGHT);
    ui.screen.say(BAR_ROW, BAR_COL, std::string(core::protocol::GROUP_COUNT, LIGHT_SHADE));
}

void progress_cell(ui::Ui& ui, int group) {
    const native::PointerHidden hidden(ui.mouse);
    // group counts from 0 and is not checked here: group 0 fills column 38, group 3 column 41.
    ui.screen.say(BAR_ROW, BAR_COL + group, std::string(1, FULL_BLOCK));
}

void show_answer(ui::Ui& ui, core::Session& session, const TransferLook& look, std::string_view answer) {
    if (!session.DEBUG) return;
    const native::PointerHidden hidden(ui.mouse);
    ui.color(&Schemes::NORMAL);
    ui.screen.clear(ANSWER_ROW, ANSWER_COL, ANSWER_ROW, ANSWER_RIGHT);
    ui.color(look.box);
    // The byte as a character and its code; nothing at all reads as code 0.
    char code[4];
    // The cast keeps bytes from 128 up positive where char is signed: B0 hex shows as 176. Three
    // digits and the terminator just fill code.
    std::snprintf(code, sizeof code, "%3d", answer.empty() ? 0 : static_cast<unsigned char>(answer[0]));
    // substr of an empty answer is empty, so the code then starts one cell further left and the
    // clear above keeps the last cell blank.
    ui.screen.say(ANSWER_ROW, ANSWER_COL, std::string(answer.substr(0, 1)) + " " + code);
}

void outcome_box(ui::Ui& ui, const TransferLook& look, Outcome outcome) {
    const OutcomeText& box = OUTCOMES[static_cast<std::size_t>(outcome)];
    if (!box.help.empty()) ui.HELPIDX = box.help;
    ui.color(look.box);
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.screen.say(BAR_ROW, OUTCOME_COL, box.line11);
        ui.screen.say(BAR_ROW + 1, OUTCOME_COL, box.line12);
    }
    if (box.field_col != 0) {
        ui::Value blank = " ";
        ui.console.get(BAR_ROW + 1, box.field_col, blank, "ANYKEY");
    } else {
        ui.screen.set_cursor(BAR_ROW + 1, COMPLETE_CURSOR_COL);
        ui.console.wait_key();
    }
    remove_box(ui);
}

void dual_tone_warning(ui::Ui& ui) {
    ui.color(&Schemes::SPECIAL6);
    transfer_box(ui);
    ui::warning_beep(ui);
    {
        const native::PointerHidden hidden(ui.mouse);
        for (std::size_t i = 0; i < DUAL_TONE_TEXT.size(); ++i)
            ui.screen.say(TITLE_ROW + static_cast<int>(i), TEXT_COL, DUAL_TONE_TEXT[i]);
    }
    ui.console.wait_key();
    remove_box(ui);
    ui.windows.CURSOR();
}

}  // namespace screens
