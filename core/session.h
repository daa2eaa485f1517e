// What the program knows of the repeater's data and line for the whole run:
// the image and how it is read, the settings and editions, whether the image
// is saved, the serial port, and the printer and where it stands.
#pragma once

#include "core/image.h"
#include "core/program_settings.h"
#include "core/serial.h"
#include "platform/printer.h"

namespace platform {
class Machine;
}

namespace core {

struct Session {
    // With a machine, the port's and the printer's waits run through its event pump.
    explicit Session(platform::Machine* machine = nullptr) : port(machine), printer(machine) {}

    Settings settings;
    RunSettings run;     // how the image is read: band, step, first IF
    bool DEBUG = false;  // the answer bytes of the line are shown

    Image MAP;
    bool SAVED = true;

    SerialPort port;

    // The printer, and where it stands; kept for the whole run.
    platform::Printer printer;
    int printer_row = 0;
    int printer_col = 0;
};

// Opens the serial port PC_COM names with the line settings of the exchange;
// 0 on success, negative when the port cannot be had.
int open_port(Session& session);

}  // namespace core
