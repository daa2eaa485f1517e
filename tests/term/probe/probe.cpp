// A small program on the real terminal backend for the terminal tests.
//
//   probe          draws a test screen and shows the keys and mouse state it
//                  receives on rows 22-23; q ends it, leaving row 0 behind;
//                  ! crashes it by running out of stack.
//   probe cells    reads `tmux capture-pane -e -p` on standard input and prints
//                  one line per row, one token per cell: fg/bg/flags, colours as
//                  terminal numbers, flags b u r k (blink) or "-".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "native/screen.h"
#include "platform/cp437.h"
#include "platform/machine.h"
#include "platform/ncurses_terminal.h"
#include "platform/system_clock.h"
#include "ui/colors.h"
#include "ui/windows.h"

namespace {

using platform::COLS;
using platform::TextBuffer;

void put(TextBuffer& b, int row, int col, const std::string& utf8, int attr) {
    for (char ch : platform::cp437(utf8)) {
        if (col >= COLS) break;
        b.at(row, col++) = {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(attr)};
    }
}

// The attribute samples of row 20, in the order the test reads them.
struct Sample {
    const char* text;
    int attr;
};
constexpr Sample SAMPLES[] = {
    {"N", 0x07},  // light grey on black
    {"B", 0x0F},  // bright white
    {"R", 0x70},  // black on light grey
    {"U", 0x01},  // blue: underline on the monochrome display
    {"K", 0x8C},  // blinking light red
    {"X", 0x00},  // black on black
    {"S", 0x14},  // red on blue
    {"C", 0x36},  // brown on cyan
};

// The main screen and a box as the program draws them, with samples inside.
void draw(platform::Machine& machine) {
    TextBuffer& b = machine.screen;
    native::Screen screen(machine);
    const ui::Schemes schemes = ui::Schemes::chosen(true);
    ui::Windows windows(screen, schemes, true);
    ui::set_color(screen, schemes.NORMAL);
    windows.PAINT(ui::TitleBar{});
    ui::set_color(screen, schemes.SPECIAL4);  // bright white on magenta
    windows.BOX({5, 10, 12, 50}, ui::FrameSets::make().DOUBLE);
    put(b, 7, 12, "Highlight", 0x3E);
    put(b, 9, 12, "Shade ░▒▓█ ²≈", 0x5F);
    for (int c = 11; c <= 50; ++c) b.at(14, c) = {0xB0, 0x07};  // the monochrome shadow's glyph
    int col = 0;
    for (const auto& s : SAMPLES) put(b, 20, col++, s.text, s.attr);
    put(b, 24, 0, "probe ready", 0x07);
}

void show_keys(TextBuffer& b, const std::vector<int>& keys) {
    std::string line = "keys:";
    for (int k : keys) {
        line += ' ';
        line += std::to_string(k);
    }
    for (int c = 0; c < COLS; ++c) b.at(22, c) = {' ', 0x07};
    put(b, 22, 0, line.substr(line.size() > 80 ? line.size() - 80 : 0), 0x07);
}

// Redrawn on every tick, so a release shows without a key.
void show_mouse(TextBuffer& b, const platform::MouseDriver& m) {
    for (int c = 0; c < COLS; ++c) b.at(23, c) = {' ', 0x07};
    put(b, 23, 0, "mouse " + std::to_string(m.row) + " " + std::to_string(m.col) + " " + std::to_string(m.buttons),
        0x07);
}

// Runs the stack out, so the crash handler must work on its own stack.
int overflow(int depth) {
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    if (depth == 1 << 30) return pad[0];  // never reached: the stack ends long before
    return overflow(depth + 1) + pad[0];
}

int run_probe() {
    platform::NcursesTerminal terminal;
    platform::SystemClock clock;
    platform::Machine machine(terminal, clock);
    // A press queues a code, as a hot zone does.
    machine.mouse.on_press = [&] { machine.keyboard.push(250); };
    machine.tick_hook = [&] { show_mouse(machine.screen, machine.mouse); };
    draw(machine);
    machine.screen.cursor_visible = true;
    machine.screen.cursor_row = 7;
    machine.screen.cursor_col = 12;
    std::vector<int> keys;
    for (;;) {
        machine.pump(std::nullopt, true);
        int key = *machine.read_key();
        if (key == 'q') break;
        if (key == '!') return overflow(0);
        keys.push_back(key);
        show_keys(machine.screen, keys);
    }
    put(machine.screen, 0, 0, "probe ended ╚═╝", 0x5F);
    terminal.keep_on_exit(machine.screen, 0);
    return 0;
}

// The terminal's default colours count as grey on black: ncurses draws that
// pair as the default.
struct Pen {
    int fg = 7, bg = 0;
    bool bold = false, underline = false, reverse = false, blink = false;
};

// Applies one SGR parameter list as tmux writes it.
void apply_sgr(Pen& pen, const std::string& params) {
    std::vector<int> p;
    std::stringstream ss(params);
    for (std::string item; std::getline(ss, item, ';');) p.push_back(item.empty() ? 0 : std::stoi(item));
    if (p.empty()) p.push_back(0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        int n = p[i];
        if (n == 0) pen = Pen{};
        else if (n == 1) pen.bold = true;
        else if (n == 4) pen.underline = true;
        else if (n == 5) pen.blink = true;
        else if (n == 7) pen.reverse = true;
        else if (n == 22) pen.bold = false;
        else if (n == 24) pen.underline = false;
        else if (n == 25) pen.blink = false;
        else if (n == 27) pen.reverse = false;
        else if (n >= 30 && n <= 37) pen.fg = n - 30;
        else if (n >= 40 && n <= 47) pen.bg = n - 40;
        else if (n >= 90 && n <= 97) pen.fg = n - 90 + 8;
        else if (n >= 100 && n <= 107) pen.bg = n - 100 + 8;
        else if (n == 39) pen.fg = 7;
        else if (n == 49) pen.bg = 0;
        else if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (n == 38 ? pen.fg : pen.bg) = p[i + 2];
            i += 2;
        }
    }
}

int run_cells() {
    for (std::string line; std::getline(std::cin, line);) {
        Pen pen;  // tmux starts every line afresh
        std::string out;
        for (std::size_t i = 0; i < line.size();) {
            auto b = static_cast<unsigned char>(line[i]);
            if (b == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
                std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
                if (end == std::string::npos) break;
                if (line[end] == 'm') apply_sgr(pen, line.substr(i + 2, end - i - 2));
                i = end + 1;
                continue;
            }
            // One cell per character.
            i += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            std::string flags;
            if (pen.bold) flags += 'b';
            if (pen.underline) flags += 'u';
            if (pen.reverse) flags += 'r';
            if (pen.blink) flags += 'k';
            if (!out.empty()) out += ' ';
            out += std::to_string(pen.fg);
            out += '/';
            out += std::to_string(pen.bg);
            out += '/';
            out += flags.empty() ? std::string("-") : flags;
        }
        std::cout << out << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "cells") return run_cells();
    return run_probe();
}
