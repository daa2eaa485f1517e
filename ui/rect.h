// Rectangles of screen cells. Boxes, saved areas, hot zones and pick-list
// windows name every bound inclusive; only the background repaint names its
// right bound as the first column it leaves alone, so it has a type of its own.
#pragma once
#include "platform/cells.h"

namespace ui {

struct Rect {
    int top = 0;
    int left = 0;
    int bottom = 0;  // inclusive
    int right = 0;   // inclusive

    // A box and its shadow, which falls one row below and one column to the right.
    constexpr Rect with_shadow() const { return {top, left, bottom + 1, right + 1}; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr Rect WHOLE_SCREEN{0, 0, platform::ROWS - 1, platform::COLS - 1};

// The area PAINT repaints. The documented call names its right bound as the
// first column past the area; that form has its own name, and no bare list of
// four numbers makes one, so neither convention can pass for the other.
class PaintArea {
public:
    // The background under the cells of r, its right column included.
    static constexpr PaintArea under(const Rect& r) { return PaintArea(r); }
    static constexpr PaintArea right_exclusive(int top, int left, int bottom, int right_exclusive) {
        return PaintArea(Rect{top, left, bottom, right_exclusive - 1});
    }
    constexpr const Rect& cells() const { return cells_; }

private:
    explicit constexpr PaintArea(const Rect& cells) : cells_(cells) {}
    Rect cells_;
};

}  // namespace ui
