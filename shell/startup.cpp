/*
 * Takes the program from a blank screen to the point where the main menu can run. The settings
 * come from the file, the switches are laid over them, and the run settings and default image are
 * derived from the result, so these steps must keep their order. A request for the usage box
 * leaves before the help file, mouse, timer or port is touched.
 */
#include "shell/startup.h"

#include <array>

#include "model/image.h"
#include "shell/help.h"
#include "shell/keys.h"
#include "shell/notice.h"
#include "shell/port.h"
#include "shell/settings.h"
#include "shell/state.h"

namespace shell {

namespace {

struct Line {
    int row;
    int col;
    const char* text;
};

constexpr std::array<Line, 7> USAGE_LINES{{
    {7, 18, "Usage:  QBT610 [-h] [-c1/c2] [-48] [-o] [-b]"},
    {9, 19, "-h:     Prints this message"},
    {10, 19, "-c1/c2: Select com1 or com2"},
    {11, 19, "-48:    Change 1st IF to 48 MHz"},
    {12, 19, "-o:     VHF channel step: 6.25 kHz"},
    {13, 19, "-b:     Force black & white mode "},
    {14, 19, "        {LCD monochrome displays}"},
}};

// The mouse kinds MRESET reports, as start-up names them.
const char* mouse_message(int kind) {
    switch (kind) {
    case 1: return "Microsoft Mouse Installed";
    case 2: return "Mouse Installed";
    case 3: return "Mouse Systems Mouse Installed";
    default: return "";
    }
}

void usage_box(State& st) {
    st.color(&Schemes::SPECIAL4);
    st.win.BOX(6, 15, USAGE_BOX_BOTTOM, 72, st.frames.DOUBLE);
    for (const Line& l : USAGE_LINES) st.scr.say(l.row, l.col, l.text);
    set_color(st.scr, "");
    st.scr.say(18, 0, " ");
    st.scr.set_cursor(18, 1);
}

void read_settings(State& st) {
    // An empty optional stands for a file that could not be read; decode_settings takes it too, so
    // the settings are filled in either way.
    std::optional<int> byte = read_settings_file(st.files);
    st.settings = decode_settings(byte);
    if (byte) return;
    st.scr.say(2, 2, "FILE --> QBT610.LCL not found...Using default settings...");
    st.con.wait_key(2.0);
}

void open_help(State& st) {
    std::string path = help_file_path(st.files);
    if (!st.files.F_EXIST(path)) {
        // HELP_HANDL keeps its -1 here and F1 stays unbound.
        st.HELP = false;
        return;
    }
    st.HELP_HANDL = st.files.F_OPEN(path);
    st.HELP = true;
    bind_help(st);
}

void set_up_mouse(State& st) {
    if (st.mouse.ISMOUSE()) {
        int kind = st.mouse.MRESET();
        st.scr.say(24, 2, mouse_message(kind));
        st.mouse.MSETCURS(32767, 32512);
        st.mouse.MUNHIDE();
        st.mouse.MKEYBOARD(true);
    } else {
        st.scr.say(24, 2, "No Mouse Installed");
    }
    st.con.wait_key(1.0);
}

}  // namespace

bool color_wanted(bool display_color, std::span<const std::string> arguments) {
    // The switches are tried on a throwaway Settings, so the colour question can be answered
    // before a State exists; its constructor needs the answer.
    Settings probe;
    apply_switches(probe, arguments);
    return display_color && !probe.force_monochrome;
}

bool startup(State& st, std::span<const std::string> arguments) {
    set_color(st.scr, "");
    st.scr.clear(0, 0, 24, 79);
    st.scr.set_cursor(0, 0);
    read_settings(st);
    st.DEBUG = false;
    st.CLOCK = false;
    st.scr.VID_INIT();
    st.TONE = 3;

    // Comes after the file is read, so a switch such as -c2 overrides the stored port.
    apply_switches(st.settings, arguments);
    st.run = initial_run_settings(st.settings);
    st.DEBUG = st.settings.DEBUG;
    if (st.settings.usage_requested) {
        usage_box(st);
        return false;
    }
    apply_kalvorin(st.settings);

    // F1 is released first; only open_help binds it again, and only when the file exists.
    st.con.unbind(key::F1);
    st.win.CURSOR();
    open_help(st);
    st.color(&Schemes::NORMAL);
    st.win.PAINT(st.title());
    set_up_mouse(st);
    if (!st.HELP) {
        notice(st, "Help File: QBT610.HLP not found", false);
        // Paints over the notice box, which does not restore what it covered.
        st.win.PAINT(st.title());
    }
    // Pairs with REST_TIMER in the shutdown and fault endings.
    st.timer.SAVE_TIMER();
    if (open_port(st) < 0) report_port_failure(st);
    st.MAP = model::DEFAULT_IMAGE(st.run);
    return true;
}

}  // namespace shell
