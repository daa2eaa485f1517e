#include "ui/navigation.h"

#include "ui/keys.h"

namespace ui {

namespace {

// The pace of a held scroll arrow, in milliseconds.
constexpr int REPEAT_DELAY = 100;

}  // namespace

void LEFT_ARROW(Console& console) { console.stuff({key::ESC, key::UP, key::ENTER}); }

void RIGHT_ARROW(Console& console) { console.stuff({key::ESC, key::RIGHT, key::ENTER}); }

void FASTMENU(Console& console) {
    for (const BarTitle& title : FASTMENU_AREAS) {
        if (console.mouse.MINAREA(platform::BUTTON_LEFT, BAR_ROW, title.left, BAR_ROW, title.right)) {
            console.stuff({key::ESC, title.letter});
            return;
        }
    }
}

int CHKARROWS(Console& console, native::Timer& timer) {
    const int code = console.last_key();
    if (code == key::LIST_START) console.mouse.MUNHIDE();
    if (code == key::UP || code == key::DOWN) {
        // A click held on a scroll arrow repeats; a key press does not, as
        // no button is held then.
        timer.DELAY(REPEAT_DELAY);
        if (console.mouse.MBUTTON(platform::BUTTON_LEFT)) {
            console.stuff({code});
            return PICK_CONTINUE;
        }
    }
    if (code == key::ENTER || code == key::ESC || code == key::MOUSE_PICK) return PICK_SELECT;
    return PICK_CONTINUE;
}

PickHook chkarrows_hook(Console& console, native::Timer& timer) {
    return [&console, &timer](const PickCall&) { return CHKARROWS(console, timer); };
}

}  // namespace ui
