#include "platform/printer.h"

#include <cstdlib>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/cp437.h"
#include "platform/cups_queue.h"
#include "platform/files.h"
#include "platform/system_clock.h"

namespace platform {

namespace {

constexpr const char* DEFAULT_DEVICE = "/dev/lp0";
constexpr int IO_ERROR = 0x08;   // what a missing or silent printer reports
constexpr int USB_LP_MAJOR = 180;
// How long a printer may take to accept the next bytes before it counts as not answering.
constexpr int SEND_TIMEOUT_MS = 10'000;
constexpr const char* JOB_TITLE = "QBT-610 report";

}  // namespace

std::string Printer::device_path() {
    const char* name = std::getenv("QBT610_PRINTER");
    return name != nullptr && *name != '\0' ? name : DEFAULT_DEVICE;
}

bool Printer::open() {
    if (fd_ >= 0 || queue_) return true;
    const std::string device = device_path();
    queue_ = cups_queue_of(device);
    if (queue_) return true;
    // Non-blocking, so that neither a printer that is off nor a FIFO without a reader holds the open.
    fd_ = ::open(device.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    return fd_ >= 0;
}

void Printer::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    queue_.reset();
    job_.clear();
}

bool Printer::report_is_document() { return open() && queue_; }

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
    if (open() && queue_) return cups_queue_ready(*queue_, machine_) ? PRINTER_READY : IO_ERROR;
    const int first = device_status();
    // An acknowledge pulse reads as busy: look once more before calling the printer not ready.
    return first == PRINTER_READY ? first : device_status();
}

// A print queue's reader may end while a report goes to its FIFO: the broken
// pipe fails the send, as a printer that stops does.
bool Printer::send(std::string_view bytes) {
    if (!open()) return false;
    if (queue_) {
        // A text queue prints no code page 437: the frame goes as the characters it shows.
        job_ += utf8_of(bytes);
        return true;
    }
    if (write_until(fd_, bytes, monotonic_now_ms() + SEND_TIMEOUT_MS) == bytes.size()) return true;
    close();
    return false;
}

bool Printer::finish() {
    if (!queue_ || job_.empty()) return true;
    if (!cups_print_text(*queue_, JOB_TITLE, job_, machine_)) return false;
    job_.clear();
    return true;
}

}  // namespace platform
