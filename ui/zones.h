// Hot zones as data: a key code for a button over a rectangle, and the zones
// every waiting screen starts with.
#pragma once
#include <span>

#include "native/mouse.h"
#include "platform/events.h"
#include "ui/keys.h"
#include "ui/rect.h"

namespace ui {

struct Zone {
    int key;
    int button;  // 0: any state, otherwise exactly these buttons held
    Rect area;
};

inline constexpr Zone ENTER_ANYWHERE{key::ENTER, platform::BUTTON_LEFT, WHOLE_SCREEN};
inline constexpr Zone ESC_ANYWHERE{key::ESC, platform::BUTTON_RIGHT, WHOLE_SCREEN};
inline constexpr Zone HELP_LABEL{key::F1, platform::BUTTON_LEFT, {0, 73, 0, 78}};  // "[Help]" on the title bar

inline void set_zone(native::Mouse& mouse, const Zone& z) {
    mouse.MT_SET(z.key, z.button, z.area.top, z.area.left, z.area.bottom, z.area.right);
}

// In order: a zone set later wins where it overlaps one set before.
inline void set_zones(native::Mouse& mouse, std::span<const Zone> zones) {
    for (const Zone& z : zones) set_zone(mouse, z);
}

// What the left button does away from any zone of the screen's own.
enum class LeftAnywhere { NOTHING, ENTER };

// A screen's first zones, on an empty table: the left button anywhere (when it
// is Enter), the right button anywhere for Esc, the help label for F1. The
// screen's own zones come after these, so that they win.
inline void standard_zones(native::Mouse& mouse, LeftAnywhere left) {
    mouse.MT_CLEAR();
    if (left == LeftAnywhere::ENTER) set_zone(mouse, ENTER_ANYWHERE);
    set_zone(mouse, ESC_ANYWHERE);
    set_zone(mouse, HELP_LABEL);
}

}  // namespace ui
