#include "platform/serial_ports.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "platform/files.h"
#include "platform/port_lock.h"
#include "platform/shown_text.h"
#include "platform/usb_ids.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* PORTS_HINT = "`qbt610-image ports` lists the serial ports";

// Programs known to take serial ports and adapters from whoever wants them,
// and what to do about each.
struct Taker {
    std::string_view name;  // as /proc/PID/comm gives it
    std::string_view advice;
};
constexpr std::array TAKERS = {
    Taker{"brltty", "brltty takes such adapters for braille displays: remove it where none is used"},
    Taker{"ModemManager", "ModemManager tries such ports as modems: sudo systemctl stop ModemManager"},
};

bool is_taker(const PortHolder& holder) {
    return std::any_of(TAKERS.begin(), TAKERS.end(), [&](const Taker& t) { return holder.name == t.name; });
}

// Where the words come: the listing must not send the user to itself.
enum class Told { OPEN, LISTING };

// Why a port is busy: who has it open, and a live lock another keeps.
struct Busy {
    std::vector<PortHolder> holders;
    std::optional<PortLock> lock;
    bool any() const { return !holders.empty() || lock; }
};

std::string file_text(const fs::path& path) { return attribute_line(path.string()).value_or(""); }

// Where a name leads, if it leads anywhere: a loop or a folder closed to us
// leads nowhere.
std::optional<fs::path> real_path(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return real;
}

// Where a name leads, or the name itself when it leads nowhere.
fs::path resolved(const fs::path& path) { return real_path(path).value_or(path); }

// 0 when a node is there, else why not: missing, a loop, a folder closed to us.
int node_error(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) return 0;
    return ec ? ec.value() : ENOENT;
}

// The entries of a folder; an entry that cannot be read ends the walk, it
// never throws.
template <class Visit>
void each_entry(const fs::path& dir, Visit&& visit) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) visit(*it);
}

// "ttyS2" before "ttyS10": the trailing numbers compared as digit strings,
// so no number is too long for the comparison.
bool natural_less(std::string_view a, std::string_view b) {
    const auto split = [](std::string_view s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        std::size_t digits = i;
        while (digits + 1 < s.size() && s[digits] == '0') ++digits;
        return std::pair{s.substr(0, i), s.substr(digits)};
    };
    const auto [prefix_a, number_a] = split(a);
    const auto [prefix_b, number_b] = split(b);
    if (prefix_a != prefix_b) return prefix_a < prefix_b;
    if (number_a.size() != number_b.size()) return number_a.size() < number_b.size();
    if (number_a != number_b) return number_a < number_b;
    return a < b;
}

// The USB device an interface or a port sits on: the nearest directory
// above that says its vendor.
std::optional<fs::path> usb_device_of(fs::path dir, const fs::path& sys) {
    for (; dir.has_relative_path() && dir != sys; dir = dir.parent_path())
        if (node_error(dir / "idVendor") == 0) return dir;
    return std::nullopt;
}

// The driver of the hardware: the nearest above the device, past the serial
// core's own port and controller layer that newer kernels put between.
std::string driver_of(fs::path dir, const fs::path& sys) {
    for (; dir.has_relative_path() && dir != sys; dir = dir.parent_path()) {
        const auto driver = real_path(dir / "driver");
        if (driver && driver->parent_path().parent_path().filename() != "serial-base") return driver->filename().string();
    }
    return {};
}

void read_usb(SerialPortInfo& port, const fs::path& usb) {
    port.usb_id = file_text(usb / "idVendor") + ":" + file_text(usb / "idProduct");
    const std::string maker = file_text(usb / "manufacturer"), product = file_text(usb / "product");
    // When one of the two is missing the sum is just the other, without a stray space.
    port.usb_name = maker.empty() || product.empty() ? maker + product : maker + " " + product;
    port.serial = file_text(usb / "serial");
}

// A UART driver makes a node for every port the machine might have; sysfs
// says the type of the one behind it, 0 where none answers.
bool uart_answers(const fs::path& tty, const std::string& name, const std::string& node) {
    // A type that is no number tells nothing: listed, with what is known.
    if (const auto type = attribute_line((tty / "type").string())) return int_of(*type).value_or(1) != 0;
    if (!name.starts_with("ttyS")) return true;
    const int fd = ::open(node.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EACCES;  // cannot tell: listed, with the reason
    serial_struct s{};
    const bool known = ::ioctl(fd, TIOCGSERIAL, &s) == 0 && s.type != PORT_UNKNOWN;
    ::close(fd);
    return known;
}

// The names in a folder of /dev/serial, by the tty each leads to.
std::vector<std::pair<std::string, std::string>> names_in(const fs::path& folder) {
    std::vector<std::pair<std::string, std::string>> names;
    each_entry(folder, [&](const fs::directory_entry& entry) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(entry.path(), ec);
        if (!ec) names.emplace_back(target.filename().string(), entry.path().string());
    });
    std::sort(names.begin(), names.end());
    return names;
}

std::string name_of_user(uid_t uid) {
    const passwd* p = ::getpwuid(uid);
    return p ? p->pw_name : std::to_string(uid);
}

std::string name_of_group(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? g->gr_name : std::to_string(gid);
}

bool in_group(gid_t gid) {
    // getgroups need not include the effective group, so it is tested apart.
    if (::getegid() == gid) return true;
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    // The first call only counts and this one fills; the outer resize cuts the list to what was
    // really returned, or to nothing on an error.
    groups.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// What every process holds open, by where each descriptor leads: one pass
// over /proc serves every port asked about.
struct Holders {
    std::map<fs::path, std::vector<PortHolder>> by_target;
    bool hidden = false;             // some process's descriptors are closed to us
    std::vector<PortHolder> takers;  // the known takers running
};
Holders holders_by_target(const std::string& proc_root) {
    Holders holders;
    each_entry(proc_root, [&](const fs::directory_entry& process) {
        const std::string name = process.path().filename().string();
        const std::optional<int> pid = int_of(name);
        if (!pid || *pid <= 0) return;
        const PortHolder holder = process_holder(*pid, proc_root);
        if (is_taker(holder)) holders.takers.push_back(holder);
        // Another user's descriptors are closed to us, and a process may end while it is read.
        if (::access((process.path() / "fd").c_str(), R_OK | X_OK) != 0) holders.hidden = true;
        std::set<fs::path> targets;
        each_entry(process.path() / "fd", [&](const fs::directory_entry& fd) {
            std::error_code ec;
            fs::path target = fs::read_symlink(fd.path(), ec);
            if (!ec) targets.insert(std::move(target));
        });
        for (const fs::path& target : targets) holders.by_target[target].push_back(holder);
    });
    for (auto& [target, by_pid] : holders.by_target)
        std::sort(by_pid.begin(), by_pid.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::vector<PortHolder> holders_of(const std::string& path, const Holders& holders) {
    const auto found = holders.by_target.find(resolved(path));
    return found != holders.by_target.end() ? found->second : std::vector<PortHolder>{};
}

// "minicom, pid 1234 and pid 99".
std::string holders_text(const std::vector<PortHolder>& holders) {
    std::string text;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        // A process names itself: its name may hold anything, or be unreadable.
        const std::string& name = holders[i].name;
        text += (i ? " and " : "") + (name.empty() ? "" : shown_text(name) + ", ") + "pid " + std::to_string(holders[i].pid);
    }
    return text;
}

// What to do about each known taker among the holders.
std::string taker_advice(const std::vector<PortHolder>& holders) {
    std::string text;
    for (const Taker& t : TAKERS)
        if (std::any_of(holders.begin(), holders.end(), [&](const PortHolder& h) { return h.name == t.name; }))
            text += "; " + std::string(t.advice);
    return text;
}

std::string busy_text(const Busy& busy) {
    std::vector<PortHolder> holders = busy.holders;
    if (holders.empty() && busy.lock && busy.lock->holder.pid > 0) holders.push_back(busy.lock->holder);
    std::string text = holders.empty() ? "in use by another program" : "held by " + holders_text(holders);
    if (busy.lock) text += (holders.empty() ? ", " : "; ") + std::string("locked in ") + shown_text(busy.lock->file);
    return text + taker_advice(holders);
}

// The limit that was reached, by its name and value, and how to raise it.
std::string open_files_limit_text() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return {};
    return "the limit of open files, RLIMIT_NOFILE, is " + std::to_string(limit.rlim_cur) +
           "; `ulimit -n` raises it";
}

std::string hint_for(const std::string& path, int error, const Busy& busy, Told told) {
    const std::string elsewhere = told == Told::OPEN ? std::string("; ") + PORTS_HINT : "";
    switch (error) {
    case ENOENT: return told == Told::OPEN ? "no such device" + elsewhere : "the kernel has it, but no node was made for it";
    case ENXIO:
    case ENODEV:
    case EIO: return "no port answers there" + elsewhere;
    case ENOTTY: return "not a serial port";
    case EINVAL: return "the port does not take the line settings";
    case EBUSY: return busy_text(busy);
    case EMFILE: return open_files_limit_text();
    case EACCES:
    case EPERM: {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return {};
        return denied_hint({name_of_user(st.st_uid), name_of_group(st.st_gid), st.st_mode & 07777u},
                           in_group(st.st_gid));
    }
    default: return {};
    }
}

std::string reason_with(const std::string& path, int error, const Busy& busy, Told told) {
    const std::string hint = hint_for(path, error, busy, told);
    return error_text(error) + (hint.empty() ? "" : " (" + hint + ")");
}

// A USB adapter whose interface a program has claimed through usbfs, so the
// serial driver made it no tty: brltty does that to adapters of the kinds
// braille displays are built on. Listed only when a known taker holds it,
// or, where another's descriptors are closed to us, runs.
std::optional<SerialPortInfo> taken_adapter(const fs::path& interface, const SystemRoots& roots, const Holders& holders) {
    const auto driver = real_path(interface / "driver");
    if (!driver || driver->filename() != "usbfs") return std::nullopt;
    const fs::path usb = interface.parent_path();
    const auto bus = int_of(file_text(usb / "busnum")), number = int_of(file_text(usb / "devnum"));
    std::vector<PortHolder> takers;
    if (bus && number) {
        char node[32];
        std::snprintf(node, sizeof node, "bus/usb/%03d/%03d", *bus, *number);
        for (const PortHolder& h : holders_of((fs::path(roots.dev) / node).string(), holders))
            if (is_taker(h)) takers.push_back(h);
    }
    if (takers.empty() && holders.hidden) takers = holders.takers;
    if (takers.empty()) return std::nullopt;
    SerialPortInfo port;
    read_usb(port, usb);
    port.driver = "usbfs";
    port.usb_place = usb.filename().string();
    port.error = EBUSY;
    port.reason = "no serial port: taken through usbfs by " + holders_text(takers) + taker_advice(takers);
    return port;
}

// The name to give each port, usb giving the adapter of each. Adapters of
// one kind that tell no serial number of their own (none, or one another
// adapter says too) share their by-id name.
void choose_names(std::vector<SerialPortInfo>& ports, const std::vector<fs::path>& usb) {
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SerialPortInfo& port = ports[i];
        bool shared = port.serial.empty();
        for (std::size_t j = 0; j < ports.size(); ++j)
            shared = shared || (usb[j] != usb[i] && ports[j].usb_id == port.usb_id && ports[j].serial == port.serial);
        port.named_by_socket = !port.usb_id.empty() && shared && !port.by_path.empty();
        port.name = port.named_by_socket ? port.by_path.front()
                    : !port.by_id.empty() ? port.by_id.front()
                    : !port.by_path.empty() && !port.usb_id.empty() ? port.by_path.front()
                                                                       : port.device;
    }
}

// The adapters that tell no name of their own named from the USB ID database.
void name_from_database(std::vector<SerialPortInfo>& ports, const std::vector<std::string>& databases) {
    std::set<std::string> blank;
    for (const SerialPortInfo& port : ports)
        if (port.usb_name.empty() && port.usb_id.size() == 9) blank.insert(port.usb_id);
    const auto names = usb_names(blank, databases);
    for (SerialPortInfo& port : ports) {
        const auto found = port.usb_name.empty() ? names.find(port.usb_id) : names.end();
        if (found == names.end()) continue;
        port.usb_name = found->second;
        port.usb_name_from_database = true;
    }
}

}  // namespace

SystemRoots SystemRoots::under(const std::string& root) {
    SystemRoots roots;
    const auto below = [&](std::string& path) { path = root + path; };
    for (std::string* path : {&roots.sys, &roots.dev, &roots.proc}) below(*path);
    for (std::string& path : roots.locks) below(path);
    for (std::string& path : roots.usb_ids) below(path);
    return roots;
}

PortHolder process_holder(int pid, const std::string& proc_root) {
    return {file_text(fs::path(proc_root) / std::to_string(pid) / "comm"), pid};
}

std::optional<int> int_of(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

int access_for_read_write(const std::string& path) {
    // AT_EACCESS tests the effective ids, the ones an open would be judged by; the default is the
    // real ids.
    return ::faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

std::vector<SerialPortInfo> serial_ports(const SystemRoots& roots, const AccessCheck& check) {
    const fs::path sys = resolved(roots.sys);
    const auto by_id = names_in(fs::path(roots.dev) / "serial" / "by-id");
    const auto by_path = names_in(fs::path(roots.dev) / "serial" / "by-path");
    std::vector<SerialPortInfo> ports;
    std::vector<fs::path> usb_of;  // the adapter of each port, "" off USB
    std::optional<Holders> holders;  // read once a port gets that far
    const auto held = [&]() -> const Holders& {
        if (!holders) holders = holders_by_target(roots.proc);
        return *holders;
    };
    each_entry(fs::path(roots.sys) / "class" / "tty", [&](const fs::directory_entry& entry) {
        const std::string name = entry.path().filename().string();
        // Consoles and pseudo-terminals sit on no device. One whose device
        // cannot be followed is still a port: listed with what is known.
        if (node_error(entry.path() / "device") == ENOENT) return;
        const std::optional<fs::path> device = real_path(entry.path() / "device");
        SerialPortInfo port;
        port.device = (fs::path(roots.dev) / name).string();
        if (!uart_answers(entry.path(), name, port.device)) return;
        for (const auto& [tty, link] : by_id)
            if (tty == name) port.by_id.push_back(link);
        for (const auto& [tty, link] : by_path)
            if (tty == name) port.by_path.push_back(link);
        if (device) {
            port.driver = driver_of(*device, sys);
            if (const auto usb = usb_device_of(*device, sys)) {
                read_usb(port, *usb);
                usb_of.push_back(*usb);
            }
        }
        usb_of.resize(ports.size() + 1);

        Busy busy;
        if (const int missing = node_error(port.device)) port.error = missing;
        else if (const int denied = check(port.device)) port.error = denied;
        else {
            busy = {holders_of(port.device, held()), live_lock(lock_name(port.device), roots.locks, roots.proc)};
            if (busy.any()) port.error = EBUSY;
        }
        if (port.error) port.reason = reason_with(port.device, port.error, busy, Told::LISTING);
        ports.push_back(std::move(port));
    });
    each_entry(fs::path(roots.sys) / "bus" / "usb" / "devices", [&](const fs::directory_entry& entry) {
        const auto interface = real_path(entry.path());
        if (!interface || entry.path().filename().string().find(':') == std::string::npos) return;
        const fs::path usb = interface->parent_path();
        if (std::find(usb_of.begin(), usb_of.end(), usb) != usb_of.end()) return;  // listed by its tty, or taken already
        if (auto taken = taken_adapter(*interface, roots, held())) {
            ports.push_back(std::move(*taken));
            usb_of.push_back(usb);
        }
    });
    choose_names(ports, usb_of);
    name_from_database(ports, roots.usb_ids);
    // Named ones first by name, then the rest by device, the taken adapters last.
    const auto rank = [](const SerialPortInfo& p) { return p.device.empty() ? 2 : p.name != p.device ? 0 : 1; };
    std::sort(ports.begin(), ports.end(), [&](const SerialPortInfo& a, const SerialPortInfo& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        if (rank(a) == 0) return a.name < b.name;
        if (rank(a) == 2) return natural_less(a.usb_place, b.usb_place);
        return natural_less(a.device, b.device);
    });
    return ports;
}

std::vector<PortHolder> port_holders(const std::string& path, const std::string& proc_root) {
    return holders_of(path, holders_by_target(proc_root));
}

std::string denied_hint(const DeviceNode& node, bool member) {
    constexpr unsigned GROUP_READ_WRITE = 060;
    if ((node.mode & GROUP_READ_WRITE) == GROUP_READ_WRITE && !member && node.group != "root") {
        // sudo before usermod: "$USER" is the caller's own name, and every distribution has usermod.
        return "join group " + node.group + ": sudo usermod -aG " + node.group + " \"$USER\", then log in again";
    }
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", node.mode);
    return "owner " + node.owner + ", group " + node.group + ", mode " + mode;
}

std::string open_failure_reason(const std::string& path, int error, const SystemRoots& roots) {
    Busy busy;
    if (error == EBUSY) busy = {port_holders(path, roots.proc), live_lock(lock_name(path), roots.locks, roots.proc)};
    return reason_with(path, error, busy, Told::OPEN);
}

std::string open_failure_text(const std::string& path, int error, const SystemRoots& roots) {
    return shown_text(path) + ": " + open_failure_reason(path, error, roots);
}

std::optional<std::string> attribute_line(const std::string& path) {
    const int fd = open_file(path, Access::READ);
    if (fd < 0) return std::nullopt;
    // One byte past the most an attribute holds tells a longer file.
    std::string text(ATTRIBUTE_MAX + 1, '\0');
    const long n = read_fully(fd, text.data(), text.size());
    close_file(fd);
    if (n < 0) return std::nullopt;
    text.resize(static_cast<std::size_t>(n));
    const std::size_t end = text.find('\n');
    if (end == std::string::npos && text.size() > ATTRIBUTE_MAX) return std::nullopt;
    text.resize(std::min(end, text.size()));
    return text;
}

}  // namespace platform
