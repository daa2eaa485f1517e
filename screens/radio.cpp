#include "screens/radio.h"

#include <optional>
#include <string>

#include "core/rules_common.h"
#include "core/session.h"
#include "core/transfer.h"
#include "screens/band.h"
#include "screens/radio_boxes.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace {

enum RadioItem { SEND = 1, RECEIVE = 2, BAND = 3 };

// The port of PC_COM, with the screens watching the exchange.
core::Transfer transfer(ui::Ui& ui, core::Session& session, const TransferLook& look) {
    core::TransferHooks hooks;
    hooks.answer = [&ui, &session, &look](std::string_view answer) { show_answer(ui, session, look, answer); };
    hooks.progress = [&ui](int group) { progress_cell(ui, group); };
    hooks.pause = [&ui](int ms) { ui.timer.DELAY(ms); };
    // The bar once the repeater answers; the cursor off while the image travels.
    hooks.stage = [&ui](core::Stage stage) {
        if (stage == core::Stage::ACCEPTED) progress_bar(ui);
        if (stage == core::Stage::MOVING) ui.windows.CURSOR();
        if (stage == core::Stage::CLOSING) ui.windows.CURSOR(1);
    };
    return core::Transfer(session.port, session.settings.PC_COM, std::move(hooks));
}

void send(ui::Ui& ui, core::Session& session) {
    if (core::dual_tone_without_encode(session.MAP)) {
        dual_tone_warning(ui);
        return;
    }
    ui.HELPIDX = SEND_LOOK.help;
    // The image is made ready before the prompt, and stays so if the user cancels.
    core::prepare_for_send(session.MAP, session.settings.PC_MULT == 1);
    if (!cable_prompt(ui, SEND_LOOK)) return;
    clear_prompt(ui);
    outcome_box(ui, SEND_LOOK, transfer(ui, session, SEND_LOOK).send(session.MAP));
}

void receive(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = RECEIVE_LOOK.help;
    if (!cable_prompt(ui, RECEIVE_LOOK)) return;
    clear_prompt(ui);
    std::optional<core::Image> received;
    const core::Outcome outcome = transfer(ui, session, RECEIVE_LOOK).receive(received);
    // An image that did not come in whole is no image: the one in memory stays.
    if (received) session.MAP = *received;
    outcome_box(ui, RECEIVE_LOOK, outcome);
    if (!received) return;
    // Also after a checksum error: the image in memory is the one received.
    core::BAND_FROM_IMAGE(session.MAP, session.run);
    ui.windows.CURSOR();
    ui.windows.first_if_mark(core::first_if_mark(session.run.FIRST_IF));
}

}  // namespace

void RADIO(ui::Ui& ui, core::Session& session, int RCHOICE) {
    const ui::Dialog dialog(ui, std::nullopt, ui::Zones::OWN);  // each box repaints what it covered
    ui::standard_zones(ui.mouse, ui::LeftAnywhere::ENTER);
    ui.windows.CURSOR(1);
    switch (RCHOICE) {
    case SEND: send(ui, session); break;
    case RECEIVE: receive(ui, session); break;
    case BAND: change_band(ui, session); break;
    default: break;
    }
}

}  // namespace screens
