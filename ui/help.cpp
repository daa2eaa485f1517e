#include "ui/help.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace ui {

namespace {

// The window and its text area: 7 lines of 41 characters.
constexpr Rect WINDOW{8, 18, 16, 62};
constexpr int TEXT_TOP = 9, TEXT_LEFT = 20, TEXT_ROWS = 7, TEXT_WIDTH = 41;
constexpr int BAR_COL = 62;
constexpr int EDGE_ROW = 16;  // the box's bottom edge, with the mouse arrows and "Esc"
constexpr int UP_COL = 36, DOWN_COL = 39;
constexpr Rect UP_ARROW{EDGE_ROW, UP_COL, EDGE_ROW, UP_COL};
constexpr Rect DOWN_ARROW{EDGE_ROW, DOWN_COL, EDGE_ROW, DOWN_COL};
// The labels on the bottom edge: the arrows and "Esc" of a long topic, "Esc" of a short one.
constexpr std::array<Zone, 3> SCROLL_ZONES{{
    {key::UP, platform::BUTTON_LEFT, UP_ARROW},
    {key::DOWN, platform::BUTTON_LEFT, DOWN_ARROW},
    {key::ESC, platform::BUTTON_LEFT, {EDGE_ROW, 42, EDGE_ROW, 44}},
}};
constexpr Zone SHORT_ESC{key::ESC, platform::BUTTON_LEFT, {EDGE_ROW, 39, EDGE_ROW, 41}};

// Where the file stands: an empty key is found at once at the current position.
std::int32_t position(native::Files& files, int handle) { return files.F_LOCATE(handle, ""); }

// The text of the topic whose key was found at `found`: the lines after the
// marker line up to the next line that starts with "~", or to the end of the
// file when the last topic has no such line after it.
std::vector<std::string> read_topic(native::Files& files, int handle, std::int32_t found) {
    std::vector<std::string> lines;
    if (!files.F_SEEK(handle, found)) return lines;
    files.F_READLN(handle);  // the rest of the marker line
    for (;;) {
        const std::int32_t before = position(files, handle);
        std::string line = files.F_READLN(handle);
        // An empty line and the end of the file read alike; only the position tells them apart.
        if (line.empty() && position(files, handle) == before) break;
        if (!line.empty() && line[0] == '~') break;
        line.resize(std::min(line.size(), std::size_t{TEXT_WIDTH}));  // stays inside the window
        lines.push_back(std::move(line));
    }
    return lines;
}

// The first line shown after a key, for a topic of n > 7 lines.
int scrolled(int code, int p, int n) {
    const int last_page = n - (TEXT_ROWS - 1);
    switch (code) {
    case key::UP: return p > 1 ? p - 1 : p;
    case key::DOWN: return p < last_page ? p + 1 : p;
    case key::PGUP: return p > 6 ? p - 6 : 1;
    case key::PGDN: return p < n - 11 ? p + 6 : last_page;
    case key::HOME: return 1;
    case key::END: return last_page;
    default: return p;
    }
}

bool held_on(const native::Mouse& mouse, const Rect& r) {
    return mouse.MINAREA(platform::BUTTON_LEFT, r.top, r.left, r.bottom, r.right);
}

void draw_scroll_bar(Ui& ui, int thumb_row) {
    ui.screen.set_cursor(TEXT_TOP, BAR_COL);
    ui.screen.VREPLICATE(platform::cp437("░"), TEXT_ROWS);
    ui.screen.say(thumb_row, BAR_COL, platform::cp437("▓"));
}

// The bottom edge of a topic longer than the window: the arrows and "Esc".
void scroll_labels(Ui& ui) {
    set_zones(ui.mouse, SCROLL_ZONES);
    ui.screen.say(EDGE_ROW, 34, platform::cp437("╡           ╞"));
    ui.color(&Schemes::SPECIAL5);
    ui.screen.say(EDGE_ROW, UP_COL, platform::cp437("↑  ↓  Esc"));
    ui.color(&Schemes::SPECIAL4);
}

// Scrolls the topic until Esc.
void scroll(Ui& ui, const std::vector<std::string>& lines) {
    native::Mouse& mouse = ui.mouse;
    native::Screen& scr = ui.screen;
    const int n = static_cast<int>(lines.size());

    // The seven lines are composed here and reach the screen in one copy per key.
    std::string page;
    {
        const native::PointerHidden hidden(mouse);
        page = scr.SAVE_SCRN(TEXT_TOP, TEXT_LEFT, TEXT_TOP + TEXT_ROWS - 1, TEXT_LEFT + TEXT_WIDTH - 1);
    }
    draw_scroll_bar(ui, TEXT_TOP);

    int p = 1;
    for (;;) {
        for (int k = 0; k < TEXT_ROWS; ++k)
            scr.PUTS_SCRN(k, 0, page, native::Screen::UNTRIM(lines[static_cast<std::size_t>(p - 1 + k)], TEXT_WIDTH));
        {
            const native::PointerHidden hidden(mouse);
            scr.REST_SCRN(page, TEXT_TOP, TEXT_LEFT);
        }

        const int code = ui.console.wait_key();
        if (code == key::ESC) break;
        p = scrolled(code, p, n);
        draw_scroll_bar(ui, TEXT_TOP + 6 * (p - 1) / (n - TEXT_ROWS));

        // A button held on an arrow keeps scrolling: the next wait reads the stuffed key.
        if (held_on(mouse, UP_ARROW)) {
            ui.timer.DELAY(80);
            ui.console.stuff({key::UP});
        } else if (held_on(mouse, DOWN_ARROW)) {
            ui.timer.DELAY(80);
            ui.console.stuff({key::DOWN});
        }
    }
}

// A topic that fits the window, with "Esc" on the bottom edge.
void short_text(Ui& ui, const std::vector<std::string>& lines) {
    native::Screen& scr = ui.screen;
    set_zone(ui.mouse, SHORT_ESC);
    scr.say(EDGE_ROW, 37, platform::cp437("╡     ╞"));
    ui.color(&Schemes::SPECIAL5);
    scr.say(EDGE_ROW, 39, "Esc");
    ui.color(&Schemes::SPECIAL4);
    for (std::size_t k = 0; k < lines.size(); ++k) scr.say(TEXT_TOP + static_cast<int>(k), TEXT_LEFT, lines[k]);
}

}  // namespace

std::string help_file_path(native::Files& files) {
    if (files.F_EXIST(HELP_FILE)) return HELP_FILE;
    const std::string installed = std::string(QBT610_DATADIR) + "/" + HELP_FILE;
    return files.F_EXIST(installed) ? installed : HELP_FILE;
}

void bind_help(Ui& ui) {
    ui.console.bind(key::F1, [&ui] { HELP(ui); });
}

void HELP(Ui& ui) {
    if (!ui.HELP) return;
    if (ui.topic_of_wait) ui.topic_of_wait();

    native::Files& files = ui.files;
    const int handle = ui.HELP_HANDL;
    // Every search starts at the top, so the first occurrence of the key is the topic.
    if (!files.F_TOP(handle)) return;
    const std::int32_t found = files.F_LOCATE(handle, ui.HELPIDX);
    if (found < 0) return;

    // The text cursor goes, but CURSOR keeps saying whether it belongs on screen.
    ui.machine.screen.cursor_visible = false;
    const std::vector<std::string> lines = read_topic(files, handle, found);
    const bool scrolls = lines.size() > static_cast<std::size_t>(TEXT_ROWS);

    const Dialog dialog(ui, WINDOW.with_shadow(), Zones::OWN);
    const native::ColorSet colour = ui.screen.color;
    ui.color(&Schemes::SPECIAL4);
    ui.console.unbind(key::F1);
    const int cursor_row = ui.screen.cursor_row();
    const int cursor_col = ui.screen.cursor_col();
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.windows.BOX(WINDOW, ui.frames.DOUBLE);
        standard_zones(ui.mouse, LeftAnywhere::NOTHING);  // F1 on "[Help]" is read and ignored
        if (scrolls)
            scroll_labels(ui);
        else
            short_text(ui, lines);
    }
    if (scrolls) {
        scroll(ui, lines);
    } else {
        while (ui.console.wait_key() != key::ESC) {
        }
    }

    ui.screen.set_cursor(cursor_row, cursor_col);
    bind_help(ui);
    ui.screen.color = colour;
    if (ui.windows.cursor_on) ui.machine.screen.cursor_visible = true;
}

}  // namespace ui
