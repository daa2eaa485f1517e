/*
 * Asks one question from its YesNo row: the tone, the dialog with its zones and colour, the box,
 * then the field, whose text and ending key decide. The dialog object lives until the return, so
 * and_then runs before it ends.
 */
#include "ui/yes_no.h"

#include <optional>

#include "ui/beep.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace ui {

namespace {

// If Esc ends a field holding "Y", rule Y still says yes while the other two say no; an empty
// answer is yes under NOT_N alone.
bool means_yes(YesWhen rule, const Value& answer, int ended) {
    switch (rule) {
    case YesWhen::NOT_N: return !(answer.text() == "N" || ended == key::ESC);
    case YesWhen::Y: return answer.text() == "Y";
    case YesWhen::Y_NOT_ESC: break;
    }
    return ended != key::ESC && answer.text() == "Y";
}

}  // namespace

bool ask_yes_no(Ui& ui, const YesNo& q, std::string_view line, const std::function<bool()>& and_then) {
    if (q.beep) warning_beep(ui);
    const Dialog dialog(ui, q.covered, q.zones ? Zones::OWN : Zones::KEPT,
                        q.help_back ? std::optional(q.help) : std::nullopt);
    if (q.zones) standard_zones(ui.mouse, LeftAnywhere::ENTER);
    if (q.colour) ui.color(q.colour);
    ui.HELPIDX = q.help;
    if (line.empty()) line = q.line;
    {
        // The scope ends before say_get, so this hide does not last into the wait.
        const native::PointerHidden hidden(ui.mouse);
        ui.windows.BOX(q.box, ui.frames.DOUBLE);
        if (!line.empty()) ui.screen.say(q.box.top + 1, q.box.left + 2, line);
    }
    Value answer(std::string(q.field.preset));
    const int ended = ui.console.say_get(q.field.row, q.field.col, q.field.label, answer, q.field.variable, q.field.picture);
    const bool yes = means_yes(q.yes, answer, ended) && (!and_then || and_then());
    if (q.after) ui.color(q.after);
    return yes;
}

}  // namespace ui
