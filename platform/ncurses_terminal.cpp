#include "platform/ncurses_terminal.h"

#include <langinfo.h>
#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/exit_guard.h"
#include "platform/input_decoder.h"
#include "platform/terminal_size.h"

// ncurses serves as the terminal description (terminfo) only: the cells go
// out as one write per flush, built here from the cell array. Included in
// this file only, and last: its macros clash with ordinary names.
#include <ncurses.h>
#include <term.h>
#undef cursor_visible
#undef tone

namespace platform {

namespace {

constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view TOO_SMALL = "Enlarge the terminal to 80 x 25 to go on.";

// Runs of changed cells closer than this are sent as one: the cells between
// cost less than a cursor move.
constexpr int MERGE_GAP = 4;

// PC colour number to the terminal's: red and blue, cyan and brown trade places.
constexpr std::array<int, 8> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7};

// Without a UTF-8 locale, line-drawing glyphs come from the terminal's
// alternate character set (double lines drawn single), by their VT100 letters.
struct LineGlyph {
    std::uint8_t code;
    char acs;
};
constexpr std::array<LineGlyph, 62> LINE_GLYPHS = {{
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xB0, 'h'}, {0xB1, 'a'},
    {0xB2, '0'}, {0xDB, '0'}, {0xFE, '0'}, {0x1E, '-'}, {0x18, '-'}, {0x1F, '.'}, {0x19, '.'},
    {0x10, '+'}, {0x1A, '+'}, {0x11, ','}, {0x1B, ','}, {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'},
    {0x07, '~'}, {0xF9, '~'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},
}};

// Plain text for a line-drawing letter where the terminal has no such glyph.
char ascii_of_acs(char acs) {
    switch (acs) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case 'h': case '0': return '#';
    case '-': return '^';
    case '.': return 'v';
    case '+': return '>';
    case ',': return '<';
    case '~': return 'o';
    case 'l': case 'k': case 'm': case 'j': case 't': case 'u': case 'v': case 'w': case 'n': return '+';
    default: return '?';
    }
}

std::int64_t monotonic_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

// Safe inside a signal handler.
void write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

// A string capability without its padding marks ($<5>): nothing modern waits.
std::string capability(const char* name) {
    const char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

std::string with_parameters(const std::string& cap, int a, int b = 0) {
    if (cap.empty()) return {};
    const char* s = tiparm(cap.c_str(), a, b);
    return s ? std::string(s) : std::string();
}

}  // namespace

struct NcursesTerminal::Impl {
    // The terminal's description, read once.
    struct Caps {
        std::string enter_screen, leave_screen, clear, clear_below, cup, reset, fg, bg, bold, blink, reverse, underline;
        std::string acs_on, acs_off, acs_enable, hide_cursor, show_cursor, beep_sound;
        std::string acs_letters;  // pairs: VT100 letter, the terminal's character
        bool scrolls_at_last_cell = false;
        int colours = 0;
    };
    // How one code page 437 byte shows.
    struct Glyph {
        std::string text;           // bytes in the locale's character set
        bool line_drawing = false;  // from the alternate character set
    };

    int in_fd;
    int out_fd;
    ExitGuard guard;  // first: the signals are caught before the terminal changes
    termios saved_modes{};  // as the program found the terminal
    termios raw_modes{};    // the program's own
    Caps caps;
    bool utf8 = false;
    bool has_color = false;
    bool monochrome = false;      // asked for: drawn as on a terminal without colours
    bool bright_colours = false;  // colours 8-15 exist: no bold needed for bright
    bool has_mouse = false;
    bool console_tone = false;
    volatile sig_atomic_t ended = 0;

    std::array<std::string, 256> looks;  // attribute byte -> escape sequence from a reset
    // In colour, the parts of a look: changing colours alone needs no reset.
    std::array<std::string, 256> fg_looks, bg_looks;
    std::array<int, 256> modes{};        // blink and bold: only a reset takes them away
    std::array<bool, 256> hidden{};      // black on black on the monochrome display
    std::array<Glyph, 256> glyphs;
    std::string kept;                    // the normal screen's text after the end; empty: none

    InputDecoder decoder;
    std::int64_t escape_deadline = 0;

    TextBuffer shown;          // what the terminal shows now
    bool shown_valid = false;  // false: everything goes out on the next flush
    bool too_small = false;
    int screen_rows = ROWS;
    int screen_cols = COLS;
    std::string below_screen;  // where to leave the cursor without an alternate screen

    // What the terminal is set to between flushes.
    int pen_attr = -1;   // -1: unknown
    bool pen_acs = false;
    int at_row = -1;     // cursor position; -1: unknown
    int at_col = -1;

    Impl(int in, int out) : in_fd(in), out_fd(out) {
        std::setlocale(LC_ALL, "");
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        read_description();
        set_raw_mode();
        guard.push({.undo = &Impl::leave_screen, .retake = &Impl::enter_screen, .stop = &Impl::leave_for_stop,
                    .context = this});
        enter_screen(this);
        if (has_string_cap("kmous")) {
            has_mouse = true;
            guard.push({.undo = &Impl::mouse_off, .retake = &Impl::mouse_on, .context = this});
            mouse_on(this);
        }
        set_up_looks();
        set_up_glyphs();
        char kb_type = 0;
        console_tone = ::ioctl(out_fd, KDGKBTYPE, &kb_type) == 0;
        resize();
    }

    ~Impl() {
        guard.restore();
        if (cur_term) del_curterm(cur_term);
    }

    static bool has_string_cap(const char* name) { return !capability(name).empty(); }

    void read_description() {
        int err = 0;
        if (!::isatty(in_fd) || !::isatty(out_fd) || setupterm(nullptr, out_fd, &err) != OK)
            throw std::runtime_error("cannot drive this terminal (TERM unknown or no terminal)");
        caps.enter_screen = capability("smcup");
        caps.leave_screen = capability("rmcup");
        caps.clear = capability("clear");
        caps.clear_below = capability("ed");
        caps.cup = capability("cup");
        caps.reset = capability("sgr0");
        caps.fg = capability("setaf");
        caps.bg = capability("setab");
        caps.bold = capability("bold");
        caps.blink = capability("blink");
        caps.reverse = capability("rev");
        caps.underline = capability("smul");
        caps.acs_on = capability("smacs");
        caps.acs_off = capability("rmacs");
        caps.acs_enable = capability("enacs");
        caps.acs_letters = capability("acsc");
        caps.hide_cursor = capability("civis");
        caps.show_cursor = capability("cnorm");
        caps.beep_sound = capability("bel");
        if (caps.beep_sound.empty()) caps.beep_sound.push_back('\a');
        caps.colours = tigetnum("colors");
        // A terminal that wraps at once after the last column scrolls when
        // the bottom-right cell is written.
        caps.scrolls_at_last_cell = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
        if (caps.cup.empty()) throw std::runtime_error("this terminal cannot move its cursor");
    }

    void set_raw_mode() {
        if (::tcgetattr(in_fd, &saved_modes) != 0) throw std::runtime_error("cannot set the terminal's modes");
        raw_modes = saved_modes;
        raw_modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK);
        raw_modes.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
        raw_modes.c_cc[VMIN] = 1;
        raw_modes.c_cc[VTIME] = 0;
        take_modes(this);
        guard.push({.undo = &Impl::restore_modes, .retake = &Impl::take_modes, .context = this});
    }

    void set_up_looks() {
        has_color = !monochrome && caps.colours >= 8 && !caps.fg.empty() && !caps.bg.empty();
        bright_colours = caps.colours >= 16;
        for (int a = 0; a < 256; ++a) {
            std::string& s = looks[static_cast<std::size_t>(a)];
            int fg = a & 7, bg = (a >> 4) & 7;
            bool bright = a & 8, blink = a & 128;
            s = caps.reset;
            if (blink) s += caps.blink;
            if (has_color) {
                const std::size_t i = static_cast<std::size_t>(a);
                if (bright && !bright_colours) s += caps.bold;
                modes[i] = (blink ? 1 : 0) | (bright && !bright_colours ? 2 : 0);
                fg_looks[i] = with_parameters(caps.fg, ANSI_OF_PC[static_cast<std::size_t>(fg)] + (bright && bright_colours ? 8 : 0));
                bg_looks[i] = with_parameters(caps.bg, ANSI_OF_PC[static_cast<std::size_t>(bg)]);
                s += fg_looks[i] + bg_looks[i];
                continue;
            }
            // The monochrome display knows normal, bright, reverse (black on
            // white), underline (foreground blue) and invisible (black on black).
            if (bg == 7 && fg == 0) s += caps.reverse;
            else if (fg == 1) s += caps.underline;
            hidden[static_cast<std::size_t>(a)] = fg == 0 && bg == 0;
            if (bright && !hidden[static_cast<std::size_t>(a)]) s += caps.bold;
        }
    }

    // The terminal's own character for a line-drawing letter, if it has one.
    bool has_acs(char letter) const {
        for (std::size_t i = 0; i + 1 < caps.acs_letters.size(); i += 2)
            if (caps.acs_letters[i] == letter) return !caps.acs_on.empty();
        return false;
    }

    void set_up_glyphs() {
        for (int c = 0; c < 256; ++c) {
            Glyph& g = glyphs[static_cast<std::size_t>(c)];
            char32_t cp = c == 0 ? U' ' : unicode_of(static_cast<std::uint8_t>(c));
            if (cp == 0xA0) cp = U' ';
            if (utf8) {
                append_utf8(g.text, cp);
                continue;
            }
            if (cp < 0x80) {
                g.text = std::string(1, static_cast<char>(cp));
                continue;
            }
            auto line = std::find_if(LINE_GLYPHS.begin(), LINE_GLYPHS.end(),
                                     [c](const LineGlyph& l) { return l.code == c; });
            if (line != LINE_GLYPHS.end()) {
                g.line_drawing = has_acs(line->acs);
                g.text = std::string(1, g.line_drawing ? line->acs : ascii_of_acs(line->acs));
                continue;
            }
            // Other glyphs where the locale's character set has them (Latin-1 letters).
            char mb[MB_LEN_MAX];
            int n = std::wctomb(mb, static_cast<wchar_t>(cp));
            g.text = n > 0 ? std::string(mb, static_cast<std::size_t>(n)) : std::string("?");
        }
    }

    void resize() {
        if (const auto size = terminal_size(out_fd)) {
            // Unpacked, not named: term.h makes a macro of the member "columns".
            const auto [height, width] = *size;
            screen_rows = height;
            screen_cols = width;
        }
        too_small = screen_rows < ROWS || screen_cols < COLS;
        below_screen = line_below(screen_rows - 1);
        shown_valid = false;
        std::string out = caps.reset + caps.clear;
        pen_attr = -1;
        pen_acs = false;
        at_row = at_col = -1;
        if (too_small) {
            out += with_parameters(caps.cup, 0, 0);
            out += TOO_SMALL.substr(0, static_cast<std::size_t>(screen_cols));
        }
        write_all(out_fd, out);
    }

    // The start of the line below row r; below the last row the screen scrolls.
    std::string line_below(int r) const {
        if (r + 1 < screen_rows) return with_parameters(caps.cup, r + 1, 0);
        return with_parameters(caps.cup, screen_rows - 1, 0) + "\r\n";
    }

    void move_to(std::string& out, int r, int c) {
        if (at_row == r && at_col == c) return;
        out += with_parameters(caps.cup, r, c);
        at_row = r;
        at_col = c;
    }

    // From the pen's look to attr: in colour with the same modes only the
    // colours that differ go out, else a reset and the whole look.
    void change_look(std::string& out, int attr) {
        const std::size_t to = static_cast<std::size_t>(attr);
        if (has_color && pen_attr >= 0 && modes[static_cast<std::size_t>(pen_attr)] == modes[to]) {
            const std::size_t from = static_cast<std::size_t>(pen_attr);
            if (fg_looks[from] != fg_looks[to]) out += fg_looks[to];
            if (bg_looks[from] != bg_looks[to]) out += bg_looks[to];
            return;
        }
        out += looks[to];
        pen_acs = false;  // a reset may leave the alternate set too
    }

    void put_cell(std::string& out, int r, int c, const Cell& cell) {
        // Writing the last cell of such a terminal would scroll the whole screen.
        if (caps.scrolls_at_last_cell && r == screen_rows - 1 && c == screen_cols - 1) return;
        move_to(out, r, c);
        if (cell.attr != pen_attr) {
            change_look(out, cell.attr);
            pen_attr = cell.attr;
        }
        const Glyph& g = hidden[cell.attr] ? glyphs[' '] : glyphs[cell.ch];
        if (g.line_drawing != pen_acs) {
            out += g.line_drawing ? caps.acs_on : caps.acs_off;
            pen_acs = g.line_drawing;
        }
        out += g.text;
        // Past the last column the cursor's place depends on the terminal.
        at_col = c + 1 < screen_cols ? c + 1 : -1;
        if (at_col < 0) at_row = -1;
    }

    void flush(const TextBuffer& b) {
        if (ended) return;
        if (ExitGuard::take_redraw()) resize();
        if (too_small) return;
        std::string out;
        for (int r = 0; r < ROWS; ++r) {
            int c = 0;
            while (c < COLS) {
                auto changed = [&](int col) { return !shown_valid || !(b.at(r, col) == shown.at(r, col)); };
                if (!changed(c)) {
                    ++c;
                    continue;
                }
                // A run ends where MERGE_GAP unchanged cells follow.
                int end = c + 1;
                for (int gap = 0; end + gap < COLS && gap < MERGE_GAP;) {
                    if (changed(end + gap)) {
                        end += gap + 1;
                        gap = 0;
                    } else {
                        ++gap;
                    }
                }
                for (; c < end; ++c) put_cell(out, r, c, b.at(r, c));
            }
        }
        bool visibility_changed = !shown_valid || b.cursor_visible != shown.cursor_visible;
        if (b.cursor_visible) move_to(out, std::clamp(b.cursor_row, 0, ROWS - 1), std::clamp(b.cursor_col, 0, COLS - 1));
        if (visibility_changed) out += b.cursor_visible ? caps.show_cursor : caps.hide_cursor;
        shown = b;
        shown_valid = true;
        if (!out.empty()) write_all(out_fd, out);
    }

    void wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events, std::vector<int>& ready) {
        std::vector<pollfd> polled;
        polled.push_back({in_fd, POLLIN, 0});
        for (int fd : fds) polled.push_back({fd, POLLIN, 0});
        int t = std::max(timeout_ms, 0);
        if (decoder.pending()) t = static_cast<int>(std::clamp<std::int64_t>(escape_deadline - monotonic_ms(), 0, t));
        if (::poll(polled.data(), polled.size(), t) < 0) return;  // a signal: the pump comes round again
        if (polled[0].revents) {
            char bytes[4096];
            ssize_t n = ::read(in_fd, bytes, sizeof bytes);
            if (n > 0) {
                decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
                escape_deadline = monotonic_ms() + ESCAPE_DELAY_MS;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal is gone: end as a hang-up does, not spin on a dead descriptor.
                ::raise(SIGHUP);
            }
        } else if (decoder.pending() && monotonic_ms() >= escape_deadline) {
            decoder.expire(events);
        }
        for (std::size_t i = 1; i < polled.size(); ++i)
            if (polled[i].revents) ready.push_back(polled[i].fd);
    }

    void tone(int hz, int ms) {
        if (ended || hz <= 0 || ms <= 0) return;
        if (console_tone) {
            // The console's speaker counts in periods of the 1193180 Hz timer clock.
            unsigned long period = std::min(1193180UL / static_cast<unsigned long>(hz), 0xFFFFUL);
            unsigned long length = std::min(static_cast<unsigned long>(ms), 0xFFFFUL);
            if (::ioctl(out_fd, KDMKTONE, (length << 16) | period) == 0) return;
        }
        write_all(out_fd, caps.beep_sound);
    }

    // Row r in its looks without its trailing default blanks, the pen reset
    // after it; empty for a blank row.
    std::string kept_row(const TextBuffer& b, int r) const {
        int end = COLS;
        auto blank = [](const Cell& c) { return (c.ch == ' ' || c.ch == 0) && c.attr == 7; };
        while (end > 0 && blank(b.at(r, end - 1))) --end;
        if (end == 0) return {};
        std::string text;
        int attr = -1;
        bool acs = false;
        for (int c = 0; c < end; ++c) {
            const Cell& cell = b.at(r, c);
            if (cell.attr != attr) {
                text += looks[cell.attr];
                acs = false;
            }
            attr = cell.attr;
            const Glyph& g = hidden[cell.attr] ? glyphs[' '] : glyphs[cell.ch];
            if (g.line_drawing != acs) text += g.line_drawing ? caps.acs_on : caps.acs_off;
            acs = g.line_drawing;
            text += g.text;
        }
        return text + caps.reset + caps.acs_off;
    }

    // The home position on a cleared screen, or nothing where the terminal
    // cannot clear.
    std::string cleared_screen() const {
        if (!caps.clear.empty()) return caps.clear;
        if (!caps.clear_below.empty()) return with_parameters(caps.cup, 0, 0) + caps.clear_below;
        return {};
    }

    // Built now: leave_screen may run in a signal handler. The rows stand
    // where they stood on the program's screen, so the shell's prompt goes on
    // right below them rather than wherever its cursor was.
    void keep_on_exit(const TextBuffer& b, int last) {
        last = std::clamp(last, 0, ROWS - 1);
        kept = cleared_screen();
        if (kept.empty()) {
            // A terminal that cannot clear: the rows whole, one below the other from
            // where the cursor stands (below the program's screen where that stays).
            if (caps.leave_screen.empty()) kept = below_screen;
            for (int r = 0; r <= last; ++r) kept += kept_row(b, r) + "\r\n";
            return;
        }
        for (int r = 0; r <= last; ++r)
            if (std::string row = kept_row(b, r); !row.empty()) kept += with_parameters(caps.cup, r, 0) + row;
        kept += line_below(last);
    }

    // The guard's steps: the undos run newest first, the retakes after a stop
    // oldest first; each only writes or sets modes.
    static void mouse_on(void* self) { write_all(static_cast<Impl*>(self)->out_fd, MOUSE_ON); }
    static void mouse_off(void* self) { write_all(static_cast<Impl*>(self)->out_fd, MOUSE_OFF); }

    // The alternate screen with its line-drawing set, the cursor hidden; the
    // next flush draws every cell on it.
    static void enter_screen(void* context) {
        auto* self = static_cast<Impl*>(context);
        self->ended = 0;
        write_all(self->out_fd, self->caps.enter_screen);
        write_all(self->out_fd, self->caps.acs_enable);
        write_all(self->out_fd, self->caps.hide_cursor);
    }

    // The normal screen back as at the end, for the shell while the program
    // is stopped, without the rows kept for after the end.
    static void leave_for_stop(void* context) {
        auto* self = static_cast<Impl*>(context);
        const Caps& k = self->caps;
        write_all(self->out_fd, k.reset);
        write_all(self->out_fd, k.acs_off);
        write_all(self->out_fd, k.show_cursor);
        write_all(self->out_fd, k.leave_screen);
        if (k.leave_screen.empty()) write_all(self->out_fd, self->below_screen);
    }

    // Attributes reset, cursor shown, the normal screen back, and there what
    // the program wants to stay visible.
    static void leave_screen(void* context) {
        auto* self = static_cast<Impl*>(context);
        self->ended = 1;
        const Caps& k = self->caps;
        write_all(self->out_fd, k.reset);
        write_all(self->out_fd, k.acs_off);
        write_all(self->out_fd, k.show_cursor);
        write_all(self->out_fd, k.leave_screen);
        if (!self->kept.empty()) {
            write_all(self->out_fd, self->kept);
        } else if (k.leave_screen.empty()) {
            // No alternate screen: the program's screen stays; go below it.
            write_all(self->out_fd, self->below_screen);
        }
    }

    static void restore_modes(void* context) {
        auto* self = static_cast<Impl*>(context);
        ::tcsetattr(self->in_fd, TCSADRAIN, &self->saved_modes);
    }

    // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys of the program, Enter is 13.
    static void take_modes(void* context) {
        auto* self = static_cast<Impl*>(context);
        ::tcsetattr(self->in_fd, TCSANOW, &self->raw_modes);
    }
};

NcursesTerminal::NcursesTerminal(int in_fd, int out_fd) : impl_(std::make_unique<Impl>(in_fd, out_fd)) {}
NcursesTerminal::~NcursesTerminal() = default;

bool NcursesTerminal::color() const { return impl_->has_color; }
void NcursesTerminal::use_monochrome() {
    impl_->monochrome = true;
    impl_->set_up_looks();
    impl_->shown_valid = false;
    impl_->pen_attr = -1;
}
bool NcursesTerminal::mouse() const { return impl_->has_mouse; }
void NcursesTerminal::flush(const TextBuffer& buffer) { impl_->flush(buffer); }
void NcursesTerminal::wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events,
                           std::vector<int>& ready) {
    impl_->wait(timeout_ms, fds, events, ready);
}
void NcursesTerminal::tone(int hz, int ms) { impl_->tone(hz, ms); }
void NcursesTerminal::keep_on_exit(const TextBuffer& buffer, int last_row) {
    impl_->keep_on_exit(buffer, last_row);
}
void NcursesTerminal::restore() { impl_->guard.restore(); }

}  // namespace platform
