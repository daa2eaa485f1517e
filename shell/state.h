// The one program state: every program-wide value lives here from start-up to
// exit, and is passed by reference to every command.
#pragma once
#include <string>

#include "link/serial.h"
#include "model/image.h"
#include "native/files.h"
#include "native/mouse.h"
#include "native/screen.h"
#include "native/timer.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "shell/colors.h"
#include "shell/console.h"
#include "shell/settings.h"
#include "shell/windows.h"

namespace shell {

struct State {
    explicit State(platform::Machine& machine, bool color);

    platform::Machine& pc;

    // The native library.
    native::Files files;
    native::Screen scr;
    native::Mouse mouse;
    native::Timer timer;

    // The console: colour schemes, frames, windows, menus and fields.
    bool COLOR;
    Schemes schemes;
    FrameSets frames;
    Windows win;
    Console con;

    // The serial port the transfer uses.
    lnk::SerialPort port;

    // Program settings and the run settings that govern how the image is read.
    Settings settings;
    model::RunSettings run;
    bool DEBUG = false;
    bool CLOCK = false;        // the on-screen clock is installed
    bool HELP = false;         // the help file is available
    int HELP_HANDL = -1;
    int TONE = 3;              // the system tone choice

    // The personality image and what the program knows of it.
    model::Image MAP;
    bool SAVED = true;
    std::string HELPIDX = "~NONE";

    // Choice variables keep their values between openings.
    int CHOICE = 0;
    int MCHOICE = 0;
    int DCHOICE = 0;
    int RCHOICE = 0;
    int HCHOICE = 0;

    // The printer, and where it stands; kept for the whole run.
    platform::Printer printer;
    int printer_row = 0;
    int printer_col = 0;

    // What the title bar shows.
    TitleBar title();
    // Makes a scheme the current colour, by its member (&Schemes::NORMAL).
    void color(std::string_view Schemes::*scheme) { set_color(scr, schemes.*scheme); }
};

}  // namespace shell
