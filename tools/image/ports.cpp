#include "tools/image/ports.h"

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
        parts.push_back("USB " + shown_text(port.usb_id) + (port.usb_name.empty() ? "" : " " + shown_text(port.usb_name)));
    }
    if (!port.serial.empty()) parts.push_back("serial " + shown_text(port.serial));
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

}  // namespace

void write_ports(const std::vector<platform::SerialPortInfo>& ports, std::ostream& out) {
    for (const platform::SerialPortInfo& port : ports) {
        const std::string device = shown_text(port.device);
        if (port.by_id.empty()) out << device << "\n";
        for (const std::string& name : port.by_id) out << shown_text(name) << " -> " << device << "\n";
        if (const std::string d = details(port); !d.empty()) out << "    " << d << "\n";
        out << "    " << (port.error ? "cannot be opened: " + port.reason : "can be opened") << "\n";
    }
}

int ports_main(const cli::Call& call) {
    if (!call.args.operands.empty()) return call.usage_error("ports: extra operand '" + call.args.operands[0] + "'");
    platform::SystemRoots roots;
    if (const auto root = call.args.value("root")) roots = {*root + "/sys", *root + "/dev", *root + "/proc"};
    const auto ports = platform::serial_ports(roots);
    // A machine without serial ports is no failure of the listing.
    if (ports.empty()) call.err << "no serial ports found\n";
    write_ports(ports, call.out);
    return DONE;
}

}  // namespace image_tool
