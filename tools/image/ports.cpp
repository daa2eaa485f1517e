#include "tools/image/ports.h"

#include <cerrno>

#include "platform/directories.h"
#include "platform/files.h"
#include "platform/serial_ports.h"
#include "platform/shown_text.h"
#include "tools/image/cli.h"

namespace image_tool {

namespace {

using platform::shown_text;

// "driver ftdi_sio, USB 0403:6001 FTDI FT232R USB UART, serial A50285BI".
// Every word here is the machine's or the adapter's own.
std::string details(const platform::SerialPortInfo& port) {
    std::vector<std::string> parts;
    if (!port.driver.empty()) parts.push_back("driver " + shown_text(port.driver));
    if (!port.usb_id.empty()) {
        parts.push_back("USB " + shown_text(port.usb_id) + (port.usb_name.empty() ? "" : " " + shown_text(port.usb_name)) +
                        (port.usb_name_from_database ? " (USB ID database)" : ""));
    }
    if (!port.serial.empty()) parts.push_back("serial " + shown_text(port.serial));
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

// A name as a shell takes it pasted: quoted where it holds more than the
// characters device names are made of.
std::string for_shell(const std::string& name) {
    constexpr std::string_view PLAIN = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./:+,=@%-";
    if (name.find_first_not_of(PLAIN) == std::string::npos) return name;
    std::string quoted = "'";
    for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return shown_text(quoted + "'");
}

std::string first_line(const platform::SerialPortInfo& port) {
    if (port.device.empty()) return "USB adapter at " + shown_text(port.usb_place);
    if (port.name == port.device) return shown_text(port.device);
    return shown_text(port.name) + " -> " + shown_text(port.device);
}

}  // namespace

void write_ports(const std::vector<platform::SerialPortInfo>& ports, std::ostream& out) {
    for (const platform::SerialPortInfo& port : ports) {
        out << first_line(port) << "\n";
        if (const std::string d = details(port); !d.empty()) out << "    " << d << "\n";
        if (port.named_by_socket) out << "    no serial number of its own: named by the USB socket it is in\n";
        if (port.device.empty()) out << "    " << port.reason << "\n";
        else out << "    " << (port.error ? "cannot be opened: " + port.reason : "can be opened") << "\n";
        if (!port.device.empty() && !port.error) out << "    " << "QBT610_COM1=" << for_shell(port.name) << " qbt610 -c1\n";
    }
}

int ports_main(const cli::Call& call) {
    if (!call.args.operands.empty()) return call.usage_error("ports: extra operand '" + call.args.operands[0] + "'");
    platform::SystemRoots roots;
    if (const auto root = call.args.value("root")) {
        // A tree mistyped would list no ports, as if the machine had none.
        if (!platform::is_folder(*root)) {
            call.err << shown_text(*root) << ": no tree to look under: " << platform::error_text(errno) << "\n";
            return TROUBLE;
        }
        roots = platform::SystemRoots::under(*root);
    }
    const auto ports = platform::serial_ports(roots);
    // A machine without serial ports is no failure of the listing.
    if (ports.empty()) call.err << "no serial ports found\n";
    write_ports(ports, call.out);
    return DONE;
}

}  // namespace image_tool
