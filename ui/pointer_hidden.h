// Keeps the mouse pointer hidden while a screen writes, so that it leaves no
// stale cell behind; hide and show nest.
#pragma once
#include "native/mouse.h"

namespace ui {

class PointerHidden {
public:
    explicit PointerHidden(native::Mouse& mouse) : mouse_(mouse) { mouse_.MHIDE(); }
    ~PointerHidden() { mouse_.MUNHIDE(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    native::Mouse& mouse_;
};

}  // namespace ui
