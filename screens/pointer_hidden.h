// Keeps the mouse pointer hidden while a screen writes its texts.
#pragma once
#include "native/mouse.h"

namespace screens {

class PointerHidden {
public:
    explicit PointerHidden(native::Mouse& mouse) : mouse_(mouse) { mouse_.MHIDE(); }
    ~PointerHidden() { mouse_.MUNHIDE(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    native::Mouse& mouse_;
};

}  // namespace screens
