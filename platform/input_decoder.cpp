#include "platform/input_decoder.h"

#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/letters.h"

namespace platform {

namespace {

constexpr char ESC = '\x1b';
constexpr int NONE = 0;                 // no code of its own: the key is dropped
constexpr std::size_t MAX_SEQUENCE = 32;  // longer is line noise, not a key: dropped

// A key that sequences name, with its Ctrl form where the program has one.
// Function keys with any modifier have no code (their PC codes are unused).
struct KeyDef {
    int plain;
    int ctrl;
    bool function;
};

// Sequences ending in a letter: ESC [ A, ESC [ 1 ; 5 D, ESC O P ...
struct LetterKey {
    char final;
    KeyDef key;
};
constexpr std::array<LetterKey, 11> LETTER_KEYS = {{
    {'A', {5, NONE, false}},    // Up
    {'B', {24, NONE, false}},   // Down
    {'C', {4, 2, false}},       // Right, Ctrl-Right
    {'D', {19, 26, false}},     // Left, Ctrl-Left
    {'H', {1, 29, false}},      // Home, Ctrl-Home
    {'F', {6, 23, false}},      // End, Ctrl-End
    {'P', {28, NONE, true}},    // F1
    {'Q', {-1, NONE, true}},    // F2
    {'R', {-2, NONE, true}},    // F3
    {'S', {-3, NONE, true}},    // F4
    {'Z', {271, NONE, false}},  // Shift-Tab
}};

// Sequences ending in "~" (rxvt: "^" with Ctrl, "$" with Shift): ESC [ 5 ~ ...
struct NumberKey {
    int number;
    KeyDef key;
};
constexpr std::array<NumberKey, 18> NUMBER_KEYS = {{
    {1, {1, 29, false}},     // Home (Linux console, tmux)
    {2, {22, NONE, false}},  // Ins
    {3, {7, NONE, false}},   // Del
    {4, {6, 23, false}},     // End
    {5, {18, 31, false}},    // PgUp, Ctrl-PgUp
    {6, {3, 30, false}},     // PgDn, Ctrl-PgDn
    {7, {1, 29, false}},     // Home (rxvt)
    {8, {6, 23, false}},     // End (rxvt)
    {11, {28, NONE, true}},  // F1 .. F5 (old xterm, rxvt)
    {12, {-1, NONE, true}},
    {13, {-2, NONE, true}},
    {14, {-3, NONE, true}},
    {15, {-4, NONE, true}},
    {17, {-5, NONE, true}},  // F6 .. F10
    {18, {-6, NONE, true}},
    {19, {-7, NONE, true}},
    {20, {-8, NONE, true}},
    {21, {-9, NONE, true}},
}};

// The Linux console's F1 .. F5: ESC [ [ A .. ESC [ [ E.
constexpr std::array<int, 5> LINUX_F_KEYS = {28, -1, -2, -3, -4};

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8;

DecodeStep event_of(std::size_t used, InputEvent e) { return {DecodeStep::What::Event, used, e}; }
DecodeStep skip(std::size_t used) { return {DecodeStep::What::Skip, used, {}}; }
DecodeStep more() { return {DecodeStep::What::More, 0, {}}; }

DecodeStep key_event(std::size_t used, int code) {
    InputEvent e;
    e.type = InputEvent::Type::Key;
    e.key = code;
    return event_of(used, e);
}

DecodeStep defined_key(std::size_t used, const KeyDef& k, int mods) {
    if (mods & (MOD_ALT | MOD_META)) return skip(used);
    if (k.function && mods != 0) return skip(used);
    int code = (mods & MOD_CTRL) ? k.ctrl : k.plain;
    return code == NONE ? skip(used) : key_event(used, code);
}

std::optional<KeyDef> letter_key(char final) {
    for (const auto& k : LETTER_KEYS)
        if (k.final == final) return k.key;
    return std::nullopt;
}

std::optional<KeyDef> number_key(int number) {
    for (const auto& k : NUMBER_KEYS)
        if (k.number == number) return k.key;
    return std::nullopt;
}

// Parameters of a control sequence: up to three numbers separated by ";".
struct Params {
    std::array<int, 3> n{};
    int count = 0;
    bool ok = true;
};

Params parse_params(std::string_view p) {
    Params out;
    if (p.empty()) return out;
    int value = 0;
    bool digits = false;
    auto close = [&] {
        if (out.count == static_cast<int>(out.n.size())) out.ok = false;
        else out.n[static_cast<std::size_t>(out.count++)] = digits ? value : 0;
        value = 0;
        digits = false;
    };
    for (char c : p) {
        if (c >= '0' && c <= '9') {
            // Past the limit the number stops growing: it names nothing, and must not overflow.
            if (value <= 9999) value = value * 10 + (c - '0');
            if (value > 9999) out.ok = false;
            digits = true;
        } else if (c == ';') {
            close();
        } else {
            out.ok = false;  // private markers and sub-parameters name no key
        }
    }
    close();
    return out;
}

// The modifier bits of parameter i (absent or 1: none).
int modifiers(const Params& p, int i) {
    if (p.count <= i || p.n[static_cast<std::size_t>(i)] <= 1) return 0;
    return p.n[static_cast<std::size_t>(i)] - 1;
}

InputEvent mouse_event(int code, bool release, int col, int row) {
    InputEvent e;
    e.row = row;
    e.col = col;
    // Bits 0-1 button (3: none), 32 motion, 64 wheel; 4, 8, 16 modifiers.
    constexpr std::array<int, 4> BUTTONS = {BUTTON_LEFT, BUTTON_MIDDLE, BUTTON_RIGHT, 0};
    int button = BUTTONS[static_cast<std::size_t>(code & 3)];
    if (code & 32) {
        e.type = InputEvent::Type::MouseMove;
    } else if (release || button == 0) {
        // An X10 release names no button (code 3): it lets go of all of them.
        e.type = InputEvent::Type::MouseRelease;
        e.button = button;
    } else {
        e.type = InputEvent::Type::MousePress;
        e.button = button;
    }
    return e;
}

// ESC [ M b x y: three raw bytes, each offset by 32, cells counted from 1.
DecodeStep decode_x10_mouse(std::string_view s) {
    if (s.size() < 6) return more();
    int code = static_cast<unsigned char>(s[3]) - 32;
    int col = static_cast<unsigned char>(s[4]) - 33;
    int row = static_cast<unsigned char>(s[5]) - 33;
    if (code < 0 || col < 0 || row < 0 || (code & 64)) return skip(6);  // wheel, or off the grid
    return event_of(6, mouse_event(code, false, col, row));
}

// ESC [ < b ; x ; y M (press, motion) or m (release, naming its button).
DecodeStep decode_sgr_mouse(std::string_view s) {
    for (std::size_t i = 3; i < s.size(); ++i) {
        char c = s[i];
        if (c == 'M' || c == 'm') {
            Params p = parse_params(s.substr(3, i - 3));
            std::size_t used = i + 1;
            if (!p.ok || p.count != 3 || p.n[1] < 1 || p.n[2] < 1 || (p.n[0] & 64)) return skip(used);
            if (used > MAX_SEQUENCE) return skip(used);
            InputEvent e = mouse_event(p.n[0], c == 'm', p.n[1] - 1, p.n[2] - 1);
            return event_of(used, e);
        }
        if (!((c >= '0' && c <= '9') || c == ';')) return skip(i);
    }
    return s.size() > MAX_SEQUENCE ? skip(s.size()) : more();
}

// ESC [ or ESC O, parameters, a final byte.
DecodeStep decode_sequence(std::string_view s, bool ss3) {
    for (std::size_t i = 2; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c <= 0x3F) continue;       // parameters and intermediates
        if (c < 0x40 || c > 0x7E) return skip(i);  // broken off: drop what came so far
        std::size_t used = i + 1;
        Params p = parse_params(s.substr(2, i - 2));
        if (!p.ok || used > MAX_SEQUENCE) return skip(used);
        char final = static_cast<char>(c);
        if (ss3) {
            // ESC O M is the keypad's Enter; rxvt sends Ctrl-arrows as ESC O a .. d.
            if (final == 'M' && p.count == 0) return key_event(used, 13);
            if (final >= 'a' && final <= 'd') {
                auto k = letter_key(upper(final));
                return defined_key(used, *k, MOD_CTRL);
            }
            if (final == 'Z') return skip(used);
            auto k = letter_key(final);
            return k ? defined_key(used, *k, modifiers(p, 0)) : skip(used);
        }
        if (final == '~' || final == '^' || final == '$') {
            auto k = p.count >= 1 ? number_key(p.n[0]) : std::nullopt;
            if (!k) return skip(used);
            int mods = modifiers(p, 1);
            if (final == '^') mods |= MOD_CTRL;
            if (final == '$') mods |= MOD_SHIFT;
            return defined_key(used, *k, mods);
        }
        auto k = letter_key(final);
        if (!k || p.count > 2) return skip(used);
        if (final == 'Z') return p.count == 0 ? key_event(used, 271) : skip(used);
        return defined_key(used, *k, modifiers(p, 1));
    }
    return s.size() > MAX_SEQUENCE ? skip(s.size()) : more();
}

DecodeStep decode_escape(std::string_view s) {
    if (s.size() < 2) return more();
    if (s[1] == 'O') return decode_sequence(s, true);
    if (s[1] != '[') return key_event(1, 27);  // Esc, then the next byte on its own
    if (s.size() < 3) return more();
    if (s[2] == 'M') return decode_x10_mouse(s);
    if (s[2] == '<') return decode_sgr_mouse(s);
    if (s[2] == '[') {
        if (s.size() < 4) return more();
        char f = s[3];
        if (f >= 'A' && f <= 'E') return key_event(4, LINUX_F_KEYS[static_cast<std::size_t>(f - 'A')]);
        return skip(4);
    }
    return decode_sequence(s, false);
}

// A typed character in UTF-8 becomes its code page 437 byte.
DecodeStep decode_utf8(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
    if (len == 0 || b > 0xF4) return skip(1);
    char32_t cp = b & (0x7F >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= s.size()) return more();
        auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) return skip(i);
        cp = (cp << 6) | (c & 0x3F);
    }
    // Only the upper half: a typed smiley must not turn into a control key.
    int code = cp437_of(cp);
    return code >= 128 ? key_event(len, code) : skip(len);
}

}  // namespace

DecodeStep decode_one(std::string_view s) {
    auto b = static_cast<unsigned char>(s[0]);
    if (b == 0x1b) return decode_escape(s);
    if (b == 0x7f) return key_event(1, 8);  // Backspace as most terminals send it
    // NUL and Ctrl-\ ] ^ _ are not letters; their codes would read as F1 and Ctrl keys.
    if (b == 0 || (b >= 0x1c && b < 0x20)) return skip(1);
    if (b < 0x80) return key_event(1, b);
    return decode_utf8(s);
}

bool InputDecoder::noise_takes(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    const bool more = noise_ == Noise::SgrMouse ? (c >= '0' && c <= '9') || c == ';' : c >= 0x20 && c <= 0x3F;
    const bool final = noise_ == Noise::SgrMouse ? c == 'M' || c == 'm' : c >= 0x40 && c <= 0x7E;
    if (!more) noise_ = Noise::None;
    return more || final;
}

void InputDecoder::drain(std::vector<InputEvent>& out) {
    std::size_t pos = 0;
    while (pos < held_.size()) {
        if (noise_ != Noise::None) {
            if (noise_takes(held_[pos])) ++pos;
            continue;
        }
        const std::string_view rest = std::string_view(held_).substr(pos);
        DecodeStep step = decode_one(rest);
        if (step.what == DecodeStep::What::More) break;
        if (step.what == DecodeStep::What::Event) out.push_back(step.event);
        pos += step.used;
        // A sequence that ran past the longest one without its final byte is
        // dropped as it came so far; the rest of it must go too, or how the
        // bytes fell into reads would decide what gets typed.
        const auto last = static_cast<unsigned char>(rest[step.used - 1]);
        if (step.what == DecodeStep::What::Skip && step.used > MAX_SEQUENCE && step.used == rest.size() &&
            last >= 0x20 && last <= 0x3F)
            noise_ = rest.substr(0, 3) == "\x1b[<" ? Noise::SgrMouse : Noise::Sequence;
    }
    held_.erase(0, pos);
}

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& out) {
    held_.append(bytes);
    drain(out);
}

void InputDecoder::expire(std::vector<InputEvent>& out) {
    noise_ = Noise::None;  // the line went quiet: what comes next starts afresh
    while (!held_.empty()) {
        // What is held is unfinished: an Esc and what followed it, or part of a character.
        if (held_[0] == ESC) {
            InputEvent e;
            e.key = 27;
            out.push_back(e);
        }
        held_.erase(0, 1);
        drain(out);
    }
}

}  // namespace platform
