// The console layer every screen talks through: the keyboard with key
// stuffing and key bindings, the plain key wait, the light-bar menu, the entry
// field and the pick list.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "native/mouse.h"
#include "native/screen.h"
#include "platform/machine.h"
#include "ui/console_value.h"
#include "ui/rect.h"

namespace ui {

using Procedure = std::function<void()>;
using Validation = std::function<bool(const Value&)>;

// What a pick list tells its hook: why it calls, and where the highlight is.
struct PickCall {
    bool idle = false;  // true: after a key the list handled; false: a key it did not handle
    int item = 0;       // highlighted item, from 1
    int row = 0;        // its row in the window, from 0
};
// Answers of a pick-list hook.
enum PickAnswer { PICK_ABORT = 0, PICK_SELECT = 1, PICK_CONTINUE = 2, PICK_NEXT_MATCH = 3 };
using PickHook = std::function<int(const PickCall&)>;

// Where a pick list shows and where its highlight starts.
struct PickListOptions {
    Rect window;            // one item a row, cut or padded to the window's width
    int start_item = 1;     // highlighted first, from 1
    int start_row = 0;      // the row of the window it shows on, from 0
    PickHook hook;          // none: Enter takes the item, Esc gives 0
    std::string_view name;  // the wait's variable
};

class Console {
public:
    Console(platform::Machine& machine, native::Screen& screen, native::Mouse& mouse);

    platform::Machine& machine;
    native::Screen& screen;
    native::Mouse& mouse;

    // --- keys
    // The code of the key that ended the most recent wait, or that the most
    // recent key wait returned.
    int last_key() const { return last_key_; }
    // Discards every key not yet read, then makes codes the next keys read.
    void stuff(std::initializer_list<int> codes);
    // Counts input that has arrived and is not yet delivered.
    bool key_waiting() { return !stuffed_.empty() || machine.key_waiting(); }
    // Gives a key back: it is read next, ahead of everything, and no key typed
    // after it is lost (stuffing would discard them).
    void unread(int code) { stuffed_.push_front(code); }

    // At most one procedure per code; an empty procedure removes the binding.
    void bind(int code, Procedure procedure);
    void unbind(int code) { bind(code, nullptr); }
    bool bound(int code) const { return bindings_.contains(code); }

    // What a bound procedure may ask: the variable of the wait it interrupts
    // ("" outside a menu, field or list) and where the cursor stands.
    std::string_view wait_variable() const;
    int cursor_row() const { return screen.cursor_row(); }
    int cursor_col() const { return screen.cursor_col(); }

    // --- plain key waits: bindings do not run
    int wait_key();                // the next key
    int wait_key(double seconds);  // the next key, or 0 when the time passes first

    // --- light-bar menu: items defined anew before each choice
    void prompt(int row, int column, std::string_view text, std::string_view message = {});
    // The chosen item (0 after Esc), also stored in the variable.
    int menu_to(Value& variable, std::string_view name);
    int menu_to(int& variable, std::string_view name);

    // --- entry field: edits the variable; returns the key that ended the entry
    // (13, 18, 3, 23 or 27). Pictures: "Y", "@!", "@!K", "999", "999.9999", "".
    int get(int row, int column, Value& variable, std::string_view name,
            std::string_view picture = {}, const Validation& valid = {});
    // The same with the field one column after text written at (row, column).
    int say_get(int row, int column, std::string_view text, Value& variable, std::string_view name,
                std::string_view picture = {}, const Validation& valid = {});

    // --- pick list: the highlighted item when it ends, or 0 when the hook asks for it.
    int pick_list(const std::vector<std::string>& items, const PickListOptions& options);

private:
    struct MenuItem {
        int row;
        int column;
        std::string prompt;
        std::string message;
    };
    // Names the variable of a wait for its lifetime; waits nest through bound procedures.
    class WaitScope {
    public:
        WaitScope(Console& console, std::string_view name) : console_(console) {
            console_.variables_.emplace_back(name);
        }
        ~WaitScope() { console_.variables_.pop_back(); }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        Console& console_;
    };

    std::optional<int> read_key(std::optional<std::int64_t> deadline);
    // The next key for a menu, field or list: bound keys run their procedure
    // with the screen and cursor as the wait left them, and the wait goes on.
    int next_key();
    void show_message(std::string_view message);

    std::deque<int> stuffed_;
    std::map<int, Procedure> bindings_;
    std::vector<std::string> variables_;
    std::vector<MenuItem> items_;
    int last_key_ = 0;
    bool insert_ = false;
    int message_col_ = 0;  // the menu message last written on row 24
    int message_len_ = 0;
};

}  // namespace ui
