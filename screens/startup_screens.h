// What start-up shows: the usage box, the settings message, the mouse
// message and the missing help file's notice.
#pragma once

namespace ui {
struct Ui;
}

namespace screens {

// The usage box's frame ends on this row; its shadow lies on the row below,
// the last of the screen that the box takes.
constexpr int USAGE_BOX_BOTTOM = 16;
constexpr int USAGE_LAST_ROW = USAGE_BOX_BOTTOM + 1;

// The box over the cleared screen; the cursor stands below it, at row 18, column 1.
void usage_box(ui::Ui& ui);
// The settings file could not be read: the message, for 2 seconds or until a key.
void settings_missing(ui::Ui& ui);
// The mouse found (its kind as MRESET gives it) or its absence on row 24, for
// 1 second or until a key.
void mouse_message(ui::Ui& ui, bool present, int kind);
void help_missing(ui::Ui& ui);

}  // namespace screens
