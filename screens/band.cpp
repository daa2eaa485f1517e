#include "screens/band.h"

#include <array>
#include <string>
#include <string_view>

#include "core/session.h"
#include "native/mouse.h"
#include "screens/questions.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/yes_no.h"

namespace screens {

namespace {

// The menu's items in their order; a left click on an item gives the key
// of its first character, which picks it.
struct BandItem {
    core::Band band;
    int row;
    std::string_view prompt;
};
constexpr std::array<BandItem, 3> BAND_ITEMS{{
    {core::Band::VHF, 9, "VHF 150-174"},
    {core::Band::UHF, 10, "UHF 400-512"},
    {core::Band::B800, 11, "800 850-870"},
}};
constexpr ui::Rect MENU{6, 37, 13, 53};
constexpr int HEADING_ROW = 7, ITEM_COL = 40, ZONE_RIGHT = 50;

int item_of(core::Band band) {
    for (std::size_t i = 0; i < BAND_ITEMS.size(); ++i)
        if (BAND_ITEMS[i].band == band) return static_cast<int>(i) + 1;
    return 1;
}

// Each flag counts for itself: an image with both band bits set holds VHF and 800 alike.
bool is_current(const core::RunSettings& run, core::Band band) {
    switch (band) {
    case core::Band::VHF: return run.VHF;
    case core::Band::B800: return run.EHM;
    case core::Band::UHF: break;
    }
    return !run.VHF && !run.EHM;
}

// The band menu; the item chosen, 0 after Esc.
int band_menu(ui::Ui& ui, core::Session& session) {
    int choice = item_of(core::band_of(session.run));
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.windows.BOX(MENU, ui.frames.DOUBLE);
        ui.screen.say(HEADING_ROW, ITEM_COL, "Select Band");
        for (const BandItem& item : BAND_ITEMS) {
            ui.mouse.MT_SET(item.prompt[0], 1, item.row, ITEM_COL, item.row, ZONE_RIGHT);
            ui.console.prompt(item.row, ITEM_COL, item.prompt);
        }
    }
    return ui.console.menu_to(choice, "BAND");
}

// A change rewrites every channel's frequencies: the user says so first.
bool confirmed(ui::Ui& ui, const core::Session& session) {
    return ui::ask_yes_no(ui, question(session.SAVED ? Question::BAND_SAVED : Question::BAND_UNSAVED));
}

}  // namespace

void change_band(ui::Ui& ui, core::Session& session) {
    ui.HELPIDX = "~BAND";
    const int picked = band_menu(ui, session);
    if (picked != 0) {
        const core::Band band = BAND_ITEMS[static_cast<std::size_t>(picked - 1)].band;
        if (!is_current(session.run, band) && confirmed(ui, session)) {
            core::BAND_DEFAULTS(session.MAP, band, session.run);
            core::set_band(session.run, band);
        }
    }
    ui.windows.PAINT(ui::PaintArea::under(MENU.with_shadow()));
}

}  // namespace screens
