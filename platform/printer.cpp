#include "platform/printer.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* DEFAULT_DEVICE = "/dev/lp0";
constexpr int IO_ERROR = 0x08;   // what a missing or silent printer reports
constexpr int USB_LP_MAJOR = 180;
// How long a printer may take to accept the next bytes before it counts as not answering.
constexpr int SEND_TIMEOUT_MS = 10'000;

// A print queue's reader may end while a report goes to its FIFO: the broken
// pipe must fail the send, as a printer that stops does, not end the program.
// The signal is held while writing, and one that the writing raised is taken.
class BrokenPipeHeld {
public:
    BrokenPipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~BrokenPipeHeld() {
        if (!was_pending_) {
            const timespec now{};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    BrokenPipeHeld(const BrokenPipeHeld&) = delete;
    BrokenPipeHeld& operator=(const BrokenPipeHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

}  // namespace

std::string Printer::device_path() {
    const char* name = std::getenv("QBT610_PRINTER");
    return name != nullptr && *name != '\0' ? name : DEFAULT_DEVICE;
}

bool Printer::open() {
    if (fd_ >= 0) return true;
    // Non-blocking, so that neither a printer that is off nor a FIFO without a reader holds the open.
    fd_ = ::open(device_path().c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0;
}

void Printer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int Printer::device_status() {
    if (!open()) return IO_ERROR;
    struct stat info{};
    if (::fstat(fd_, &info) != 0) return IO_ERROR;
    if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode)) return PRINTER_READY;
    int raw = 0;
    if (!S_ISCHR(info.st_mode) || ::ioctl(fd_, LPGETSTATUS, &raw) != 0) return IO_ERROR;
    if (major(info.st_rdev) == USB_LP_MAJOR) raw = usb_raw(raw);
    return pc_status(raw);
}

int Printer::status() {
    if (status_source) return status_source();
    const int first = device_status();
    // An acknowledge pulse reads as busy: look once more before calling the printer not ready.
    return first == PRINTER_READY ? first : device_status();
}

bool Printer::send(std::string_view bytes) {
    if (!open()) return false;
    const BrokenPipeHeld held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(SEND_TIMEOUT_MS);
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()).count();
        if ((put == 0 || errno == EAGAIN) && left > 0) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, static_cast<int>(left));
            continue;
        }
        close();
        return false;
    }
    return true;
}

}  // namespace platform
