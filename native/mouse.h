// Mouse services on the machine's mouse driver, and the hot-zone table whose
// click handler turns a click in a zone into a key code in the keyboard queue.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace native {

// One hot zone as the table stores it: 7 bytes in a saved image.
struct HotZone {
    std::uint16_t key = 0;      // 0: a hit that produces nothing
    std::uint8_t button = 0;    // 0: any state, otherwise exactly these buttons held
    std::uint8_t top = 0;
    std::uint8_t left = 0;
    std::uint8_t bottom = 0;    // inclusive
    std::uint8_t right = 0;     // inclusive
    friend bool operator==(const HotZone&, const HotZone&) = default;
};

class Mouse;

// Keeps the mouse pointer hidden for a scope, so that a write leaves no stale
// cell behind; hide and show nest.
class PointerHidden {
public:
    explicit PointerHidden(platform::MouseDriver& driver) : driver_(driver) { driver_.hide(); }
    explicit PointerHidden(Mouse& mouse);
    ~PointerHidden() { driver_.show(); }
    PointerHidden(const PointerHidden&) = delete;
    PointerHidden& operator=(const PointerHidden&) = delete;

private:
    platform::MouseDriver& driver_;
};

class Mouse {
public:
    explicit Mouse(platform::Machine& machine);
    ~Mouse();  // the driver must never call a handler that is gone
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    static constexpr std::size_t ZONE_BYTES = 7;  // also the size of the image header

    bool ISMOUSE();
    int MRESET();  // 0 without a driver, 2 for the terminal's mouse
    // The terminal draws its own pointer, so the shape masks have nothing to act on.
    void MSETCURS(int screen_mask, int cursor_mask);
    void MHIDE();
    void MUNHIDE();
    // Registers the click handler (enable) or none; true if it was registered before.
    bool MKEYBOARD(bool enable, std::optional<int> override_key = {});
    bool MBUTTON(int mask) const;
    int MROW() const;
    // Kept for the documented interface of this library; the program does not call it.
    int MCOL() const;
    bool MINAREA(int button, int top, int left, int bottom, int right) const;

    bool MT_SET(int key, int button, int top, int left, int bottom, int right);
    void MT_CLEAR() { count_ = 0; }
    std::string MT_SAVE() const;
    bool MT_RESTORE(std::string_view image);

    platform::MouseDriver& driver() { return machine_.mouse; }

    // The table as the click handler sees it, oldest zone first.
    std::vector<HotZone> zones() const { return {zones_.begin(), zones_.begin() + count_}; }
    int capacity() const { return static_cast<int>(zones_.size()); }

private:
    bool reset_driver();
    bool zone_hit(const HotZone& zone) const;
    void on_click();

    platform::Machine& machine_;
    bool present_ = false;
    bool registered_ = false;
    std::uint16_t override_key_ = 0;

    // The table: zones_.size() is the capacity, the first count_ are in use.
    std::vector<HotZone> zones_;
    std::uint16_t count_ = 0;
    std::uint16_t most_ever_ = 0;
    std::uint8_t growth_ = 1;
};

}  // namespace native
