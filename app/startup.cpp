/*
 * Prepares the screen, the session, the help file, the mouse and the port, in that order, and
 * leaves the results in ui and session for the main menu. The stored settings are read first
 * because the switches are laid over them. A request for the usage box returns before the help
 * file is opened, the timer saved or the port opened, and run_program then skips the shutdown
 * sequence.
 */
#include "app/startup.h"

#include "app/settings.h"
#include "core/image.h"
#include "core/session.h"
#include "screens/port.h"
#include "screens/startup_screens.h"
#include "screens/title_bar.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace app {

namespace {

Settings read_settings(ui::Ui& ui) {
    const std::optional<int> byte = read_settings_file(ui.files);
    if (!byte) screens::settings_missing(ui);
    return decode_settings(byte);
}

// Without a help file HELP_HANDL is left untouched, and HELP set to false makes startup show the
// message for it later.
void open_help(ui::Ui& ui) {
    std::string path = ui::help_file_path(ui.files);
    if (!ui.files.F_EXIST(path)) {
        ui.HELP = false;
        return;
    }
    ui.HELP_HANDL = ui.files.F_OPEN(path);
    ui.HELP = true;
    ui::bind_help(ui);
}

void set_up_mouse(ui::Ui& ui) {
    const bool present = ui.mouse.ISMOUSE();
    int kind = 0;
    if (present) {
        kind = ui.mouse.MRESET();
        ui.mouse.MSETCURS(32767, 32512);
        ui.mouse.MUNHIDE();
        ui.mouse.MKEYBOARD(true);
    }
    screens::mouse_message(ui, present, kind);
}

}  // namespace

// Empty settings will do, as only force_monochrome is read. The scan ends at -H, so a -B after it
// has no effect here.
bool color_wanted(bool display_color, std::span<const std::string> arguments) {
    return display_color && !apply_switches({}, arguments).force_monochrome;
}

bool startup(ui::Ui& ui, core::Session& session, std::span<const std::string> arguments) {
    ui::set_color(ui.screen, "");
    ui.screen.clear(0, 0, 24, 79);
    ui.screen.set_cursor(0, 0);
    const Settings stored = read_settings(ui);
    ui.CLOCK = false;
    ui.screen.VID_INIT();

    const Switched switched = apply_switches(stored, arguments);
    session.settings = switched.settings;
    session.run = switched.run;
    session.DEBUG = switched.DEBUG;
    if (switched.usage_requested) {
        screens::usage_box(ui);
        return false;
    }
    // Follows the switches, so the edition is settled before the title bar and the port use the
    // session.
    apply_kalvorin(session.settings);

    ui.console.unbind(ui::key::F1);
    ui.windows.CURSOR();
    open_help(ui);
    ui.color(&ui::Schemes::NORMAL);
    ui.windows.PAINT(screens::title_bar(ui, session));
    set_up_mouse(ui);
    if (!ui.HELP) {
        screens::help_missing(ui);
        ui.windows.PAINT(screens::title_bar(ui, session));
    }
    ui.timer.SAVE_TIMER();
    // A port that does not open is reported but does not stop start-up.
    if (core::open_port(session) < 0) screens::report_port_failure(ui, session);
    session.MAP = core::DEFAULT_IMAGE(session.run);
    return true;
}

}  // namespace app
