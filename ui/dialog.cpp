/*
 * Saves screen, zones and topic in the constructor and puts them back through leave, called early
 * or by the destructor.
 */
#include "ui/dialog.h"

#include <exception>
#include <utility>

#include "ui/ui.h"

namespace ui {

Dialog::Dialog(Ui& ui, std::optional<Rect> area, Zones zones, std::optional<std::string_view> topic)
    : ui_(ui), area_(area), faults_(std::uncaught_exceptions()) {
    if (topic) topic_ = std::exchange(ui.HELPIDX, std::string(*topic));
    if (area_) under_ = ui.windows.SAVE(*area_);
    if (zones == Zones::OWN) {
        zones_ = ui.mouse.MT_SAVE();
        ui.mouse.MT_CLEAR();
    }
}

Dialog::~Dialog() {
    // Compared with the count at opening, not with zero, so a dialog opened while another
    // exception unwinds still restores.
    if (std::uncaught_exceptions() > faults_) return;
    leave();
}

void Dialog::leave() {
    if (std::exchange(left_, true)) return;
    if (zones_) {
        ui_.mouse.MT_CLEAR();
        ui_.mouse.MT_RESTORE(*zones_);
    }
    if (area_) ui_.windows.RSTSCR(*area_, under_);
    if (topic_) ui_.HELPIDX = *topic_;
}

}  // namespace ui
