// The light-bar menu.
#include <algorithm>
#include <cmath>

#include "platform/letters.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace ui {

namespace {

// Runs a light-bar menu over items queued beforehand. prompt() only collects them; menu_to() takes
// the whole queue, draws it, and moves a highlight until a key chooses or Esc leaves. Items are
// numbered from 1 in the order they were queued, and 0 means nothing was chosen.
constexpr int MESSAGE_ROW = 24;
constexpr std::size_t MESSAGE_MAX = 79;

// The variable's number when it is one from 1 to count, the last item when
// larger, item 1 otherwise.
int first_item(const Value& variable, int count) {
    if (!variable.is_number()) return 1;
    // The limits are tested on the double, so a huge number never reaches the cast to int. With 5
    // items, 2.9 gives 2, 12 gives 5 and -3 gives 1.
    double n = std::trunc(variable.number());
    if (n > count) return count;
    return n >= 1 ? static_cast<int>(n) : 1;
}

}  // namespace

void Console::prompt(int row, int column, std::string_view text, std::string_view message) {
    items_.push_back({row, column, std::string(text), std::string(message)});
}

void Console::show_message(std::string_view message) {
    message = message.substr(0, MESSAGE_MAX);
    int len = static_cast<int>(message.size());
    // Messages are centred, so one at least as long covers the old one. Only a shorter one needs
    // the row cleared first: 10 characters fill columns 34 to 43, 5 only 37 to 41.
    if (message_len_ > len) screen.fill(MESSAGE_ROW, message_col_, MESSAGE_ROW, message_col_ + message_len_ - 1, ' ', screen.color.standard);
    message_col_ = (79 - len) / 2;
    message_len_ = len;
    screen.say(MESSAGE_ROW, message_col_, message);
}

int Console::menu_to(int& variable, std::string_view name) {
    Value v(variable);
    int choice = menu_to(v, name);
    variable = choice;
    return choice;
}

int Console::menu_to(Value& variable, std::string_view name) {
    // Taking the items out first leaves the queue empty for the next menu, even when this one
    // returns at once.
    const std::vector<MenuItem> items = std::move(items_);
    items_.clear();
    WaitScope scope(*this, name);
    const int count = static_cast<int>(items.size());
    if (count == 0) {
        variable = 0;
        return 0;
    }

    const bool cursor_was = machine.screen.cursor_visible;
    machine.screen.cursor_visible = false;
    for (const MenuItem& item : items) screen.say(item.row, item.column, item.prompt);

    int current = first_item(variable, count);
    auto highlight = [&](int n) {
        const MenuItem& item = items[static_cast<std::size_t>(n - 1)];
        screen.write(item.row, item.column, item.prompt, screen.color.enhanced);
        show_message(item.message);
        screen.set_cursor(item.row, item.column);
    };
    auto move_to = [&](int n) {
        const MenuItem& old = items[static_cast<std::size_t>(current - 1)];
        screen.say(old.row, old.column, old.prompt);
        current = n;
        highlight(current);
    };
    highlight(current);

    // -1 stands for "still choosing", because 0 is already the answer for Esc.
    int choice = -1;
    while (choice < 0) {
        const int code = next_key();
        switch (code) {
        case key::UP:
        case key::LEFT: move_to(current == 1 ? count : current - 1); break;
        case key::DOWN:
        case key::RIGHT: move_to(current == count ? 1 : current + 1); break;
        case key::HOME: move_to(1); break;
        case key::END: move_to(count); break;
        case key::ENTER:
        case key::PGUP:
        case key::PGDN:
        case key::CTRL_W: choice = current; break;
        case key::ESC: choice = 0; break;
        default:
            if (!key::printable(code)) break;
            // The first item with the typed initial wins, so a later one with the same letter is
            // reached only by moving the highlight.
            auto hit = std::find_if(items.begin(), items.end(), [&](const MenuItem& item) {
                return !item.prompt.empty() && platform::upper(static_cast<unsigned char>(item.prompt[0])) == platform::upper(code);
            });
            if (hit != items.end()) {
                // Moving first leaves the chosen item highlighted, with its message, after the
                // menu ends.
                move_to(static_cast<int>(hit - items.begin()) + 1);
                choice = current;
            }
        }
    }
    machine.screen.cursor_visible = cursor_was;
    variable = choice;
    return choice;
}

}  // namespace ui
