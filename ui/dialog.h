// What a dialog owns for its life: the screen area under its box and shadow,
// the hot zones, and the help topic. Each part it names is saved when it
// opens and given back when it is left: the zones, then the area, then the
// topic. It draws with the pointer hidden (PointerHidden) and sets its own
// zones after opening.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "native/mouse.h"
#include "ui/rect.h"

namespace ui {

struct Ui;

// What becomes of the hot zones in force: kept (the dialog adds none, or adds
// to them), or saved and cleared for the dialog's own and restored on leaving.
enum class Zones { KEPT, OWN };

class Dialog {
public:
    // area: the box and its shadow, saved and written back on leaving (none:
    // the caller repaints). topic: made HELPIDX, the one before comes back.
    Dialog(Ui& ui, std::optional<Rect> area, Zones zones, std::optional<std::string_view> topic = std::nullopt);
    // Leaves, unless a fault is ending the dialog: the fault's report goes
    // over the screen as the fault found it, and the program ends or starts
    // its menu afresh.
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Gives everything back now, for a dialog left before its scope ends;
    // only the first call acts.
    void leave();

private:
    Ui& ui_;
    std::optional<Rect> area_;
    std::string under_;
    std::optional<std::string> zones_;
    std::optional<std::string> topic_;
    int faults_;  // exceptions in flight when the dialog opened
    bool left_ = false;
};

}  // namespace ui
