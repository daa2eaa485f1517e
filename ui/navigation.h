// The procedures that connect keys and clicks to the menus and pick lists by
// stuffing key codes: moving between pull-downs, the menu-bar click, and the
// key hook of the pick lists.
#pragma once
#include "native/timer.h"
#include "ui/console.h"

namespace ui {

// One menu-bar title: the columns of row 1 a click must fall in, and the
// letter that chooses it on the bar.
struct BarTitle {
    int left;
    int right;
    int letter;
};
inline constexpr int BAR_ROW = 1;
inline constexpr BarTitle FASTMENU_AREAS[] = {
    {5, 8, 'F'},    // File
    {15, 18, 'D'},  // Data
    {25, 29, 'R'},  // Radio
    {35, 38, 'H'},  // Help
};

// Bound to Left and Right while a pull-down waits: close it, move the bar's
// highlight, open the neighbour.
void LEFT_ARROW(Console& console);
void RIGHT_ARROW(Console& console);
// Bound to the menu-bar click code: reopen on the title under a held left button.
void FASTMENU(Console& console);
// The key hook of every pick list; the list's call details do not matter.
int CHKARROWS(Console& console, native::Timer& timer);
// CHKARROWS as a pick-list hook.
PickHook chkarrows_hook(Console& console, native::Timer& timer);

}  // namespace ui
