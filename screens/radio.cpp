#include "screens/radio.h"

#include <optional>
#include <string>

#include "core/backups.h"
#include "core/job.h"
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

// The screens watching the exchange on the port of PC_COM.
core::TransferHooks watched(ui::Ui& ui, core::Session& session, const TransferLook& look) {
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
    return hooks;
}

// The Receive through the same job as the companion's, so every image that
// comes in sound is kept in the same backup folder. A backup that cannot be
// written changes nothing on the screen: it is a line of the serial trace.
core::JobResult received_job(ui::Ui& ui, core::Session& session) {
    core::Job job;
    job.action = core::JobAction::RECEIVE;
    job.device = session.port.device_path();
    job.backup_folder = core::backup_folder(std::nullopt);
    core::JobHooks hooks;
    hooks.transfer = watched(ui, session, RECEIVE_LOOK);
    core::JobResult result = core::run_job(job, session.port, session.settings.PC_COM, std::move(hooks));
    for (const std::string& e : result.errors) session.port.note("backup not kept: " + e);
    return result;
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
    core::Transfer transfer(session.port, session.settings.PC_COM, watched(ui, session, SEND_LOOK));
    outcome_box(ui, SEND_LOOK, transfer.send(session.MAP));
}

void receive(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = RECEIVE_LOOK.help;
    if (!cable_prompt(ui, RECEIVE_LOOK)) return;
    clear_prompt(ui);
    const core::JobResult result = received_job(ui, session);
    // An image that did not come in whole is no image: the one in memory stays.
    if (result.received) session.MAP = *result.received;
    outcome_box(ui, RECEIVE_LOOK, result.exchange);
    if (!result.received) return;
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
