#include "native/mouse.h"

namespace native {

namespace {

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

std::uint16_t get16(std::string_view in, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(in[at]) |
                                      static_cast<std::uint8_t>(in[at + 1]) << 8);
}

std::uint8_t byte(std::string_view in, std::size_t at) { return static_cast<std::uint8_t>(in[at]); }

}  // namespace

PointerHidden::PointerHidden(Mouse& mouse) : PointerHidden(mouse.driver()) {}

Mouse::Mouse(platform::Machine& machine) : machine_(machine) {}

Mouse::~Mouse() {
    if (registered_) machine_.mouse.on_press = nullptr;
}

// The driver's reset: pointer hidden, click handler gone. The terminal's
// pointer cannot be moved, so the position stays where the mouse really is.
bool Mouse::reset_driver() {
    if (machine_.mouse.present) {
        machine_.mouse.hide_level = -1;
        machine_.mouse.on_press = nullptr;
    }
    return machine_.mouse.present;
}

bool Mouse::ISMOUSE() {
    if (!present_) present_ = reset_driver();
    return present_;
}

int Mouse::MRESET() {
    present_ = reset_driver();
    registered_ = false;
    return present_ ? 2 : 0;
}

void Mouse::MSETCURS(int, int) {}

void Mouse::MHIDE() {
    if (machine_.mouse.present) machine_.mouse.hide();
}

void Mouse::MUNHIDE() {
    if (machine_.mouse.present) machine_.mouse.show();
}

bool Mouse::MKEYBOARD(bool enable, std::optional<int> override_key) {
    bool was = registered_;
    override_key_ = static_cast<std::uint16_t>(override_key.value_or(0));
    if (machine_.mouse.present) {
        if (enable)
            machine_.mouse.on_press = [this] { on_click(); };
        else
            machine_.mouse.on_press = nullptr;
    }
    registered_ = true;
    return was;
}

bool Mouse::MBUTTON(int mask) const {
    return machine_.mouse.present && mask != 0 && (machine_.mouse.buttons & mask) == mask;
}

int Mouse::MROW() const { return machine_.mouse.present ? machine_.mouse.row : 0; }
int Mouse::MCOL() const { return machine_.mouse.present ? machine_.mouse.col : 0; }

bool Mouse::MINAREA(int button, int top, int left, int bottom, int right) const {
    // Bounds compare unsigned: a negative bound is a very large one.
    auto u = [](int v) { return static_cast<int>(static_cast<std::uint16_t>(v)); };
    return machine_.mouse.present &&
           machine_.mouse.in_area(u(button), u(top), u(left), u(bottom), u(right));
}

bool Mouse::zone_hit(const HotZone& z) const {
    return machine_.mouse.in_area(z.button, z.top, z.left, z.bottom, z.right);
}

// Newest zone first, so a zone set later shadows older ones. When the buttons
// change under the scan, the scan starts again on the new state.
void Mouse::on_click() {
    int reference = machine_.mouse.buttons;
    const HotZone* hit = nullptr;
    for (int i = count_ - 1; i >= 0 && !hit; --i) {
        if (machine_.mouse.buttons != reference) {
            reference = machine_.mouse.buttons;
            i = count_;
            continue;
        }
        if (zone_hit(zones_[static_cast<std::size_t>(i)])) hit = &zones_[static_cast<std::size_t>(i)];
    }
    if (!hit || hit->key == 0) return;
    std::uint16_t code = override_key_ ? override_key_ : hit->key;
    // A 16-bit entry reads back as a signed key code, so F2 (-1) survives the trip.
    machine_.keyboard.push(static_cast<std::int16_t>(code));
}

bool Mouse::MT_SET(int key, int button, int top, int left, int bottom, int right) {
    if (growth_ && count_ == zones_.size()) {
        // Count and capacity are 16-bit: a table at 65535 zones cannot grow.
        if (zones_.size() == 0xFFFF) return false;
        zones_.push_back({});
    }
    if (count_ >= zones_.size()) return false;
    zones_[count_] = {static_cast<std::uint16_t>(key), static_cast<std::uint8_t>(button),
                      static_cast<std::uint8_t>(top),  static_cast<std::uint8_t>(left),
                      static_cast<std::uint8_t>(bottom), static_cast<std::uint8_t>(right)};
    ++count_;
    if (count_ > most_ever_) most_ever_ = count_;
    return true;
}

std::string Mouse::MT_SAVE() const {
    std::string image;
    image.reserve(ZONE_BYTES * (count_ + 1u));
    put16(image, count_);
    put16(image, static_cast<std::uint16_t>(zones_.size()));
    put16(image, most_ever_);
    image.push_back(static_cast<char>(growth_));
    for (std::size_t i = 0; i < count_; ++i) {
        const HotZone& z = zones_[i];
        put16(image, z.key);
        for (std::uint8_t b : {z.button, z.top, z.left, z.bottom, z.right}) image.push_back(static_cast<char>(b));
    }
    return image;
}

bool Mouse::MT_RESTORE(std::string_view image) {
    // An image that does not describe itself consistently is refused; the
    // table is left empty but able to grow, as at start-up.
    if (image.size() < ZONE_BYTES || image.size() != ZONE_BYTES * (get16(image, 0) + 1u) ||
        get16(image, 0) > get16(image, 2)) {
        zones_.clear();
        count_ = 0;
        growth_ = 1;
        return false;
    }
    std::vector<HotZone> zones(get16(image, 2));
    std::uint16_t count = get16(image, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = ZONE_BYTES * (i + 1);
        zones[i] = {get16(image, at), byte(image, at + 2), byte(image, at + 3),
                    byte(image, at + 4), byte(image, at + 5), byte(image, at + 6)};
    }
    most_ever_ = get16(image, 4);
    growth_ = byte(image, 6);
    zones_ = std::move(zones);
    // An image of a table that never held a zone brings no array back.
    count_ = zones_.empty() ? 0 : count;
    return !zones_.empty();
}

}  // namespace native
