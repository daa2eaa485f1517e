// The serial devices of this machine, as sysfs, /dev and /proc show them, and
// why one cannot be opened: the words every message about a port is made of.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the system's trees are; a test hands in a directory of its own.
struct SystemRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
    // Where terminal programs keep the ports' lock files.
    std::vector<std::string> locks = {"/run/lock", "/var/lock"};
    // The USB ID databases, the first one there serving: udev's, then usbutils'.
    std::vector<std::string> usb_ids = {"/usr/lib/udev/hwdb.d/20-usb-vendor-model.hwdb",
                                        "/lib/udev/hwdb.d/20-usb-vendor-model.hwdb", "/usr/share/hwdata/usb.ids",
                                        "/usr/share/misc/usb.ids", "/var/lib/usbutils/usb.ids"};

    // Every tree at its place under root, as in a copy of a machine.
    static SystemRoots under(const std::string& root);
};

// A process that has the device open, or keeps its lock.
struct PortHolder {
    std::string name;  // as /proc/PID/comm gives it, "" when it cannot be read
    int pid = 0;
};
// The process of that pid as /proc names it.
PortHolder process_holder(int pid, const std::string& proc_root = "/proc");

// A whole decimal number that fits an int, else nullopt.
std::optional<int> int_of(std::string_view text);

// Who may open a device node.
struct DeviceNode {
    std::string owner, group;  // names, or numbers where the system has none
    unsigned mode = 0;         // permission bits
};

struct SerialPortInfo {
    std::string device;              // the node under /dev; "" for an adapter that has none
    std::string name;                // the one to give: its stable name, else the device
    std::vector<std::string> by_id;  // the names in /dev/serial/by-id that lead to it
    std::vector<std::string> by_path;  // the names in /dev/serial/by-path, one a USB socket or bus place
    bool named_by_socket = false;    // no serial number of its own tells it from another of its kind
    std::string driver;              // "ftdi_sio", "cdc_acm", "serial8250"
    std::string usb_id;              // vendor:product in hex, "" off USB
    std::string usb_name;            // manufacturer and product as the adapter tells them
    bool usb_name_from_database = false;  // its own were blank: the USB ID database's
    std::string usb_place;           // "1-3": where on the bus, for an adapter without a node
    std::string serial;              // the adapter's serial number
    int error = 0;                   // 0 when this user can open it now, else why not
    std::string reason;              // "" or open_failure_reason()
};

// 0 when this user may open path for reading and writing, else the errno.
using AccessCheck = std::function<int(const std::string& path)>;
int access_for_read_write(const std::string& path);

// Every serial device: those with a stable name first, by that name, then the
// rest by name, then the USB adapters a program has taken from the serial
// driver (brltty does that to some). On-board UARTs only where one answers:
// the driver offers nodes for ports the machine may not have. The stable
// name is the one in by-id where the adapter's serial number is its own, else
// the one in by-path: adapters of one kind without a serial number share the
// by-id name, and it leads to whichever came last. What the trees will not give
// (a loop, a folder closed to us, an attribute that is no small ordinary
// file, a number too long) is left out of its port; it never ends the
// listing. The strings are as the system gives them: shown_text them.
std::vector<SerialPortInfo> serial_ports(const SystemRoots& roots = {},
                                         const AccessCheck& check = access_for_read_write);

// The processes that hold path (or what it leads to) open, by pid.
std::vector<PortHolder> port_holders(const std::string& path, const std::string& proc_root = "/proc");

// What to do about a denial: join the node's group where that opens it,
// else who may.
std::string denied_hint(const DeviceNode& node, bool in_group);

// The most a sysfs or /proc attribute this listing reads may hold: a USB
// string is at most 126 characters.
inline constexpr std::size_t ATTRIBUTE_MAX = 512;

// The first line of a small attribute file, without its line end: read only
// from an ordinary file, opened without waiting, at most ATTRIBUTE_MAX bytes.
// nullopt when it cannot be read or has no line end within those bytes (a
// FIFO, a device, a file of gigabytes).
std::optional<std::string> attribute_line(const std::string& path);

// The system's words for an open of path that failed with error, and what
// lies behind them: "Permission denied (join group dialout: ...)".
std::string open_failure_reason(const std::string& path, int error, const SystemRoots& roots = {});
// "PATH: " and the reason.
std::string open_failure_text(const std::string& path, int error, const SystemRoots& roots = {});

}  // namespace platform
