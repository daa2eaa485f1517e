// qbt610-radio: the repeater's end of the cable, for demonstrations and as
// the tests' peer.
#include <cstdio>
#include <string>
#include <vector>

#include "core/protocol.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/serial_ports.h"
#include "platform/signal_descriptor.h"
#include "platform/symbolic_link.h"
#include "tools/radio/cable.h"
#include "tools/radio/line.h"
#include "tools/radio/options.h"
#include "tools/radio/station.h"

namespace {

// Returns the exit status 1, so main can report and leave in one statement; a command line that
// makes no sense ends with 2 instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "qbt610-radio: %s\n", message.c_str());
    return 1;
}

}  // namespace

// Everything that can be refused is settled before the path is printed: options, image, log,
// signals, then the device or the pseudo-terminal with its link. A caller that reads the path from
// standard output can therefore open it at once.
int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    std::string error;
    const auto options = radio::parse_options(args, error);
    if (!options) {
        std::fprintf(stderr, "qbt610-radio: %s\nTry 'qbt610-radio --help' for more information.\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(radio::USAGE, stdout);
        return 0;
    }
    if (options->version) {
        std::printf("qbt610-radio %s\n", QBT610_VERSION);
        return 0;
    }
    const radio::Options& o = *options;

    core::Image image;
    std::string said;
    if (!radio::load_image(o.image_path, image, said)) return fail(said);
    // Text in said after a success is a notice, not an error: the image file is not there yet and
    // the default image stands in.
    if (!said.empty()) std::fprintf(stderr, "qbt610-radio: %s\n", said.c_str());
    radio::Repeater repeater = radio::repeater_of(o, image);

    std::FILE* log = nullptr;
    // Mode "w" empties an earlier log. Without a log path the pointer stays null.
    if (!o.log_path.empty() && !(log = std::fopen(o.log_path.c_str(), "w")))
        return fail("cannot write " + o.log_path);

    // Signals arrive as input, so the line ends between two bytes.
    const platform::SignalDescriptor ends;
    if (!ends.ok()) return fail("no signal descriptor");
    platform::ignore_broken_pipes();

    const radio::LineSetup setup = radio::line_setup_of(o, log);
    radio::MonotonicClock clock;

    int status = 0;
    if (!o.device_path.empty()) {
        platform::SerialDevice device;
        const platform::LineSettings line{core::protocol::BAUD, core::protocol::DATA_BITS,
                                          core::protocol::PARITY[0], core::protocol::STOP_BITS};
        if (!device.open(o.device_path, line)) return fail(platform::open_failure_text(o.device_path, device.open_error()));
        std::printf("%s\n", o.device_path.c_str());
        // Standard output into a pipe is buffered in full, so without the flush a waiting reader
        // would not see the path while run holds the program.
        std::fflush(stdout);
        radio::DeviceCable cable(device);
        radio::Line run(cable, repeater, clock, setup);
        status = run.run(ends.fd());
    } else {
        platform::PseudoTerminal pty;
        if (!pty.open()) return fail("no pseudo-terminal");
        if (!o.link_path.empty() && !platform::make_symbolic_link(o.link_path, pty.slave_path()))
            return fail("cannot make the link " + o.link_path);
        std::printf("%s\n", pty.slave_path().c_str());
        std::fflush(stdout);
        radio::PseudoTerminalCable cable(pty);
        radio::Line run(cable, repeater, clock, setup);
        status = run.run(ends.fd());
        // Done while pty is still in scope, since its slave path is needed here too.
        if (!o.link_path.empty()) platform::remove_symbolic_link(o.link_path, pty.slave_path());
    }
    // The Line that held this pointer ended with its block above, so it cannot write to the closed
    // log.
    if (log) std::fclose(log);
    return status;
}
