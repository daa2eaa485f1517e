#include "screens/band.h"

#include <string>
#include <string_view>

#include "core/rules_channel.h"
#include "core/session.h"
#include "native/mouse.h"
#include "screens/questions.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/yes_no.h"

namespace screens {

namespace {

// The menu's items are the bands in their order, one a row from FIRST_ROW; a
// left click on an item gives the key of its first character, which picks it.
constexpr ui::Rect MENU{6, 37, 13, 53};
constexpr int HEADING_ROW = 7, FIRST_ROW = 9, ITEM_COL = 40, ZONE_RIGHT = 50;
static_assert(FIRST_ROW + static_cast<int>(core::BANDS.size()) <= MENU.bottom, "the bands fit the menu");

// The band menu; the item chosen, 0 after Esc.
int band_menu(ui::Ui& ui, core::Session& session) {
    int choice = static_cast<int>(core::band_of(session.run)) + 1;
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.windows.BOX(MENU, ui.frames.DOUBLE);
        ui.screen.say(HEADING_ROW, ITEM_COL, "Select Band");
        for (const core::BandRules& b : core::BANDS) {
            const int row = FIRST_ROW + static_cast<int>(b.band);
            ui.mouse.MT_SET(b.menu[0], 1, row, ITEM_COL, row, ZONE_RIGHT);
            ui.console.prompt(row, ITEM_COL, b.menu);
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
        const core::Band band = core::BANDS[static_cast<std::size_t>(picked - 1)].band;
        // Each band counts for itself: an image with both band bits set holds VHF and 800 alike.
        if (!session.run.holds(band) && confirmed(ui, session)) {
            core::BAND_DEFAULTS(session.MAP, band, session.run);
            core::set_band(session.run, band);
        }
    }
    ui.windows.PAINT(ui::PaintArea::under(MENU.with_shadow()));
}

}  // namespace screens
