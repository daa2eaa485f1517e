#include "screens/port.h"

#include <string>

#include "core/session.h"
#include "native/mouse.h"
#include "platform/shown_text.h"
#include "ui/beep.h"
#include "ui/notice.h"
#include "ui/ui.h"

namespace screens {
namespace {

// The reason stays left of where the diagnostic display shows answers.
constexpr int REASON_ROW = 24;
constexpr std::size_t REASON_WIDTH = 69;

}  // namespace

void report_port_failure(ui::Ui& ui, const core::Session& session) {
    if (session.DEBUG) {
        // The device or server named, and why it could not be had, while the box waits.
        const native::PointerHidden hidden(ui.mouse);
        ui.screen.say(REASON_ROW, 0, platform::shown_text(session.port.open_failure()).substr(0, REASON_WIDTH));
    }
    ui::fault_beep(ui);
    ui::notice(ui, "Problem accessing com port # " + std::to_string(session.settings.PC_COM), true);
    ui.windows.PAINT(ui::PaintArea::right_exclusive(7, 20, 11, 60));
}

}  // namespace screens
