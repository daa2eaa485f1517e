// qbt610-radio: the repeater's end of the cable, for demonstrations and as
// the tests' peer.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/data_file.h"
#include "core/protocol.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/serial_ports.h"
#include "platform/signal_descriptor.h"
#include "platform/symbolic_link.h"
#include "tools/radio/cable.h"
#include "tools/radio/line.h"
#include "tools/radio/options.h"

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "qbt610-radio: %s\n", message.c_str());
    return 1;
}

// The image held at start: the file's, or the default UHF image when there
// is none yet (the first image received creates it).
bool load_image(const std::string& path, core::Image& image, std::string& error) {
    image = core::DEFAULT_IMAGE(core::RunSettings{});
    if (path.empty()) return true;
    const core::DataFileRead r = core::read_data_file(path, platform::Access::READ);
    if (r.result == core::FileResult::OPEN_FAILED && r.error == ENOENT) return true;
    if (r.error != 0) {
        error = path + ": " + platform::error_text(r.error);
        return false;
    }
    if (r.size != core::IMAGE_SIZE) {
        error = path + ": holds " + std::to_string(r.size) + " bytes, not 128";
        return false;
    }
    image = r.image;
    return true;
}

}  // namespace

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
    if (!load_image(o.image_path, image, error)) return fail(error);
    std::optional<std::uint8_t> firmware;
    if (o.firmware >= 0) firmware = static_cast<std::uint8_t>(o.firmware);
    radio::Repeater repeater(image, o.faults, o.answer_ms, firmware);

    std::FILE* log = nullptr;
    if (!o.log_path.empty() && !(log = std::fopen(o.log_path.c_str(), "w")))
        return fail("cannot write " + o.log_path);

    // Signals arrive as input, so the line ends between two bytes.
    const platform::SignalDescriptor ends;
    if (!ends.ok()) return fail("no signal descriptor");
    platform::ignore_broken_pipes();

    radio::LineSetup setup;
    setup.echo = o.echo;
    setup.noise = o.noise;
    setup.once = o.once;
    setup.image_path = o.image_path;
    setup.log = log;

    int status = 0;
    if (!o.device_path.empty()) {
        platform::SerialDevice device;
        const platform::LineSettings line{core::protocol::BAUD, core::protocol::DATA_BITS,
                                          core::protocol::PARITY[0], core::protocol::STOP_BITS};
        if (!device.open(o.device_path, line)) return fail(platform::open_failure_text(o.device_path, device.open_error()));
        std::printf("%s\n", o.device_path.c_str());
        std::fflush(stdout);
        radio::DeviceCable cable(device);
        radio::Line run(cable, repeater, setup);
        status = run.run(ends.fd());
    } else {
        platform::PseudoTerminal pty;
        if (!pty.open()) return fail("no pseudo-terminal");
        if (!o.link_path.empty() && !platform::make_symbolic_link(o.link_path, pty.slave_path()))
            return fail("cannot make the link " + o.link_path);
        std::printf("%s\n", pty.slave_path().c_str());
        std::fflush(stdout);
        radio::PseudoTerminalCable cable(pty);
        radio::Line run(cable, repeater, setup);
        status = run.run(ends.fd());
        if (!o.link_path.empty()) platform::remove_symbolic_link(o.link_path, pty.slave_path());
    }
    if (log) std::fclose(log);
    return status;
}
