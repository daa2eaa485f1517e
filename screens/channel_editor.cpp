#include "screens/channel_editor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/editions.h"
#include "core/encoding.h"
#include "core/rules_channel.h"
#include "core/session.h"
#include "core/tables.h"
#include "platform/cp437.h"
#include "ui/beep.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/navigation.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace {

// The editors work on the image in its own terms.
using namespace core;

namespace key = ui::key;
using ui::Schemes;

// The window and its fields.
constexpr ui::Rect WINDOW{8, 22, 14, 57};
constexpr int TITLE_COL = 32;
constexpr int CHANNEL_ROW = 9;
constexpr int FREQ_COL = 25;
constexpr int TONE_COL = 40;
constexpr int FREQ_ENTRY_COL = 29;
constexpr int TONE_ENTRY_COL = 47;
constexpr int FIELD_CELLS = 12;  // label and value, all under the highlight
constexpr int HIGHLIGHT_COLOR = 62;
constexpr int HIGHLIGHT_MONO = 7;

constexpr int STATUS_ROW = 24;
constexpr std::string_view MULTI_STATUS = "<PGUP>/<PGDN> To Change Channels or <ESC> to exit";
constexpr int MULTI_STATUS_COL = 16;
constexpr std::string_view SINGLE_STATUS = "Edit Channel Data";
constexpr int SINGLE_STATUS_COL = 31;


enum Tone { TX, RX, ENC };

struct Prompt {
    std::string_view text;
    int column = 0;
};

// The tone prompts of each edition.
struct Prompts {
    Edition edition;
    std::array<Prompt, 3> tones;
};
constexpr std::array<Prompts, EDITION_COUNT> PROMPTS{{
    {Edition::STANDARD, {{{"Enter transmit tone and press <Enter>", 19}, {"Enter receive tone and press <Enter>", 19}, {}}}},
    {Edition::KALVORIN,
     {{{"Enter Emergency Decode PL tone and press <Enter>", 11}, {"Enter Repeater Decode tone and press <Enter>", 11}, {}}}},
    {Edition::WQZ,
     {{{"Enter Car-Car Decode PL tone and press <Enter>", 12},
       {"Enter Car-Base Decode tone and press <Enter>", 11},
       {"Enter Encode tone and press <Enter>", 19}}}},
}};
static_assert(keyed_in_order(PROMPTS, &Prompts::edition, EDITION_COUNT), "PROMPTS is keyed by Edition");

// Warning boxes share one saved area, the larger box's; the zero decode box is smaller.
constexpr ui::Rect CONFLICT_BOX{10, 37, 17, 76};
constexpr ui::Rect ZERO_BOX{10, 37, 16, 69};
constexpr int BOX_TEXT_COL = 41;

struct FreqEntry {
    int row;
    std::string_view prompt;
    double Channel::*value;
    bool transmit;
    std::string_view name;
};
constexpr int FREQ_PROMPT_COL = 19;
constexpr std::array<FreqEntry, 2> FREQ_ENTRIES{{
    {11, "Enter transmit frequency and press <Enter>", &Channel::TX_FREQ, true, "TX_FREQ"},
    {12, "Enter receive frequency and press <Enter>", &Channel::RX_FREQ, false, "RX_FREQ"},
}};

struct ToneField {
    int row;
    std::string Channel::*value;
    std::string_view name;
};
constexpr std::array<ToneField, 3> TONE_FIELDS{{
    {11, &Channel::TX_TONE, "TX_TONE"},
    {12, &Channel::RX_TONE, "RX_TONE"},
    {10, &Channel::ENC_TONE, "ENC_TONE"},
}};

// The tone pick list: its box, list area and scroll arrows.
constexpr ui::Rect LIST_BOX{13, 54, 21, 64};
constexpr ui::Rect LIST{14, 57, 20, 61};
constexpr int LIST_TITLE_COL = 56;
constexpr int ARROW_COL = 64;
constexpr std::array<ui::Zone, 3> LIST_ZONES{{
    {key::MOUSE_PICK, platform::BUTTON_LEFT, LIST},
    {key::UP, platform::BUTTON_LEFT, {LIST.top, ARROW_COL, LIST.top, ARROW_COL}},
    {key::DOWN, platform::BUTTON_LEFT, {LIST.bottom, ARROW_COL, LIST.bottom, ARROW_COL}},
}};

class ChannelEditor {
public:
    explicit ChannelEditor(ui::Ui& ui, core::Session& session)
        : ui_(ui), session_(session),
          edition_(edition_of(session.settings.PC_KALVORI, session.settings.PC_WQZ)),
          prompts_(PROMPTS[static_cast<std::size_t>(edition_)].tones),
          conflicts_(tone_conflicts(edition_)),
          labels_(tone_labels(edition_)) {}

    void run() {
        const ui::Dialog dialog(ui_, std::nullopt, ui::Zones::OWN);  // the window is repainted over
        open();
        for (;;) {
            draw();
            const int k = ui_.console.wait_key();
            if (k == key::F1) {
                ui::HELP(ui_);
                continue;
            }
            if (k == key::ESC) break;
            if (k == key::ENTER || (k >= '0' && k <= '9')) {
                enter(k == key::ENTER ? 0 : k);
            } else if (k == key::LEFT || k == key::RIGHT) {
                if (col_ == TONE_COL) {
                    col_ = FREQ_COL;
                    if (row_ == 10) row_ = 11;
                } else {
                    col_ = TONE_COL;
                }
            } else if (k == key::UP || k == key::DOWN) {
                vertical(k == key::UP);
            }
            show_status();
            store();
            page();
        }
        close();
    }

private:
    void open() {
        {
            const native::PointerHidden hidden(ui_.mouse);
            if (multi()) {
                ui_.HELPIDX = "~MULTI-FREQS";
                ui_.color(&Schemes::NORMAL);
                ui_.screen.say(STATUS_ROW, MULTI_STATUS_COL, MULTI_STATUS);
            } else {
                ui_.HELPIDX = "~FREQUENCIES";
            }
            ui_.color(&Schemes::SPECIAL1);
            ui_.windows.BOX(WINDOW, ui_.frames.DOUBLE);
            ui_.screen.say(WINDOW.top, TITLE_COL, " Frequency Data ");
        }
        ui::standard_zones(ui_.mouse, ui::LeftAnywhere::NOTHING);

        channel_ = 1;
        row_ = 11;
        col_ = FREQ_COL;
        decode();
    }

    void close() {
        ui_.color(&Schemes::NORMAL);
        ui_.windows.PAINT(ui::PaintArea::under(WINDOW.with_shadow()));
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        ui_.windows.CURSOR();
    }

    bool multi() const { return session_.settings.PC_MULT == 1; }

    // An image without a step still shows its tones; its frequencies show as asterisks.
    void decode() {
        if (auto ch = DECODE_CHANNEL(session_.MAP, session_.run, channel_)) {
            ch_ = *ch;
            has_step_ = true;
            return;
        }
        has_step_ = false;
        ch_ = {};
        ch_.TX_FREQ = ch_.RX_FREQ = std::numeric_limits<double>::quiet_NaN();
        for (int t = TX; t <= ENC; ++t)  // record bytes 5, 6 and 7
            ch_.*TONE_FIELDS[static_cast<std::size_t>(t)].value = TONE_TEXT(session_.MAP(record_byte(channel_, 5 + t)));
    }

    void draw() {
        {
            const native::PointerHidden hidden(ui_.mouse);
            ui_.color(&Schemes::SPECIAL1);
            char channel[16];
            std::snprintf(channel, sizeof channel, "Channel %2d", channel_);
            ui_.screen.say(CHANNEL_ROW, FREQ_COL, channel);
            ui_.screen.say(11, FREQ_COL, "Tx: " + freq_text(ch_.TX_FREQ));
            ui_.screen.say(12, FREQ_COL, "Rx: " + freq_text(ch_.RX_FREQ));
            for (std::size_t t = 0; t < TONE_FIELDS.size(); ++t) {
                if (labels_[t].empty()) continue;
                ui_.screen.say(TONE_FIELDS[t].row, TONE_COL, std::string(labels_[t]) + ch_.*TONE_FIELDS[t].value);
            }
            ui_.screen.SCR_SETATT(row_, col_, row_, col_ + FIELD_CELLS - 1,
                               ui_.COLOR ? HIGHLIGHT_COLOR : HIGHLIGHT_MONO);
        }
        ui_.windows.CURSOR();
    }

    void vertical(bool up) {
        if (edition_ == Edition::WQZ && col_ == TONE_COL) {
            if (up)
                row_ = row_ == 10 ? 12 : row_ - 1;
            else
                row_ = row_ == 12 ? 10 : row_ + 1;
        } else {
            row_ = row_ == 11 ? 12 : 11;
        }
    }

    // Enter or a digit on the highlighted field; the digit is its first key.
    void enter(int first) {
        if (!has_step_) return;  // store() says why on row 24
        if (first != 0) ui_.console.unread(first);
        if (col_ == FREQ_COL)
            frequency_entry(FREQ_ENTRIES[static_cast<std::size_t>(row_ - 11)]);
        else
            tone_entry(row_ == 10 ? ENC : row_ == 11 ? TX : RX);
    }

    void prompt(std::string_view text, int column) {
        ui_.color(&Schemes::NORMAL);
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        ui_.screen.say(STATUS_ROW, column, text);
        ui_.color(&Schemes::SPECIAL1);
    }

    void frequency_entry(const FreqEntry& e) {
        prompt(e.prompt, FREQ_PROMPT_COL);
        const FrequencyRange r = frequency_range(band_of(session_.run), e.transmit);
        const double old = ch_.*e.value;
        ui::Value value(old);
        ui_.windows.CURSOR(1);
        const int end = ui_.console.get(e.row, FREQ_ENTRY_COL, value, e.name, "999.9999", [r](const ui::Value& v) {
            return v.number() >= r.low && v.number() <= r.high;
        });
        ui_.windows.CURSOR();
        // A value accepted as shown keeps the channel's own frequency: four
        // decimals round the fifth of the 6.25 kHz grid, which the snap would
        // otherwise move down a whole step.
        double f = old;
        if (end != key::ESC) {
            session_.SAVED = false;
            if (freq_text(value.number()) != freq_text(old)) f = value.number();
        }
        ch_.*e.value = SNAP_FREQ(f, ch_.STEP);
    }

    void tone_entry(Tone t) {
        const ToneField& field = TONE_FIELDS[t];
        prompt(prompts_[t].text, prompts_[t].column);
        std::string& tone = ch_.*field.value;
        const std::string old = tone;
        ui::Value value(tone);
        ui_.windows.CURSOR(1);
        const int end = ui_.console.get(field.row, TONE_ENTRY_COL, value, field.name, "@!K");
        ui_.windows.CURSOR();
        // Abandoned, the record keeps the tone it had when the field opened,
        // even when Up or Down restarted the field on what had been typed.
        const std::string text = end == key::ESC ? old : value.text();
        if (end != key::ESC) session_.SAVED = false;

        if (const auto pos = MATCH_TONE(text)) {
            tone = CTCSS[static_cast<std::size_t>(*pos - 1)];
        } else {
            ui::warning_beep(ui_);
            tone = CTCSS[static_cast<std::size_t>(find_tone(1) - 1)];
        }

        if (t == TX && check_tone_conflict(ch_.TX_TONE, ch_.RX_TONE, edition_)) {
            warning(conflicts_.transmit, CONFLICT_BOX);
        } else if (t == RX) {
            if (check_decode_tone(ch_.RX_TONE)) {
                warning(ZERO_DECODE, ZERO_BOX);
                ch_.RX_TONE = stored_decode_tone(ch_.RX_TONE);
            } else if (check_tone_conflict(ch_.TX_TONE, ch_.RX_TONE, edition_)) {
                warning(conflicts_.receive, CONFLICT_BOX);
            }
        }
    }

    void warning(const Warning& lines, const ui::Rect& box) {
        ui::warning_beep(ui_);
        ui_.color(&Schemes::SPECIAL6);
        const ui::Dialog dialog(ui_, CONFLICT_BOX.with_shadow(), ui::Zones::KEPT);
        ui_.windows.BOX(box, ui_.frames.DOUBLE);
        {
            const native::PointerHidden hidden(ui_.mouse);
            for (std::size_t i = 0; i < lines.size(); ++i)
                if (!lines[i].empty()) ui_.screen.say(box.top + 1 + static_cast<int>(i), BOX_TEXT_COL, lines[i]);
        }
        ui_.console.wait_key();
        ui_.color(&Schemes::SPECIAL1);
    }

    // The tone pick list from position BADTONE; gives the chosen position, or
    // BADTONE itself when the list is left with Esc.
    int find_tone(int BADTONE) {
        const ui::Dialog dialog(ui_, LIST_BOX.with_shadow(), ui::Zones::OWN, "~WRONG TONE");
        ui_.windows.CURSOR();
        ui::standard_zones(ui_.mouse, ui::LeftAnywhere::ENTER);
        ui::set_zones(ui_.mouse, LIST_ZONES);

        // The pointer stays hidden until the list's first hook call shows it.
        ui_.color(&Schemes::SPECIAL3);
        ui_.mouse.MHIDE();
        ui_.windows.BOX(LIST_BOX, ui_.frames.DOUBLE);
        ui_.screen.say(LIST_BOX.top, LIST_TITLE_COL, " Tones ");
        ui_.screen.say(LIST.top, ARROW_COL, platform::cp437("▲"));
        ui_.screen.say(LIST.bottom, ARROW_COL, platform::cp437("▼"));
        ui_.console.stuff({key::LIST_START});

        const std::vector<std::string> tones(CTCSS.begin(), CTCSS.end());
        int highlight_row = LIST.top;
        const ui::PickHook hook = [&](const ui::PickCall& call) {
            highlight_row = LIST.top + call.row;
            return ui::CHKARROWS(ui_.console, ui_.timer);
        };
        int chosen = ui_.console.pick_list(tones, {LIST, BADTONE, 0, hook, "BADTONE"});
        const int end = ui_.console.last_key();
        if (end == key::MOUSE_PICK)
            chosen = std::clamp(chosen + ui_.mouse.MROW() - highlight_row, 1, static_cast<int>(CTCSS.size()));

        ui_.color(&Schemes::SPECIAL1);
        ui_.windows.CURSOR(1);
        return end == key::ESC ? BADTONE : chosen;
    }

    void show_status() {
        ui_.color(&Schemes::NORMAL);
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        if (multi())
            ui_.screen.say(STATUS_ROW, MULTI_STATUS_COL, MULTI_STATUS);
        else
            ui_.screen.say(STATUS_ROW, SINGLE_STATUS_COL, SINGLE_STATUS);
    }

    // Every turn writes the shown channel back; a refusal leaves the record as
    // it was and shows it again, so the screen never shows what is not stored.
    // Only a completed entry makes the data unsaved: a byte the write-back
    // alone changes (a tone code above 39 comes back masked) is the editor's
    // tidying of what it shows, not the user's change.
    void store() {
        const EncodeResult result = ENCODE_CHANNEL(session_.MAP, session_.run, channel_, ch_, edition_ == Edition::WQZ);
        if (result == EncodeResult::OK) return;
        const std::string_view refusal = encode_refusal(result);
        ui_.color(&Schemes::NORMAL);
        ui_.screen.clear(STATUS_ROW, 0, STATUS_ROW, 79);
        ui_.screen.say(STATUS_ROW, (80 - static_cast<int>(refusal.size())) / 2, refusal);
        decode();
    }

    // The most recent key read decides: that of the turn, of the entry, or of
    // the pick list or warning box after it.
    void page() {
        if (!multi()) return;
        const int k = ui_.console.last_key();
        if (k == key::PGUP)
            channel_ = channel_ % CHANNEL_COUNT + 1;
        else if (k == key::PGDN)
            channel_ = (channel_ + CHANNEL_COUNT - 2) % CHANNEL_COUNT + 1;
        else
            return;
        decode();
    }

    ui::Ui& ui_;
    core::Session& session_;
    const Edition edition_;
    const std::array<Prompt, 3>& prompts_;
    const ToneConflicts& conflicts_;
    const ToneLabels& labels_;
    int channel_ = 1;  // CHAN_NUM
    int row_ = 11;     // ROW, COL: the highlighted field
    int col_ = FREQ_COL;
    Channel ch_;
    bool has_step_ = true;
};

}  // namespace

void edit_channels(ui::Ui& ui, core::Session& session) { ChannelEditor(ui, session).run(); }

}  // namespace screens
