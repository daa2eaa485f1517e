#include "screens/radio.h"

#include <string>

#include "core/protocol.h"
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

constexpr int B_ENCODE_TONE_1 = core::record_byte(1, 5);   // 0: channel 1 sends no tone

// The port of PC_COM, with the screens watching the exchange.
core::Transfer transfer(ui::Ui& ui, core::Session& session, const TransferLook& look) {
    core::TransferHooks hooks;
    hooks.answer = [&ui, &session, &look](std::string_view answer) { show_answer(ui, session, look, answer); };
    hooks.progress = [&ui, &session](int group) { progress_cell(ui, group); };
    hooks.pause = [&ui, &session](int ms) { ui.timer.DELAY(ms); };
    return core::Transfer(session.port, session.settings.PC_COM, std::move(hooks));
}

// The repeater would decode two tones but has none to send on channel 1.
bool dual_tone_without_encode(const core::Image& img) {
    return core::DECODE_COMMON(img).DUAL_TONE && img(B_ENCODE_TONE_1) == 0;
}

void send(ui::Ui& ui, core::Session& session) {
    if (dual_tone_without_encode(session.MAP)) {
        dual_tone_warning(ui);
        return;
    }
    ui.HELPIDX = SEND_LOOK.help;
    // The image is made ready before the prompt, and stays so if the user cancels.
    if (session.settings.PC_MULT == 1) session.MAP(core::B_CHANNELS) = core::CHANNEL_COUNT;
    session.MAP(core::B_CHECKSUM) = core::CHECKSUM(session.MAP);
    if (!cable_prompt(ui, SEND_LOOK)) return;
    clear_prompt(ui);

    core::Transfer link = transfer(ui, session, SEND_LOOK);
    if (!link.request(core::protocol::REQUEST_SEND)) return outcome_box(ui, SEND_LOOK, Outcome::NOT_RESPONDING);
    progress_bar(ui);
    ui.timer.DELAY(core::PAUSE_MS);
    ui.win.CURSOR();
    if (!link.send_blocks(session.MAP)) return outcome_box(ui, SEND_LOOK, Outcome::TIMEOUT);
    ui.win.CURSOR(1);
    const bool stored = link.closing_checksum(session.MAP) == std::string(1, static_cast<char>(session.MAP(core::B_CHECKSUM)));
    outcome_box(ui, SEND_LOOK, stored ? Outcome::COMPLETE : Outcome::CHECKSUM_ERROR);
}

void receive(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = RECEIVE_LOOK.help;
    if (!cable_prompt(ui, RECEIVE_LOOK)) return;
    clear_prompt(ui);

    core::Transfer link = transfer(ui, session, RECEIVE_LOOK);
    if (!link.request(core::protocol::REQUEST_RECEIVE)) return outcome_box(ui, RECEIVE_LOOK, Outcome::NOT_RESPONDING);
    ui.win.CURSOR();
    progress_bar(ui);
    // An image that did not come in whole is no image: the one in memory stays.
    const auto received = link.receive_groups();
    if (!received) return outcome_box(ui, RECEIVE_LOOK, Outcome::TIMEOUT);
    session.MAP = *received;
    ui.win.CURSOR(1);
    const bool intact = core::CHECKSUM(session.MAP) == session.MAP(core::B_CHECKSUM);
    outcome_box(ui, RECEIVE_LOOK, intact ? Outcome::COMPLETE : Outcome::CHECKSUM_ERROR);
    // Also after a checksum error: the image in memory is the one received.
    core::BAND_FROM_IMAGE(session.MAP, session.run);
    ui.win.CURSOR();
    ui.win.first_if_mark(session.run.FIRST_IF);
}

}  // namespace

void RADIO(ui::Ui& ui, core::Session& session) {
    const ui::Dialog dialog(ui, std::nullopt, ui::Zones::OWN);  // each box repaints what it covered
    ui::standard_zones(ui.mouse, ui::LeftAnywhere::ENTER);
    ui.win.CURSOR(1);
    switch (session.RCHOICE) {
    case SEND: send(ui, session); break;
    case RECEIVE: receive(ui, session); break;
    case BAND: change_band(ui, session); break;
    default: break;
    }
}

}  // namespace screens
