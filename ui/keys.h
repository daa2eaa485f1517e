// Key codes as the program reads them. Cursor and paging keys share their
// codes with control keys (Up and Ctrl-E are both 5), so a pair always acts alike.
#pragma once

namespace ui::key {

constexpr int HOME = 1;        // Ctrl-A
constexpr int CTRL_RIGHT = 2;  // Ctrl-B
constexpr int PGDN = 3;        // Ctrl-C
constexpr int RIGHT = 4;       // Ctrl-D
constexpr int UP = 5;          // Ctrl-E
constexpr int END = 6;         // Ctrl-F
constexpr int DEL = 7;         // Ctrl-G
constexpr int BACKSPACE = 8;   // Ctrl-H
constexpr int TAB = 9;         // Ctrl-I
constexpr int ENTER = 13;
constexpr int PGUP = 18;       // Ctrl-R
constexpr int LEFT = 19;       // Ctrl-S
constexpr int CTRL_T = 20;
constexpr int CTRL_U = 21;
constexpr int INS = 22;        // Ctrl-V
constexpr int CTRL_W = 23;     // also Ctrl-End
constexpr int CTRL_END = 23;
constexpr int DOWN = 24;       // Ctrl-X
constexpr int CTRL_Y = 25;
constexpr int CTRL_LEFT = 26;  // Ctrl-Z
constexpr int ESC = 27;
constexpr int F1 = 28;
constexpr int CTRL_HOME = 29;
constexpr int CTRL_PGDN = 30;
constexpr int CTRL_PGUP = 31;
constexpr int SHIFT_TAB = 271;
constexpr int F2 = -1;         // F2 ... F10 are -1 ... -9
constexpr int F10 = -9;

// Codes that the program makes itself.
constexpr int MOUSE_BAR = 230;   // a click on the menu bar while a pull-down is open
constexpr int MOUSE_PICK = 250;  // a click inside a pick list
constexpr int LIST_START = 251;  // queued before a pick list opens, so its hook runs once

constexpr bool printable(int code) { return code >= 32 && code <= 255; }

}  // namespace ui::key
