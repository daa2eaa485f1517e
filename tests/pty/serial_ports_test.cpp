// Finding the serial ports in a made-up machine (a directory standing in for
// /sys and /dev, its devices pseudo-terminals held by the test), and the
// words both tools use when a port cannot be opened.
#include "platform/serial_ports.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/port_lock.h"
#include "platform/serial_device.h"
#include "platform/shown_text.h"

#include "tests/support/child.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// What /proc/self/comm says of this test program: the holder the tools see.
std::string held_by_this_test() {
    std::string name = support::ScratchDir::text("/proc/self/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return "held by " + name + ", pid " + std::to_string(::getpid());
}

// A process of its own name that does what it is given (opens a port, sets
// its exclusive use) and then stays, until the test is done with it.
class HolderProcess {
public:
    explicit HolderProcess(const std::string& name, const std::function<void()>& take = [] {}) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_NAME, name.c_str());
            take();
            (void)!::write(ready[1], "!", 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char c = 0;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
    }
    ~HolderProcess() { end(); }
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;

    pid_t pid() const { return pid_; }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

class FakeMachine : public ::testing::Test {
protected:
    void SetUp() override { make_root(scratch_.path()); }
    // Folders closed by a test are opened again, so the scratch folder goes.
    void TearDown() override {
        std::error_code ignored;
        for (const fs::path& p : closed_) fs::permissions(p, fs::perms::owner_all, ignored);
    }

    // A machine of its own at root, its /proc the real one.
    void make_root(const fs::path& root) {
        root_ = root;
        fs::create_directories(root_ / "sys/class/tty");
        fs::create_directories(root_ / "dev/serial/by-id");
        fs::create_directories(root_ / "run/lock");
        fs::create_directory_symlink("/proc", root_ / "proc");
        roots_ = platform::SystemRoots::under(root_.string());
    }
    // A made-up /proc in place of the real one.
    fs::path fake_proc() const {
        fs::remove(root_ / "proc");
        fs::create_directory(root_ / "proc");
        return root_ / "proc";
    }
    // What stands in a hostile tree where an attribute or a link should be.
    enum class Hostile { LOOP, ZERO, FIFO, GIB };
    void plant(const fs::path& at, Hostile what) const {
        fs::create_directories(at.parent_path());
        fs::remove(at);
        switch (what) {
        case Hostile::LOOP: fs::create_symlink(at.filename(), at); break;
        case Hostile::ZERO: fs::create_symlink("/dev/zero", at); break;
        case Hostile::FIFO: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
        case Hostile::GIB:
            std::ofstream(at).put('x');
            fs::resize_file(at, std::uintmax_t{1} << 30);  // holes, no line end
            break;
        }
    }
    void close_folder(const fs::path& p) {
        fs::create_directories(p);
        fs::permissions(p, fs::perms::none);
        closed_.push_back(p);
    }

    fs::path sys(const std::string& p) const { return root_ / "sys" / p; }
    std::string dev(const std::string& name) const { return (root_ / "dev" / name).string(); }

    void write(const fs::path& path, const std::string& text) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text << "\n";
    }
    void link(const fs::path& at, const fs::path& target) const {
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    }
    // A hardware device under sys/devices, bound to a driver of a bus.
    void device(const std::string& path, const std::string& bus, const std::string& driver) const {
        fs::create_directories(sys("bus/" + bus + "/drivers/" + driver));
        link(sys("devices/" + path + "/driver"), sys("bus/" + bus + "/drivers/" + driver));
    }
    // The tty name in the class, sitting on a device; its node in dev.
    void tty(const std::string& name, const std::string& on, const std::string& node_target) const {
        fs::create_directories(sys("class/tty/" + name));
        link(sys("class/tty/" + name + "/device"), sys("devices/" + on));
        if (!node_target.empty()) fs::create_symlink(node_target, dev(name));
    }

    support::ScratchDir scratch_;
    fs::path root_;
    platform::SystemRoots roots_;
    std::vector<fs::path> closed_;
};

// An FTDI adapter with its stable name, a CDC modem, two on-board UARTs
// behind the serial core's port layer, a UART that is not there, a console.
TEST_F(FakeMachine, ListsTheStableNameFirstWithWhatSitsBehindEachPort) {
    support::PtyPair adapter, modem, uart, far_uart;
    device("usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial", "ftdi_sio");
    for (const auto& [file, text] : std::vector<std::pair<std::string, std::string>>{
             {"idVendor", "0403"}, {"idProduct", "6001"}, {"serial", "A50285BI"},
             {"manufacturer", "FTDI"}, {"product", "FT232R USB UART"}})
        write(sys("devices/usb1/1-1/" + file), text);
    tty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", adapter.path);
    link(root_ / "dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");

    device("usb1/1-2/1-2:1.0", "usb", "cdc_acm");
    write(sys("devices/usb1/1-2/idVendor"), "2341");
    write(sys("devices/usb1/1-2/idProduct"), "0043");
    tty("ttyACM0", "usb1/1-2/1-2:1.0", modem.path);

    for (const std::string n : {"2", "10", "3"}) {
        device("pnp0/00:0" + n, "pnp", "serial");
        device("pnp0/00:0" + n + "/ctrl", "serial-base", "ctrl");
        device("pnp0/00:0" + n + "/ctrl/port", "serial-base", "port");
        write(sys("class/tty/ttyS" + n + "/type"), n == "3" ? "0" : "4");  // 0: no UART answers
    }
    tty("ttyS2", "pnp0/00:02/ctrl/port", uart.path);
    tty("ttyS10", "pnp0/00:010/ctrl/port", far_uart.path);
    tty("ttyS3", "pnp0/00:03/ctrl/port", uart.path);
    fs::create_directories(sys("class/tty/tty0"));  // a console sits on no device
    fs::create_symlink(uart.path, dev("tty0"));
    tty("ttyUSB1", "usb1/1-1/1-1:1.0/ttyUSB0", "");  // in sysfs, its node not made

    // The modem refused by the check the test hands in: root is never refused.
    const auto check = [&](const std::string& path) { return path == dev("ttyACM0") ? EACCES : 0; };
    ::close(std::exchange(adapter.slave, -1));
    ::close(std::exchange(uart.slave, -1));
    ::close(std::exchange(far_uart.slave, -1));
    const std::vector<platform::SerialPortInfo> ports = platform::serial_ports(roots_, check);

    struct Expected {
        std::string device, by_id, driver, usb_id, usb_name, serial;
        int error;
    };
    const std::vector<Expected> expected = {
        {dev("ttyUSB0"), dev("serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"), "ftdi_sio", "0403:6001",
         "FTDI FT232R USB UART", "A50285BI", 0},
        {dev("ttyACM0"), "", "cdc_acm", "2341:0043", "", "", EACCES},
        {dev("ttyS2"), "", "serial", "", "", "", 0},
        {dev("ttyS10"), "", "serial", "", "", "", 0},
        {dev("ttyUSB1"), "", "ftdi_sio", "0403:6001", "FTDI FT232R USB UART", "A50285BI", ENOENT},
    };
    ASSERT_EQ(ports.size(), expected.size());
    for (std::size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(expected[i].device);
        const platform::SerialPortInfo& p = ports[i];
        EXPECT_EQ(p.device, expected[i].device);
        EXPECT_EQ(p.by_id, expected[i].by_id.empty() ? std::vector<std::string>{} : std::vector{expected[i].by_id});
        EXPECT_EQ(p.driver, expected[i].driver);
        EXPECT_EQ(p.usb_id, expected[i].usb_id);
        EXPECT_EQ(p.usb_name, expected[i].usb_name);
        EXPECT_EQ(p.serial, expected[i].serial);
        EXPECT_EQ(p.error, expected[i].error);
    }
    // The modem's slave is still open here: the test itself holds it.
    EXPECT_TRUE(ports[1].reason.starts_with("Permission denied (")) << ports[1].reason;
    // The listing never sends the user to itself.
    EXPECT_EQ(ports[4].reason, "No such file or directory (the kernel has it, but no node was made for it)");
}

// A port this test holds open is busy, and says who holds it, through any
// name that leads to it.
TEST_F(FakeMachine, APortHeldOpenNamesItsHolder) {
    support::PtyPair held;
    device("usb1/1-1/1-1:1.0", "usb", "cdc_acm");
    tty("ttyACM0", "usb1/1-1/1-1:1.0", held.path);
    const auto ports = platform::serial_ports(roots_);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].error, EBUSY);
    EXPECT_EQ(ports[0].reason, "Device or resource busy (" + held_by_this_test() + ")");
    EXPECT_EQ(platform::port_holders(dev("ttyACM0")).size(), 1u);

    ::close(std::exchange(held.slave, -1));
    EXPECT_TRUE(platform::port_holders(dev("ttyACM0")).empty());
    EXPECT_EQ(platform::serial_ports(roots_)[0].error, 0);
}

TEST(DeniedHint, JoiningTheGroupIsAdvisedOnlyWhereItWouldOpenTheDevice) {
    struct Case {
        platform::DeviceNode node;
        bool member;
        std::string hint;
    };
    const std::vector<Case> cases = {
        {{"root", "dialout", 0660}, false, "join group dialout: sudo usermod -aG dialout \"$USER\", then log in again"},
        {{"root", "uucp", 0660}, false, "join group uucp: sudo usermod -aG uucp \"$USER\", then log in again"},
        // A member refused all the same, or a group without read and write: who may.
        {{"root", "dialout", 0660}, true, "owner root, group dialout, mode 0660"},
        {{"root", "dialout", 0640}, false, "owner root, group dialout, mode 0640"},
        {{"root", "root", 0660}, false, "owner root, group root, mode 0660"},
        {{"alice", "alice", 0000}, true, "owner alice, group alice, mode 0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(platform::denied_hint(c.node, c.member), c.hint);
    }
}

// ---- the tools' own words ----

using support::Ran;

// A tool run to its end; one that opened the port after all is stopped.
Ran run(const std::vector<std::string>& argv) { return support::Child(argv).finish(20'000); }

TEST_F(FakeMachine, MissingDeniedAndBusyReadDifferentlyInBothTools) {
    support::PtyPair held;
    ::fcntl(held.slave, F_SETFD, FD_CLOEXEC);  // the tools run hold nothing of the test's
    // TIOCEXCL keeps out everyone but root; the lock keeps out root too.
    ASSERT_EQ(::flock(held.slave, LOCK_EX | LOCK_NB), 0);
    ::ioctl(held.slave, TIOCEXCL);
    const std::string locked = dev("locked");
    fs::create_symlink(held.path, locked);
    const std::string closed = dev("closed");
    std::ofstream(closed).put('\n');
    fs::permissions(closed, fs::perms::none);
    const bool root = ::geteuid() == 0;  // never refused

    struct Case {
        std::string name, device, reason;
        int image_status;
    };
    const std::vector<Case> cases = {
        {"missing", dev("ttyUSB7"), "No such file or directory (no such device; `qbt610-image ports` lists the serial ports)", 6},
        {"denied", closed, "Permission denied (owner ", 6},
        {"busy", locked, "Device or resource busy (" + held_by_this_test() + ")", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == "denied" && root) continue;
        const std::string message = c.device + ": " + c.reason;
        const Ran image = run(support::image_tool({"receive", "--device", c.device, dev("OUT.QB6")}));
        EXPECT_EQ(image.status, c.image_status);
        EXPECT_TRUE(image.err.starts_with(message)) << image.err;
        EXPECT_EQ(std::count(image.err.begin(), image.err.end(), '\n'), 1) << image.err;
        const Ran radio = run({QBT610_BINARY_DIR "/qbt610-radio", "--device", c.device});
        EXPECT_EQ(radio.status, 1);
        EXPECT_TRUE(radio.err.starts_with("qbt610-radio: " + message)) << radio.err;
        EXPECT_EQ(std::count(radio.err.begin(), radio.err.end(), '\n'), 1) << radio.err;
    }
    EXPECT_FALSE(fs::exists(dev("OUT.QB6")));
}

// What a technician reads: a block a port, the stable name first.
TEST_F(FakeMachine, PortsCommandWritesABlockAPort) {
    support::PtyPair adapter, held;
    device("usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial", "pl2303");
    write(sys("devices/usb1/1-1/idVendor"), "067b");
    write(sys("devices/usb1/1-1/idProduct"), "2303");
    write(sys("devices/usb1/1-1/product"), "USB-Serial Controller");
    tty("ttyUSB0", "usb1/1-1/1-1:1.0/ttyUSB0", adapter.path);
    link(root_ / "dev/serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0", "../../ttyUSB0");
    device("pnp0/00:01", "pnp", "serial");
    write(sys("class/tty/ttyS0/type"), "4");
    tty("ttyS0", "pnp0/00:01", held.path);
    ::fcntl(held.slave, F_SETFD, FD_CLOEXEC);
    ::close(std::exchange(adapter.slave, -1));

    const Ran listed = run(support::image_tool({"ports", "--root", root_.string()}));
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, dev("serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0") + " -> " + dev("ttyUSB0") +
                              "\n"
                              "    driver pl2303, USB 067b:2303 USB-Serial Controller\n"
                              "    can be opened\n"
                              "    QBT610_COM1=" +
                              dev("serial/by-id/usb-Prolific_USB-Serial_Controller-if00-port0") + " qbt610 -c1\n" +
                              dev("ttyS0") +
                              "\n"
                              "    driver serial\n"
                              "    cannot be opened: Device or resource busy (" +
                              held_by_this_test() + ")\n");

    fs::remove_all(root_ / "sys/class/tty");
    fs::create_directories(root_ / "sys/class/tty");
    const Ran none = run(support::image_tool({"ports", "--root", root_.string()}));
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.err, "no serial ports found\n");
    // A tree mistyped is not a machine without ports.
    const std::string nothing = (root_ / "nothing").string();
    const Ran missing = run(support::image_tool({"ports", "--root", nothing}));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, nothing + ": no tree to look under: No such file or directory\n");
    EXPECT_EQ(missing.out, "");
}

// ---- hostile machines ----

// What a name would do to a terminal: retitle the window and clear it.
const std::string OWNED = "\x1b]0;OWNED\x07\x1b[2J";
const std::string OWNED_SHOWN = "\\x1b]0;OWNED\\x07\\x1b[2J";

// Every line as a terminal may show it: no control byte, C1 included.
void expect_shown(const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) EXPECT_EQ(platform::shown_text(line), line);
}

// Whatever the trees hold (loops, folders closed to us, numbers too long,
// attributes that never end or never answer, names that are escapes), the
// listing ends, in little memory, with the good adapter in it and nothing
// raw on the terminal.
TEST_F(FakeMachine, AHostileTreeNeverEndsTheListing) {
    const fs::path machines = root_;
    const auto usb = [&](const std::string& at, const std::string& tty_name) {
        device("usb1/" + at + "/" + at + ":1.0", "usb-serial", "ftdi_sio");
        write(sys("devices/usb1/" + at + "/idVendor"), "0403");
        write(sys("devices/usb1/" + at + "/idProduct"), "6001");
        tty(tty_name, "usb1/" + at + "/" + at + ":1.0", "");
    };
    const auto uart = [&](const std::string& n, const std::string& type) {
        device("pnp0/00:" + n, "pnp", "serial");
        write(sys("class/tty/ttyS" + n + "/type"), type);
        tty("ttyS" + n, "pnp0/00:" + n, "");
    };
    // A process of the made-up /proc holding the adapter open; its name's file.
    const auto holder = [&](const std::string& pid, const std::string& pty) {
        link(root_ / "proc" / pid / "fd/3", pty);
        return root_ / "proc" / pid / "comm";
    };
    using Plant = std::function<void(const std::string& pty)>;
    struct Case {
        std::string what;
        Plant plant;
        std::string says;  // in the listing, "" for nothing in particular
    };
    std::vector<Case> cases = {
        {"USB strings that are escapes",
         [&](const std::string&) {
             usb("1-2", "ttyUSB1");
             write(sys("devices/usb1/1-2/product"), OWNED);
             write(sys("devices/usb1/1-2/serial"), "\xc2\x9b" "2J\x7f");  // a C1 CSI, then DEL
         },
         "USB 0403:6001 " + OWNED_SHOWN + ", serial \\xc2\\x9b2J\\x7f\n"},
        {"names in /dev and sysfs that are escapes",
         [&](const std::string&) {
             link(root_ / "dev/serial/by-id" / ("usb-" + OWNED), "../../ttyUSB0");
             uart("9", "4");
             fs::rename(sys("class/tty/ttyS9"), sys("class/tty/ttyS" + OWNED));
         },
         "usb-" + OWNED_SHOWN + " -> "},
        {"links that are loops: a tty's device, an idVendor, a driver",
         [&](const std::string&) {
             plant(sys("class/tty/ttyUSB5/device"), Hostile::LOOP);
             usb("1-3", "ttyUSB3");
             plant(sys("devices/usb1/1-3/idVendor"), Hostile::LOOP);
             uart("5", "4");
             plant(sys("devices/pnp0/00:5/driver"), Hostile::LOOP);
         },
         "ttyUSB3\n    driver ftdi_sio\n"},
        {"folders this user cannot enter",
         [&](const std::string&) {
             usb("1-4", "ttyUSB4");
             close_folder(sys("devices/usb1/1-4"));
             close_folder(sys("class/tty/ttyUSB8"));
             close_folder(root_ / "dev/serial/by-id/closed");
         },
         ""},
        {"tty numbers past long and a type past int",
         [&](const std::string&) {
             uart("99999999999999999999999", "4");
             uart("99999999999999999999998", "4");
             uart("7", "99999999999999999999");
         },
         "ttyS7\n"},
        {"a holder named with escapes",
         [&](const std::string& pty) {
             fake_proc();
             write(holder("4242", pty), OWNED);
         },
         "Device or resource busy (held by " + OWNED_SHOWN + ", pid 4242)\n"},
        {"processes past int, fd folders that loop or are closed",
         [&](const std::string& pty) {
             fake_proc();
             write(holder("99999999999", pty), "big");
             write(holder("-5", pty), "negative");
             plant(root_ / "proc/4245/fd", Hostile::LOOP);
             link(root_ / "proc/4246/fd/3", "/nowhere");
             close_folder(root_ / "proc/4246/fd");
             close_folder(root_ / "proc/4247");
         },
         "ttyUSB0\n    driver ftdi_sio, USB 0403:6001\n    can be opened\n"},
    };
    // Attributes that never end or never answer: the USB strings and a
    // UART's type, and the names of holders.
    for (const auto& [what, kind] : std::vector<std::pair<std::string, Hostile>>{
             {"of 1 GiB without a line end", Hostile::GIB},
             {"linked to /dev/zero", Hostile::ZERO},
             {"that are FIFOs", Hostile::FIFO}}) {
        cases.push_back({"attributes " + what,
                         [&, kind](const std::string&) {
                             usb("1-6", "ttyUSB6");
                             for (const char* file : {"manufacturer", "serial"}) plant(sys("devices/usb1/1-6/") / file, kind);
                             write(sys("devices/usb1/1-6/product"), "Cable");
                             uart("6", "4");
                             plant(sys("class/tty/ttyS6/type"), kind);
                         },
                         "ttyUSB6\n    driver ftdi_sio, USB 0403:6001 Cable\n"});
        cases.push_back({"holder names " + what,
                         [&, kind](const std::string& pty) {
                             fake_proc();
                             plant(holder("4242", pty), kind);
                             write(holder("4243", pty), "minicom");
                         },
                         "Device or resource busy (held by pid 4242 and minicom, pid 4243)\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make_root(machines / c.what);
        support::PtyPair adapter;
        ::close(std::exchange(adapter.slave, -1));
        usb("1-1", "ttyUSB0");
        fs::remove(dev("ttyUSB0"));
        fs::create_symlink(adapter.path, dev("ttyUSB0"));
        c.plant(adapter.path);

        support::ChildSetup setup;
        setup.memory = support::SMALL_MEMORY;
        const Ran r = support::Child(support::image_tool({"ports", "--root", root_.string()}), setup).finish();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find(dev("ttyUSB0") + "\n    driver ftdi_sio, USB 0403:6001\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        expect_shown(r.out);
    }
}

// The name a process gives itself reaches an open failure escaped.
TEST_F(FakeMachine, AHolderNamedWithEscapesIsShownEscaped) {
    support::PtyPair held;
    ASSERT_EQ(::flock(held.slave, LOCK_EX | LOCK_NB), 0);
    ::ioctl(held.slave, TIOCEXCL);
    HolderProcess holder(OWNED);
    ::close(std::exchange(held.slave, -1));  // the holder alone has it now

    const Ran r = run(support::image_tool({"receive", "--device", held.path, dev("OUT.QB6")}));
    const pid_t pid = holder.pid();
    holder.end();
    EXPECT_EQ(r.status, 6);
    EXPECT_EQ(r.err, held.path + ": Device or resource busy (held by " + OWNED_SHOWN + ", pid " +
                         std::to_string(pid) + ")\n");
}

}  // namespace

namespace {

// ---- a port another program holds, the test running as root ----

// A terminal program sets exclusive use and takes no flock: TIOCEXCL does
// not stop root, so the tools ask for it before they set their own.
TEST_F(FakeMachine, ExclusiveUseSetByAnotherProgramIsRefused) {
    support::PtyPair line;
    ::close(std::exchange(line.slave, -1));
    const std::string path = line.path;
    HolderProcess terminal("terminal", [&] {
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::ioctl(fd, TIOCEXCL);
    });
    const std::string refused = path + ": Device or resource busy (held by terminal, pid " +
                                std::to_string(terminal.pid()) + ")\n";
    const Ran image = run(support::image_tool({"receive", "--device", path, dev("OUT.QB6")}));
    EXPECT_EQ(image.status, 6);
    EXPECT_EQ(image.err, refused);
    const Ran radio = run({QBT610_BINARY_DIR "/qbt610-radio", "--device", path});
    EXPECT_EQ(radio.status, 1);
    EXPECT_EQ(radio.err, "qbt610-radio: " + refused);

    terminal.end();
    platform::SerialDevice device(roots_.locks);
    EXPECT_TRUE(device.open(path, {})) << device.open_error();
}

std::string ten_byte_pid(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

// A live lock refuses the open, in the words of the listing too; ours is made
// as theirs are and goes with the close.
TEST_F(FakeMachine, ALiveLockFileRefusesTheOpenAndOursIsMadeAndRemoved) {
    support::PtyPair line;
    ::close(std::exchange(line.slave, -1));
    device("usb1/1-1/1-1:1.0", "usb", "cdc_acm");
    tty("ttyACM0", "usb1/1-1/1-1:1.0", line.path);
    const fs::path lock = root_ / "run/lock" / platform::lock_name(line.path);
    HolderProcess minicom("minicom");
    std::ofstream(lock) << ten_byte_pid(minicom.pid());

    platform::SerialDevice device(roots_.locks);
    EXPECT_FALSE(device.open(line.path, {}));
    EXPECT_EQ(device.open_error(), EBUSY);
    const std::string reason = "Device or resource busy (held by minicom, pid " + std::to_string(minicom.pid()) +
                               "; locked in " + lock.string() + ")";
    EXPECT_EQ(platform::open_failure_text(line.path, EBUSY, roots_), line.path + ": " + reason);
    const auto ports = platform::serial_ports(roots_);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].reason, reason);
    EXPECT_EQ(support::ScratchDir::text(lock), ten_byte_pid(minicom.pid()));  // theirs untouched

    minicom.end();  // now stale
    ASSERT_TRUE(device.open(line.path, {})) << device.open_error();
    EXPECT_EQ(support::ScratchDir::text(lock), ten_byte_pid(::getpid()));
    device.close();
    EXPECT_FALSE(fs::exists(lock));
}

// A stale lock keeps no one out: its process gone, or its pid now another's,
// born after the lock was written, or no pid in it at all.
TEST_F(FakeMachine, AStaleLockFileIsNoRefusal) {
    support::PtyPair line;
    ::close(std::exchange(line.slave, -1));
    const fs::path lock = root_ / "run/lock" / platform::lock_name(line.path);
    HolderProcess gone("gone");
    const pid_t gone_pid = gone.pid();
    gone.end();
    HolderProcess newcomer("newcomer");
    struct Case {
        std::string what, text;
        bool old;
    };
    const std::vector<Case> cases = {
        {"its process gone", ten_byte_pid(gone_pid), false},
        {"its pid used again", ten_byte_pid(newcomer.pid()), true},
        {"no pid in it", "uucp\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(lock) << c.text;
        if (c.old) fs::last_write_time(lock, fs::last_write_time(lock) - std::chrono::hours(24));
        platform::SerialDevice device(roots_.locks);
        ASSERT_TRUE(device.open(line.path, {})) << device.open_error();
        EXPECT_EQ(support::ScratchDir::text(lock), ten_byte_pid(::getpid()));
        device.close();
        EXPECT_FALSE(fs::exists(lock));
    }
}

// ---- adapters ----

// Two cheap adapters of one kind with blank strings and no serial number:
// their by-id name is one, leading to whichever came last, so each is named
// by its USB socket, and by the USB ID database, udev's or usbutils'. One
// with a serial number of its own keeps its by-id name.
TEST_F(FakeMachine, AdaptersWithoutSerialNumbersAreToldApartByTheirSockets) {
    const fs::path machines = root_;
    struct Database {
        std::string what, path, text;
    };
    const std::vector<Database> databases = {
        {"udev", "usr/lib/udev/hwdb.d/20-usb-vendor-model.hwdb",
         "usb:v0403*\n ID_VENDOR_FROM_DATABASE=Future Technology Devices International, Ltd\n\n"
         "usb:v1A86*\n ID_VENDOR_FROM_DATABASE=QinHeng Electronics\n\n"
         "usb:v1A86p5523*\n ID_MODEL_FROM_DATABASE=CH341 in serial mode\n\n"
         "usb:v1A86p7523*\n ID_MODEL_FROM_DATABASE=CH340 serial converter\n"},
        {"usbutils", "var/lib/usbutils/usb.ids",
         "# comment\n0403  Future Technology Devices International, Ltd\n\t6001  FT232 Serial (UART) IC\n"
         "1a86  QinHeng Electronics\n\t5523  CH341 in serial mode\n\t7523  CH340 serial converter\n"
         "\t\t00  an interface\nC 00  (Defined at Interface level)\n\t7523  not a product\n"},
    };
    for (const Database& db : databases) {
        SCOPED_TRACE(db.what);
        make_root(machines / db.what);
        fs::create_directories((root_ / db.path).parent_path());
        std::ofstream(root_ / db.path) << db.text;
        support::PtyPair a, b, c;
        for (auto* pty : {&a, &b, &c}) ::close(std::exchange(pty->slave, -1));
        const auto adapter = [&](const std::string& at, const std::string& name, const std::string& product,
                                 const std::string& pty) {
            device("usb1/" + at + "/" + at + ":1.0/" + name, "usb-serial", "ch341");
            write(sys("devices/usb1/" + at + "/idVendor"), "1a86");
            write(sys("devices/usb1/" + at + "/idProduct"), product);
            tty(name, "usb1/" + at + "/" + at + ":1.0/" + name, pty);
            link(root_ / ("dev/serial/by-path/pci-0000:00:14.0-usb-0:" + at.substr(2) + ":1.0-port0"), "../../" + name);
        };
        adapter("1-1", "ttyUSB0", "7523", a.path);
        adapter("1-2", "ttyUSB1", "7523", b.path);
        link(root_ / "dev/serial/by-id/usb-1a86_USB_Serial-if00-port0", "../../ttyUSB1");
        adapter("1-3", "ttyUSB2", "5523", c.path);
        write(sys("devices/usb1/1-3/serial"), "CH34X0001");
        link(root_ / "dev/serial/by-id/usb-1a86_USB_Serial_CH34X0001-if00-port0", "../../ttyUSB2");

        const Ran listed = run(support::image_tool({"ports", "--root", root_.string()}));
        EXPECT_EQ(listed.status, 0) << listed.err;
        const auto block = [&](const std::string& name, const std::string& tty, const std::string& product,
                               const std::string& more) {
            return name + " -> " + dev(tty) + "\n    driver ch341, USB 1a86:" + product + " QinHeng Electronics " +
                   (product == "7523" ? "CH340 serial converter" : "CH341 in serial mode") + " (USB ID database)" +
                   more + "\n    can be opened\n    QBT610_COM1=" + name + " qbt610 -c1\n";
        };
        const std::string socket = "\n    no serial number of its own: named by the USB socket it is in";
        EXPECT_EQ(listed.out,
                  block(dev("serial/by-id/usb-1a86_USB_Serial_CH34X0001-if00-port0"), "ttyUSB2", "5523",
                        ", serial CH34X0001") +
                      block(dev("serial/by-path/pci-0000:00:14.0-usb-0:1:1.0-port0"), "ttyUSB0", "7523", socket) +
                      block(dev("serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"), "ttyUSB1", "7523", socket));
    }
}

// brltty takes some adapters through usbfs, so no tty is made; ModemManager
// opens ports it takes for modems. Either is named, with what to do.
TEST_F(FakeMachine, AnAdapterTakenByBrlttyOrModemManagerSaysSo) {
    const fs::path proc = fake_proc();
    device("usb1/1-4/1-4:1.0", "usb", "usbfs");
    write(sys("devices/usb1/1-4/idVendor"), "1a86");
    write(sys("devices/usb1/1-4/idProduct"), "7523");
    write(sys("devices/usb1/1-4/product"), "USB Serial");
    write(sys("devices/usb1/1-4/busnum"), "1");
    write(sys("devices/usb1/1-4/devnum"), "4");
    link(sys("bus/usb/devices/1-4:1.0"), sys("devices/usb1/1-4/1-4:1.0"));
    write(root_ / "dev/bus/usb/001/004", "");
    link(proc / "812/fd/9", fs::canonical(root_ / "dev/bus/usb/001/004"));
    write(proc / "812/comm", "brltty");
    // A reader claimed through usbfs by a program that is no taker is no adapter of ours.
    device("usb1/1-5/1-5:1.0", "usb", "usbfs");
    write(sys("devices/usb1/1-5/idVendor"), "0bda");
    link(sys("bus/usb/devices/1-5:1.0"), sys("devices/usb1/1-5/1-5:1.0"));

    support::PtyPair modem;
    device("usb1/1-2/1-2:1.0", "usb", "cdc_acm");
    write(sys("devices/usb1/1-2/idVendor"), "2341");
    write(sys("devices/usb1/1-2/idProduct"), "0043");
    tty("ttyACM0", "usb1/1-2/1-2:1.0", modem.path);
    link(proc / "640/fd/12", modem.path);
    write(proc / "640/comm", "ModemManager");

    const Ran listed = run(support::image_tool({"ports", "--root", root_.string()}));
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, dev("ttyACM0") +
                              "\n    driver cdc_acm, USB 2341:0043\n"
                              "    cannot be opened: Device or resource busy (held by ModemManager, pid 640; "
                              "ModemManager tries such ports as modems: sudo systemctl stop ModemManager)\n"
                              "USB adapter at 1-4\n"
                              "    driver usbfs, USB 1a86:7523 USB Serial\n"
                              "    no serial port: taken through usbfs by brltty, pid 812; brltty takes such adapters "
                              "for braille displays: remove it where none is used\n");
}

}  // namespace
