#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace {

constexpr ui::Rect BOX{6, 20, 10, 50};
constexpr ui::Zone OWN_ZONE{ui::key::ENTER, platform::BUTTON_LEFT, BOX};

struct Rig {
    Rig() {
        // A recognisable screen under the dialog, and zones and a topic of the screen it opens over.
        for (int r = 0; r < platform::ROWS; ++r)
            for (int c = 0; c < platform::COLS; ++c)
                machine.screen.at(r, c) = {static_cast<std::uint8_t>('a' + (r + c) % 26), 0x21};
        ui::standard_zones(ui.mouse, ui::LeftAnywhere::NOTHING);
        ui.HELPIDX = "~BEFORE";
    }
    // What the dialog does while it is open: its box and a zone of its own.
    void draw() {
        ui.windows.BOX(BOX, ui.frames.DOUBLE);
        ui::set_zone(ui.mouse, OWN_ZONE);
    }

    platform::Headless term;
    platform::Machine machine{term, term};
    ui::Ui ui{machine, true};
};

TEST(Dialog, LeavingGivesBackWhatItTookAndNothingElse) {
    const struct {
        const char* what;
        std::optional<ui::Rect> area;
        ui::Zones zones;
        std::optional<std::string_view> topic;
    } cases[] = {
        {"all three", BOX.with_shadow(), ui::Zones::OWN, "~MINE"},
        {"the area only", BOX.with_shadow(), ui::Zones::KEPT, std::nullopt},
        {"zones and topic, repainted by the caller", std::nullopt, ui::Zones::OWN, "~MINE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const platform::TextBuffer before = rig.machine.screen;
        const std::vector<native::HotZone> zones_before = rig.ui.mouse.zones();
        {
            const ui::Dialog dialog(rig.ui, c.area, c.zones, c.topic);
            EXPECT_EQ(rig.ui.mouse.zones().empty(), c.zones == ui::Zones::OWN) << "its own zones start on an empty table";
            EXPECT_EQ(rig.ui.HELPIDX, c.topic.value_or("~BEFORE"));
            rig.draw();
        }
        EXPECT_EQ(rig.machine.screen.cells == before.cells, c.area.has_value());
        std::vector<native::HotZone> zones_after = zones_before;
        if (c.zones == ui::Zones::KEPT) zones_after.push_back({ui::key::ENTER, platform::BUTTON_LEFT, 6, 20, 10, 50});
        EXPECT_EQ(rig.ui.mouse.zones(), zones_after);
        EXPECT_EQ(rig.ui.HELPIDX, "~BEFORE");
        EXPECT_EQ(rig.machine.mouse.hide_level, 0);
    }
}

// A dialog left before its scope ends (the file dialog closes, then says why)
// gives back once: what is drawn after leaving stays.
TEST(Dialog, LeaveActsOnce) {
    Rig rig;
    const platform::TextBuffer before = rig.machine.screen;
    {
        ui::Dialog dialog(rig.ui, BOX.with_shadow(), ui::Zones::OWN, "~MINE");
        rig.draw();
        dialog.leave();
        EXPECT_EQ(rig.machine.screen.cells, before.cells);
        rig.ui.screen.say(8, 30, "after");
    }
    EXPECT_EQ(platform::row_text(rig.machine.screen, 8, 30, 5), "after");
}

// A fault's report is written over the screen as the fault found it, so a
// dialog that a fault ends leaves its box, zones and topic in place.
TEST(Dialog, AFaultEndingTheDialogLeavesItsScreenZonesAndTopic) {
    Rig rig;
    platform::TextBuffer drawn;
    std::vector<native::HotZone> own_zones;
    try {
        const ui::Dialog dialog(rig.ui, BOX.with_shadow(), ui::Zones::OWN, "~MINE");
        rig.draw();
        drawn = rig.machine.screen;
        own_zones = rig.ui.mouse.zones();
        throw std::runtime_error("serial port gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(rig.machine.screen.cells, drawn.cells);
    EXPECT_EQ(rig.ui.mouse.zones(), own_zones);
    EXPECT_EQ(rig.ui.HELPIDX, "~MINE");
}

}  // namespace
