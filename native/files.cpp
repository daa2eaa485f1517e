#include "native/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "native/bits.h"

namespace native {

namespace {

// Access codes 0, 1 and 2 in the low three bits; the bits above them carried
// sharing flags on the original system and mean nothing here.
int access_flags(std::int16_t mode) {
    switch (mode & 7) {
    case 0: return O_RDONLY;
    case 1: return O_WRONLY;
    case 2: return O_RDWR;
    default: return -1;
    }
}

// A descriptor that does not fit the 16-bit handle would come back as some
// other file's handle; give it back instead.
int checked_handle(int fd) {
    if (fd > INT16_MAX) {
        ::close(fd);
        errno = EMFILE;
        return -1;
    }
    return fd;
}

}  // namespace

void Files::record_error(int code) { error_ = low16(code); }

std::int16_t Files::F_OPEN(std::string_view name, std::optional<std::int64_t> mode) {
    const int flags = access_flags(low16(mode.value_or(2)));
    if (flags < 0) {
        record_error(EINVAL);
        return -1;
    }
    const std::string path(name);
    const int fd = checked_handle(::open(path.c_str(), flags | O_CLOEXEC));
    if (fd < 0) {
        record_error(errno);
        return -1;
    }
    return static_cast<std::int16_t>(fd);
}

std::int16_t Files::F_CREATE(std::string_view name, std::optional<std::int64_t> attribute) {
    // Bit 0 is the read-only attribute; the handle returned is still writable.
    const mode_t permissions = (low16(attribute.value_or(0)) & 1) ? 0444 : 0666;
    const std::string path(name);
    const int fd = checked_handle(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, permissions));
    if (fd < 0) {
        record_error(errno);
        return -1;
    }
    return static_cast<std::int16_t>(fd);
}

bool Files::F_CLOSE(std::int64_t handle) {
    if (::close(low16(handle)) != 0) {
        record_error(errno);
        return false;
    }
    return true;
}

bool Files::F_EXIST(std::string_view name) {
    const std::int16_t handle = F_OPEN(name, 0);
    if (handle < 0) return false;
    ::close(handle);
    return true;
}

std::int16_t Files::F_READB(std::int64_t handle) {
    unsigned char byte = 0;
    ssize_t got;
    do {
        got = ::read(low16(handle), &byte, 1);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        record_error(errno);
        return -1;
    }
    if (got == 1) read_cell_ = byte;
    return read_cell_;
}

std::int16_t Files::F_WRITEB(std::int64_t handle, std::int64_t value) {
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    ssize_t put;
    do {
        put = ::write(low16(handle), &byte, 1);
    } while (put < 0 && errno == EINTR);
    if (put < 0) {
        record_error(errno);
        return 0;
    }
    return 1;
}

bool Files::F_TOP(std::int64_t handle) { return F_SEEK(handle, 0, 0); }

bool Files::F_SEEK(std::int64_t handle, std::int64_t offset, std::optional<std::int64_t> origin) {
    int whence;
    switch (low16(origin.value_or(0))) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: record_error(EINVAL); return false;
    }
    if (::lseek(low16(handle), static_cast<std::int32_t>(offset), whence) < 0) {
        record_error(errno);
        return false;
    }
    return true;
}

}  // namespace native
