#include "link/radio.h"

#include <string>

#include "link/band.h"
#include "link/protocol.h"
#include "link/radio_boxes.h"
#include "link/transfer.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace lnk {

namespace {

enum RadioItem { SEND = 1, RECEIVE = 2, BAND = 3 };

constexpr std::uint8_t DUAL_TONE_BIT = 0x40;                 // byte 6
constexpr int B_ENCODE_TONE_1 = model::record_byte(1, 5);   // 0: channel 1 sends no tone

// The port of PC_COM, with the screens watching the exchange.
Transfer transfer(shell::State& st, const TransferLook& look) {
    TransferHooks hooks;
    hooks.answer = [&st, &look](std::string_view answer) { show_answer(st, look, answer); };
    hooks.progress = [&st](int group) { progress_cell(st, group); };
    hooks.pause = [&st](int ms) { st.timer.DELAY(ms); };
    return Transfer(st.port, st.settings.PC_COM, std::move(hooks));
}

// The repeater would decode two tones but has none to send on channel 1.
bool dual_tone_without_encode(const model::Image& img) {
    return (img(model::B_FLAGS_B) & DUAL_TONE_BIT) != 0 && img(B_ENCODE_TONE_1) == 0;
}

void send(shell::State& st) {
    if (dual_tone_without_encode(st.MAP)) {
        dual_tone_warning(st);
        return;
    }
    st.HELPIDX = SEND_LOOK.help;
    // The image is made ready before the prompt, and stays so if the user cancels.
    if (st.settings.PC_MULT == 1) st.MAP(model::B_CHANNELS) = model::CHANNEL_COUNT;
    st.MAP(model::B_CHECKSUM) = model::CHECKSUM(st.MAP);
    if (!cable_prompt(st, SEND_LOOK)) return;
    clear_prompt(st);

    Transfer link = transfer(st, SEND_LOOK);
    if (!link.request(protocol::REQUEST_SEND)) return outcome_box(st, SEND_LOOK, Outcome::NOT_RESPONDING);
    progress_bar(st);
    st.timer.DELAY(PAUSE_MS);
    st.win.CURSOR();
    if (!link.send_blocks(st.MAP)) return outcome_box(st, SEND_LOOK, Outcome::TIMEOUT);
    st.win.CURSOR(1);
    const bool stored = link.closing_checksum(st.MAP) == std::string(1, static_cast<char>(st.MAP(model::B_CHECKSUM)));
    outcome_box(st, SEND_LOOK, stored ? Outcome::COMPLETE : Outcome::CHECKSUM_ERROR);
}

void receive(shell::State& st) {
    st.HELPIDX = RECEIVE_LOOK.help;
    if (!cable_prompt(st, RECEIVE_LOOK)) return;
    clear_prompt(st);

    Transfer link = transfer(st, RECEIVE_LOOK);
    if (!link.request(protocol::REQUEST_RECEIVE)) return outcome_box(st, RECEIVE_LOOK, Outcome::NOT_RESPONDING);
    st.win.CURSOR();
    progress_bar(st);
    // An image that did not come in whole is no image: the one in memory stays.
    const auto received = link.receive_groups();
    if (!received) return outcome_box(st, RECEIVE_LOOK, Outcome::TIMEOUT);
    st.MAP = *received;
    st.win.CURSOR(1);
    const bool intact = model::CHECKSUM(st.MAP) == st.MAP(model::B_CHECKSUM);
    outcome_box(st, RECEIVE_LOOK, intact ? Outcome::COMPLETE : Outcome::CHECKSUM_ERROR);
    // Also after a checksum error: the image in memory is the one received.
    model::BAND_FROM_IMAGE(st.MAP, st.run);
    st.win.CURSOR();
    first_if_mark(st);
}

}  // namespace

void RADIO(shell::State& st) {
    const std::string zones = st.mouse.MT_SAVE();
    st.mouse.MT_CLEAR();
    st.mouse.MT_SET(shell::key::ENTER, 1, 0, 0, 24, 79);
    st.mouse.MT_SET(shell::key::ESC, 2, 0, 0, 24, 79);
    st.mouse.MT_SET(shell::key::F1, 1, 0, 73, 0, 78);  // the title bar's help hint
    st.win.CURSOR(1);
    switch (st.RCHOICE) {
    case SEND: send(st); break;
    case RECEIVE: receive(st); break;
    case BAND: change_band(st); break;
    default: break;
    }
    st.mouse.MT_CLEAR();
    st.mouse.MT_RESTORE(zones);
}

}  // namespace lnk
