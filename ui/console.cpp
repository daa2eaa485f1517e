#include "ui/console.h"

#include <algorithm>
#include <cmath>

namespace ui {

Console::Console(platform::Machine& m, native::Screen& s, native::Mouse& mo)
    : machine(m), screen(s), mouse(mo) {}

void Console::stuff(std::initializer_list<int> codes) {
    // Pending mouse state changes stay: a lost release would hold a button for ever.
    machine.discard_pending_keys();
    stuffed_.assign(codes.begin(), codes.end());
}

void Console::bind(int code, Procedure procedure) {
    if (procedure)
        bindings_[code] = std::move(procedure);
    else
        bindings_.erase(code);
}

std::string_view Console::wait_variable() const {
    return variables_.empty() ? std::string_view{} : std::string_view{variables_.back()};
}

// The stuffed sequence comes before anything typed or clicked.
std::optional<int> Console::read_key(std::optional<std::int64_t> deadline) {
    int code;
    if (!stuffed_.empty()) {
        code = stuffed_.front();
        stuffed_.pop_front();
    } else {
        if (machine.pump(deadline, true) != platform::Machine::WaitEnd::Key) return std::nullopt;
        code = *machine.read_key();
    }
    last_key_ = code;
    return code;
}

int Console::wait_key() { return *read_key(std::nullopt); }

int Console::wait_key(double seconds) {
    auto ms = static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * 1000));
    return read_key(machine.now_ms() + ms).value_or(0);
}

int Console::next_key() {
    for (;;) {
        int code = *read_key(std::nullopt);
        auto it = bindings_.find(code);
        if (it == bindings_.end()) return code;
        // A copy: the procedure may remove or replace its own binding.
        Procedure procedure = it->second;
        procedure();
    }
}

}  // namespace ui
