// The notice box of start-up and the port change: a framed message in the
// notice colour, answered by any key.
#pragma once
#include <string_view>

namespace ui {

struct Ui;

// Draws the box over rows 7-10, columns 23-56 with text on row 8 and
// "Press any key to continue..." below, waits for a key and returns in NORMAL.
// With cursor, the text cursor shows while it waits, just after that prompt.
void notice(Ui& ui, std::string_view text, bool cursor);

}  // namespace ui
