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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/exit_guard.h"
#include "platform/input_decoder.h"

// Included here only, and last: its macros clash with ordinary names.
#define NCURSES_WIDECHAR 1
#include <ncurses.h>
#undef clear
#undef erase
#undef move
#undef refresh
#undef timeout

namespace platform {

namespace {

constexpr std::string_view MOUSE_ON = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view MOUSE_OFF = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr std::string_view TOO_SMALL = "Enlarge the terminal to 80 x 25 to go on.";

// PC colour number to the terminal's: red and blue, cyan and brown trade places.
constexpr std::array<short, 8> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7};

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

// Plain text for a line-drawing letter, for text left behind outside ncurses.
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

void write_all(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool has_string_cap(const char* name) {
    const char* s = tigetstr(name);
    return s != nullptr && s != reinterpret_cast<const char*>(-1) && *s != '\0';
}

}  // namespace

struct NcursesTerminal::Impl {
    // How one attribute byte shows.
    struct Look {
        attr_t attrs = A_NORMAL;
        short pair = 0;
        bool hidden = false;  // black on black on the monochrome display
        std::string sgr;      // the same as an escape sequence, for text left behind
    };
    // How one code page 437 byte shows.
    struct Glyph {
        wchar_t wide = L' ';
        bool line_drawing = false;  // from the alternate character set
        char plain = ' ';           // for text left behind without UTF-8
    };

    int in_fd;
    int out_fd;
    ExitGuard guard;  // first: the signals are caught before ncurses starts
    FILE* out_file = nullptr;
    FILE* in_file = nullptr;
    SCREEN* screen = nullptr;
    bool utf8 = false;
    bool has_color = false;
    bool has_mouse = false;
    bool alternate_screen = false;
    bool console_tone = false;
    volatile bool ended = false;

    std::array<Look, 256> looks{};
    std::array<Glyph, 256> glyphs{};

    InputDecoder decoder;
    std::int64_t escape_deadline = 0;

    TextBuffer shown;          // what the terminal shows now
    bool shown_valid = false;  // false: everything goes out on the next flush
    bool too_small = false;
    std::string kept;          // text for the normal screen after the end

    Impl(int in, int out) : in_fd(in), out_fd(out) {
        std::setlocale(LC_ALL, "");
        utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        open_screen();
        set_raw_mode();
        set_up_colours();
        set_up_glyphs();
        if (has_string_cap("kmous")) {
            write_all(out_fd, MOUSE_ON);
            has_mouse = true;
            guard.push(&Impl::mouse_off, this);
        }
        char kb_type = 0;
        console_tone = ::ioctl(out_fd, KDGKBTYPE, &kb_type) == 0;
        check_size();
    }

    ~Impl() {
        guard.restore();
        if (screen) delscreen(screen);
        if (out_file) std::fclose(out_file);
        if (in_file) std::fclose(in_file);
    }

    void open_screen() {
        int out_copy = ::dup(out_fd);
        int in_copy = ::dup(in_fd);
        out_file = out_copy >= 0 ? ::fdopen(out_copy, "w") : nullptr;
        in_file = in_copy >= 0 ? ::fdopen(in_copy, "r") : nullptr;
        if (out_file && in_file && ::isatty(out_fd) && ::isatty(in_fd))
            screen = newterm(nullptr, out_file, in_file);
        if (!screen) {
            if (out_file) std::fclose(out_file);
            else if (out_copy >= 0) ::close(out_copy);
            if (in_file) std::fclose(in_file);
            else if (in_copy >= 0) ::close(in_copy);
            out_file = in_file = nullptr;
            throw std::runtime_error("cannot drive this terminal (TERM unknown or no terminal)");
        }
        guard.push(&Impl::end_screen, this);
        alternate_screen = has_string_cap("smcup");
        typeahead(-1);  // ncurses never reads the input; the decoder does
        leaveok(stdscr, TRUE);
        scrollok(stdscr, FALSE);
    }

    // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z are keys of the program, Enter is 13.
    void set_raw_mode() {
        raw();
        noecho();
        nonl();
        termios t{};
        if (::tcgetattr(in_fd, &t) == 0) {
            t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP | BRKINT | PARMRK);
            t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | IEXTEN);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            ::tcsetattr(in_fd, TCSANOW, &t);
            def_prog_mode();
        }
    }

    void set_up_colours() {
        has_color = has_colors() && start_color() != ERR && COLOR_PAIRS >= 64;
        if (!has_color) {
            for (int a = 0; a < 256; ++a) looks[static_cast<std::size_t>(a)] = monochrome_look(a);
            return;
        }
        // Bright foregrounds as colours 8-15 where the terminal has them and the pairs to go with them.
        const int fgs = (COLORS >= 16 && COLOR_PAIRS > 16 * 8) ? 16 : 8;
        // With exactly 64 pairs (xterm, the Linux console) pair 0 must serve as grey on black.
        const bool use_pair_0 = COLOR_PAIRS <= fgs * 8;
        if (use_pair_0) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        auto pair_of = [&](int fg, int bg) {
            int index = bg * fgs + fg;
            if (!use_pair_0) return index + 1;
            return index == 7 ? 0 : index == 0 ? 7 : index;
        };
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < fgs; ++fg) {
                int pair = pair_of(fg, bg);
                if (pair != 0)
                    init_pair(static_cast<short>(pair), static_cast<short>(ANSI_OF_PC[fg & 7] + (fg & 8)),
                              ANSI_OF_PC[static_cast<std::size_t>(bg)]);
            }
        for (int a = 0; a < 256; ++a) {
            int fg = a & 15, bg = (a >> 4) & 7;
            bool bright = fg & 8, blink = a & 128;
            Look& look = looks[static_cast<std::size_t>(a)];
            int shown_fg = fgs == 16 ? fg : fg & 7;
            look.pair = static_cast<short>(pair_of(shown_fg, bg));
            look.attrs = (bright && fgs == 8 ? A_BOLD : A_NORMAL) | (blink ? A_BLINK : A_NORMAL);
            int ansi_fg = ANSI_OF_PC[static_cast<std::size_t>(fg & 7)];
            look.sgr = "\x1b[0;";
            if (bright) look.sgr += fgs == 16 ? std::to_string(90 + ansi_fg) : "1;" + std::to_string(30 + ansi_fg);
            else look.sgr += std::to_string(30 + ansi_fg);
            look.sgr += ";" + std::to_string(40 + ANSI_OF_PC[static_cast<std::size_t>(bg)]);
            if (blink) look.sgr += ";5";
            look.sgr += "m";
        }
    }

    // The monochrome display knows normal, bright, reverse (black on white),
    // underline (foreground blue) and invisible (black on black), each may blink.
    static Look monochrome_look(int a) {
        int fg = a & 7, bg = (a >> 4) & 7;
        bool bright = a & 8, blink = a & 128;
        Look look;
        look.sgr = "\x1b[0";
        if (bg == 7 && fg == 0) {
            look.attrs |= A_REVERSE;
            look.sgr += ";7";
        } else if (fg == 0 && bg == 0) {
            look.hidden = true;
        } else if (fg == 1) {
            look.attrs |= A_UNDERLINE;
            look.sgr += ";4";
        }
        if (bright && !look.hidden) {
            look.attrs |= A_BOLD;
            look.sgr += ";1";
        }
        if (blink) {
            look.attrs |= A_BLINK;
            look.sgr += ";5";
        }
        look.sgr += "m";
        return look;
    }

    void set_up_glyphs() {
        for (int c = 0; c < 256; ++c) {
            Glyph& g = glyphs[static_cast<std::size_t>(c)];
            char32_t cp = unicode_of(static_cast<std::uint8_t>(c));
            if (utf8) {
                g.wide = static_cast<wchar_t>(cp);
                continue;
            }
            if (cp >= 32 && cp < 127) {
                g.wide = static_cast<wchar_t>(cp);
                g.plain = static_cast<char>(cp);
                continue;
            }
            auto line = std::find_if(LINE_GLYPHS.begin(), LINE_GLYPHS.end(),
                                     [c](const LineGlyph& l) { return l.code == c; });
            if (line != LINE_GLYPHS.end()) {
                g.plain = ascii_of_acs(line->acs);
                chtype acs = NCURSES_ACS(line->acs);
                g.line_drawing = (acs & A_ALTCHARSET) != 0;
                g.wide = static_cast<wchar_t>(g.line_drawing ? line->acs : static_cast<char>(acs & A_CHARTEXT));
                continue;
            }
            // Other glyphs where the locale's character set has them (Latin-1 letters).
            char mb[MB_LEN_MAX];
            bool representable = cp == 0xA0 || std::wctomb(mb, static_cast<wchar_t>(cp)) > 0;
            g.wide = representable ? static_cast<wchar_t>(cp) : L'?';
            g.plain = cp == 0xA0 ? ' ' : '?';
        }
    }

    void make_cell(const Cell& cell, cchar_t& out) const {
        const Look& look = looks[cell.attr];
        const Glyph& g = glyphs[cell.ch];
        wchar_t text[2] = {look.hidden ? L' ' : g.wide, L'\0'};
        attr_t attrs = look.attrs | (g.line_drawing && !look.hidden ? A_ALTCHARSET : A_NORMAL);
        setcchar(&out, text, attrs, look.pair, nullptr);
    }

    void check_size() {
        too_small = getmaxy(stdscr) < ROWS || getmaxx(stdscr) < COLS;
        shown_valid = false;
        clearok(curscr, TRUE);
        werase(stdscr);
        if (too_small) {
            mvwaddnstr(stdscr, 0, 0, TOO_SMALL.data(), std::min<int>(static_cast<int>(TOO_SMALL.size()), getmaxx(stdscr)));
            wnoutrefresh(stdscr);
            doupdate();
        }
    }

    void resize() {
        winsize ws{};
        if (::ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
            resize_term(ws.ws_row, ws.ws_col);
        check_size();
    }

    void flush(const TextBuffer& b) {
        if (ended) return;
        if (ExitGuard::take_resize()) resize();
        if (too_small) return;
        bool changed = false;
        std::array<cchar_t, COLS> run{};
        for (int r = 0; r < ROWS; ++r) {
            for (int c = 0; c < COLS;) {
                auto same = [&](int col) { return shown_valid && b.at(r, col) == shown.at(r, col); };
                if (same(c)) {
                    ++c;
                    continue;
                }
                int start = c, n = 0;
                for (; c < COLS && !same(c); ++c) make_cell(b.at(r, c), run[static_cast<std::size_t>(n++)]);
                mvwadd_wchnstr(stdscr, r, start, run.data(), n);
                changed = true;
            }
        }
        bool visibility_changed = !shown_valid || b.cursor_visible != shown.cursor_visible;
        bool cursor_moved = b.cursor_visible && (b.cursor_row != shown.cursor_row || b.cursor_col != shown.cursor_col);
        if (!changed && !visibility_changed && !cursor_moved) return;
        if (b.cursor_visible) {
            leaveok(stdscr, FALSE);
            wmove(stdscr, std::clamp(b.cursor_row, 0, ROWS - 1), std::clamp(b.cursor_col, 0, COLS - 1));
        } else {
            leaveok(stdscr, TRUE);
        }
        if (visibility_changed) curs_set(b.cursor_visible ? 1 : 0);
        wnoutrefresh(stdscr);
        doupdate();
        shown = b;
        shown_valid = true;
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
        beep();
    }

    void keep_on_exit(const TextBuffer& b, int top, int bottom) {
        std::string text;
        for (int r = std::max(top, 0); r <= std::min(bottom, ROWS - 1); ++r) {
            int end = COLS;
            auto blank = [](const Cell& c) { return (c.ch == ' ' || c.ch == 0) && c.attr == 7; };
            while (end > 0 && blank(b.at(r, end - 1))) --end;
            int attr = -1;
            for (int c = 0; c < end; ++c) {
                const Cell& cell = b.at(r, c);
                const Look& look = looks[cell.attr];
                if (cell.attr != attr) text += look.sgr;
                attr = cell.attr;
                if (look.hidden) text.push_back(' ');
                else if (utf8) append_utf8(text, cell.ch == 0 ? U' ' : unicode_of(cell.ch));
                else text.push_back(glyphs[cell.ch].plain);
            }
            text += "\x1b[0m\n";
        }
        kept = text;
    }

    static void mouse_off(void* self) { write_all(static_cast<Impl*>(self)->out_fd, MOUSE_OFF); }

    // Cursor shown, attributes reset, the normal screen back (endwin); then
    // what the program wants to stay visible goes there.
    static void end_screen(void* context) {
        auto* self = static_cast<Impl*>(context);
        self->ended = true;
        curs_set(1);
        endwin();
        if (self->alternate_screen && !self->kept.empty()) write_all(self->out_fd, self->kept);
    }
};

NcursesTerminal::NcursesTerminal(int in_fd, int out_fd) : impl_(std::make_unique<Impl>(in_fd, out_fd)) {}
NcursesTerminal::~NcursesTerminal() = default;

bool NcursesTerminal::color() const { return impl_->has_color; }
bool NcursesTerminal::mouse() const { return impl_->has_mouse; }
void NcursesTerminal::flush(const TextBuffer& buffer) { impl_->flush(buffer); }
void NcursesTerminal::wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events,
                           std::vector<int>& ready) {
    impl_->wait(timeout_ms, fds, events, ready);
}
void NcursesTerminal::tone(int hz, int ms) { impl_->tone(hz, ms); }
void NcursesTerminal::keep_on_exit(const TextBuffer& buffer, int top, int bottom) {
    impl_->keep_on_exit(buffer, top, bottom);
}
void NcursesTerminal::restore() { impl_->guard.restore(); }

}  // namespace platform
