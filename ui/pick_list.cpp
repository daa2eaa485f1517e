// The pick list.
#include <algorithm>

#include "platform/letters.h"
#include "ui/console.h"
#include "ui/keys.h"

namespace ui {

// Runs until an answer ends the wait and returns the chosen item's number, counted from 1, or 0
// for an empty list or PICK_ABORT. Movement keys are handled here; other codes go to the hook, or
// to the default rule in call. The count is taken once, so the number of items must not change
// while the list waits.
int Console::pick_list(const std::vector<std::string>& items, const PickListOptions& options) {
    WaitScope scope(*this, options.name);
    const int top = options.window.top, left = options.window.left;
    const int bottom = options.window.bottom, right = options.window.right;
    const PickHook& hook = options.hook;
    const int count = static_cast<int>(items.size());
    if (count == 0) return 0;
    const int height = std::max(1, bottom - top + 1);
    const auto width = static_cast<std::size_t>(std::max(0, right - left + 1));
    // 20 items in 5 rows give 16, which keeps the last page full; a list shorter than the window
    // gives 1.
    const int last_first = std::max(1, count - height + 1);  // the window on the last items

    int item = std::clamp(options.start_item, 1, count);
    // The highlight starts on start_row as far as the list's ends permit: item 18 with start_row 1
    // asks for 17 on top, cut to 16 in the case above.
    int first = std::clamp(item - std::clamp(options.start_row, 0, height - 1), 1, last_first);

    auto draw = [&] {
        for (int r = 0; r < height; ++r) {
            const int i = first + r;
            // Rows past the last item are written as blanks, so a short list still covers its
            // whole window.
            std::string text = i <= count ? items[static_cast<std::size_t>(i - 1)] : std::string{};
            text.resize(width, ' ');
            screen.write(top + r, left, text, i == item ? screen.color.enhanced : screen.color.standard);
        }
        screen.set_cursor(top + item - first, left);
    };
    // Moves the highlight, scrolling the window just enough to show it.
    auto move_to = [&](int n) {
        item = std::clamp(n, 1, count);
        // With height 5 and first 3, item 9 gives first 5, item 2 gives first 2, and item 6 leaves
        // it at 3.
        first = std::clamp(first, std::max(1, item - height + 1), item);
    };
    // Without a hook, Enter takes the item and Esc gives 0.
    auto call = [&](bool idle) {
        if (hook) return hook({idle, item, item - first});
        if (!idle && last_key_ == key::ENTER) return int{PICK_SELECT};
        if (!idle && last_key_ == key::ESC) return int{PICK_ABORT};
        return int{PICK_CONTINUE};
    };
    draw();

    for (;;) {
        const int code = next_key();
        const int row = item - first;
        int answer;
        bool handled = true;
        switch (code) {
        case key::UP: move_to(item - 1); break;
        case key::DOWN: move_to(item + 1); break;
        case key::PGUP:
            if (first == 1) {
                move_to(1);
            } else {
                // The highlight keeps its row while the window moves by a page.
                first = std::max(1, first - height);
                item = first + row;
            }
            break;
        case key::PGDN:
            if (first == last_first) {
                move_to(count);
            } else {
                first = std::min(last_first, first + height);
                item = std::min(count, first + row);
            }
            break;
        case key::CTRL_HOME: move_to(first); break;
        case key::CTRL_END: move_to(first + height - 1); break;
        case key::CTRL_PGUP: move_to(1); break;
        case key::CTRL_PGDN:
            first = last_first;
            move_to(count);
            break;
        default: handled = false;
        }
        if (handled) {
            draw();
            // A key already waiting comes first; the hook runs when the list is idle.
            if (key_waiting()) continue;
            answer = call(true);
        } else {
            answer = call(false);
        }

        switch (answer) {
        case PICK_ABORT: return 0;
        case PICK_SELECT: return item;
        case PICK_NEXT_MATCH: {
            const int want = platform::upper(last_key_);
            for (int step = 1; step <= count; ++step) {
                // Starts after the highlighted item and wraps round to it last: from item 4 of 5
                // the order is 5, 1, 2, 3, 4. Without a match the highlight stays.
                const int i = (item - 1 + step) % count + 1;
                const std::string& text = items[static_cast<std::size_t>(i - 1)];
                if (!text.empty() && platform::upper(static_cast<unsigned char>(text[0])) == want) {
                    move_to(i);
                    break;
                }
            }
            draw();
            break;
        }
        default: break;
        }
    }
}

}  // namespace ui
