#include "platform/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/exit_guard.h"
#include "platform/files.h"
#include "platform/letters.h"
#include "platform/port_lock.h"
#include "platform/serial_ports.h"
#include "platform/system_clock.h"

namespace platform {
namespace {

struct Speed {
    int baud;
    speed_t code;
};

constexpr std::array SPEEDS = {
    Speed{50, B50},         Speed{75, B75},         Speed{110, B110},
    Speed{134, B134},       Speed{150, B150},       Speed{200, B200},
    Speed{300, B300},       Speed{600, B600},       Speed{1200, B1200},
    Speed{1800, B1800},     Speed{2400, B2400},     Speed{4800, B4800},
    Speed{9600, B9600},     Speed{19200, B19200},   Speed{38400, B38400},
    Speed{57600, B57600},   Speed{115200, B115200}, Speed{230400, B230400},
    Speed{460800, B460800}, Speed{500000, B500000}, Speed{576000, B576000},
    Speed{921600, B921600}, Speed{1000000, B1000000},
};

std::optional<speed_t> speed_code(int baud) {
    for (const Speed& s : SPEEDS)
        if (s.baud == baud) return s.code;
    return std::nullopt;
}

int baud_of(speed_t code) {
    for (const Speed& s : SPEEDS)
        if (s.code == code) return s.baud;
    return 0;
}

constexpr tcflag_t size_flag(int data_bits) {
    switch (data_bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

// Mark and space parity are "stick" parity: CMSPAR with PARODD for mark.
constexpr tcflag_t parity_flags(char letter) {
    switch (letter) {
    case 'E': return PARENB;
    case 'O': return PARENB | PARODD;
    case 'M': return PARENB | PARODD | CMSPAR;
    case 'S': return PARENB | CMSPAR;
    default: return 0;
    }
}

constexpr tcflag_t LINE_FLAGS = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// The program's raw line: no echo, no signals, no translation, no flow control.
void make_raw(termios& t, speed_t speed, tcflag_t line) {
    cfmakeraw(&t);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cflag &= ~(CRTSCTS | LINE_FLAGS);
    t.c_cflag |= CLOCAL | CREAD | line;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
}

bool held_by_another(const std::string& path) {
    const auto holders = port_holders(path);
    return std::any_of(holders.begin(), holders.end(), [](const PortHolder& h) { return h.pid != ::getpid(); });
}

}  // namespace

bool LineSettings::valid() const {
    const char p = upper(parity);
    return data_bits >= 5 && data_bits <= 8 && (stop_bits == 1 || stop_bits == 2) &&
           (p == 'E' || p == 'M' || p == 'N' || p == 'O' || p == 'S') && speed_code(baud);
}

int LineSettings::bits_per_char() const {
    return 1 + data_bits + (upper(parity) == 'N' ? 0 : 1) + stop_bits;
}

std::optional<std::string> serial_port_path(int port) {
    if (port != 1 && port != 2) return std::nullopt;
    const char* env = std::getenv(port == 1 ? "QBT610_COM1" : "QBT610_COM2");
    if (env && *env) return std::string(env);
    return std::string(port == 1 ? "/dev/ttyS0" : "/dev/ttyS1");
}

SerialDevice::SerialDevice() : SerialDevice(SystemRoots{}.locks) {}

SerialDevice::SerialDevice(std::vector<std::string> lock_folders) : lock_folders_(std::move(lock_folders)) {}

SerialDevice::~SerialDevice() { close(); }

bool SerialDevice::open(const std::string& path, const LineSettings& settings) {
    open_error_ = EINVAL;
    if (!settings.valid()) return false;
    close();

    // Another's lock keeps us off before the device is touched: an open
    // raises DTR, on a line that may be in use.
    const std::string lock = lock_name(path);
    open_error_ = EBUSY;
    if (live_lock(lock, lock_folders_)) return false;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        open_error_ = errno;
        return false;
    }
    const auto fail = [this, fd](int error) {
        open_error_ = error;
        ::close(fd);
        errno = error;
        return false;
    };
    termios original{};
    if (tcgetattr(fd, &original) != 0) return fail(errno);
    // TIOCEXCL keeps others out but not root, who must ask whether another
    // has set it. The flock keeps out every program that asks for it, a
    // second copy of this one included, and the lock file the terminal
    // programs that take no flock. A held flock says "try again"; to the
    // user the device is busy, as TIOCEXCL says.
    // A flag no other process stands behind was left by one that ended
    // without clearing it (a pseudo-terminal keeps it while its master is open).
    int exclusive = 0;
    if (ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive && held_by_another(path)) return fail(EBUSY);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno == EWOULDBLOCK ? EBUSY : errno);
    TakenLock taken = take_lock(lock, lock_folders_);
    if (taken.refused) return fail(EBUSY);
    if (taken.file.size() >= ExitGuard::LOCK_PATH_MAX) ::unlink(std::exchange(taken.file, "").c_str());
    // Held before anything changes, so that from here on every end, a
    // signal's included, gives the line back as it was.
    const int slot = ExitGuard::hold_line(fd, original, taken.file);
    if (slot < 0) {
        if (!taken.file.empty()) ::unlink(taken.file.c_str());
        return fail(ENOMEM);
    }
    ioctl(fd, TIOCEXCL);

    const tcflag_t line = size_flag(settings.data_bits) | parity_flags(upper(settings.parity)) |
                          (settings.stop_bits == 2 ? CSTOPB : 0);
    const speed_t speed = *speed_code(settings.baud);
    termios raw = original;
    make_raw(raw, speed, line);
    termios back{};
    const bool set = tcsetattr(fd, TCSANOW, &raw) == 0 && tcgetattr(fd, &back) == 0;
    if (!set || (back.c_cflag & LINE_FLAGS) != line || cfgetospeed(&back) != speed) {
        const int error = set ? EINVAL : errno;  // set, but not as asked
        ExitGuard::give_back_line(slot);
        return fail(error);
    }
    // Programming cables often draw their power from DTR and RTS. Pseudo-
    // terminals have no modem lines: the call fails there, harmlessly.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);

    fd_ = fd;
    held_slot_ = slot;
    settings_ = settings;
    open_error_ = 0;
    return true;
}

void SerialDevice::close() {
    if (fd_ < 0) return;
    // The exclusive flag stays on the device after close; a later open by
    // another user would fail on it. The lock file goes with it.
    ExitGuard::give_back_line(held_slot_);
    ::close(fd_);
    fd_ = -1;
}

void SerialDevice::discard_output() {
    if (fd_ >= 0) tcflush(fd_, TCOFLUSH);
}

void SerialDevice::discard_input() {
    if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

std::size_t SerialDevice::write(std::span<const std::uint8_t> bytes, int timeout_ms) {
    if (fd_ < 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return write_until(fd_, text, monotonic_now_ms() + timeout_ms);
}

int SerialDevice::output_queued() const {
    int queued = 0;
    if (fd_ < 0 || ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
    return queued;
}

int SerialDevice::read_available(std::uint8_t* out, std::size_t max) {
    if (fd_ < 0 || max == 0) return 0;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return 0;
    if (p.revents & POLLIN) {
        const ssize_t n = ::read(fd_, out, max);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        // With VMIN = VTIME = 0 a read of 0 only means "nothing yet",
        // unless the poll saw the line hang up.
        if (n < 0) return -1;
    }
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

void SerialDevice::wait_readable(int timeout_ms) const {
    if (fd_ < 0 || timeout_ms <= 0) return;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, timeout_ms);
}

PseudoTerminal::~PseudoTerminal() {
    if (fd_ >= 0) ::close(fd_);
}

bool PseudoTerminal::open() {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char name[128];
    termios t{};
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0 || tcgetattr(fd, &t) != 0) {
        ::close(fd);
        return false;
    }
    // Settings made on the master apply to the slave.
    make_raw(t, B300, CS8);
    if (tcsetattr(fd, TCSANOW, &t) != 0) {
        ::close(fd);
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    slave_path_ = name;
    return true;
}

int PseudoTerminal::line_speed() const {
    termios t{};
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return 0;
    return baud_of(cfgetospeed(&t));
}

bool PseudoTerminal::slave_closed() const {
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP);
}

std::size_t PseudoTerminal::read(std::uint8_t* out, std::size_t max) {
    if (fd_ < 0 || max == 0) return 0;
    ssize_t n;
    do n = ::read(fd_, out, max);
    while (n < 0 && errno == EINTR);
    // EAGAIN: nothing yet; EIO: the slave is closed.
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool PseudoTerminal::write(std::uint8_t byte) {
    if (fd_ < 0) return false;
    ssize_t n;
    do n = ::write(fd_, &byte, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

}  // namespace platform
