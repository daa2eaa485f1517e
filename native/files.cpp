#include "native/files.h"

#include <cerrno>

#include "native/bits.h"
#include "platform/files.h"

namespace native {

namespace {

// Access codes 0, 1 and 2 in the low three bits; the bits above them carried
// sharing flags on the original system and mean nothing here.
std::optional<platform::Access> access_of(std::int16_t mode) {
    switch (mode & 7) {
    case 0: return platform::Access::READ;
    case 1: return platform::Access::WRITE;
    case 2: return platform::Access::READ_WRITE;
    default: return std::nullopt;
    }
}

// A descriptor that does not fit the 16-bit handle would come back as some
// other file's handle; give it back instead.
int checked_handle(int fd) {
    if (fd > INT16_MAX) {
        platform::close_file(fd);
        errno = EMFILE;
        return -1;
    }
    return fd;
}

}  // namespace

void Files::record_error(int code) { error_ = low16(code); }

std::int16_t Files::F_OPEN(std::string_view name, std::optional<std::int64_t> mode) {
    const std::optional<platform::Access> access = access_of(low16(mode.value_or(2)));
    if (!access) {
        record_error(EINVAL);
        return -1;
    }
    const int fd = checked_handle(platform::open_file(std::string(name), *access));
    if (fd < 0) {
        record_error(errno);
        return -1;
    }
    return static_cast<std::int16_t>(fd);
}

std::int16_t Files::F_CREATE(std::string_view name, std::optional<std::int64_t> attribute) {
    // Bit 0 is the read-only attribute; the handle returned is still writable.
    const bool read_only = (low16(attribute.value_or(0)) & 1) != 0;
    const int fd = checked_handle(platform::create_file(std::string(name), read_only));
    if (fd < 0) {
        record_error(errno);
        return -1;
    }
    return static_cast<std::int16_t>(fd);
}

bool Files::F_CLOSE(std::int64_t handle) {
    if (!platform::close_file(low16(handle))) {
        record_error(errno);
        return false;
    }
    return true;
}

bool Files::F_EXIST(std::string_view name) {
    const std::int16_t handle = F_OPEN(name, 0);
    if (handle < 0) return false;
    platform::close_file(handle);
    return true;
}

std::int16_t Files::F_READB(std::int64_t handle) {
    unsigned char byte = 0;
    const long got = platform::read_some(low16(handle), &byte, 1);
    if (got < 0) {
        record_error(errno);
        return -1;
    }
    if (got == 1) read_cell_ = byte;
    return read_cell_;
}

std::int16_t Files::F_WRITEB(std::int64_t handle, std::int64_t value) {
    const auto byte = static_cast<unsigned char>(value & 0xFF);
    if (platform::write_some(low16(handle), &byte, 1) < 0) {
        record_error(errno);
        return 0;
    }
    return 1;
}

bool Files::F_TOP(std::int64_t handle) { return F_SEEK(handle, 0, 0); }

bool Files::F_SEEK(std::int64_t handle, std::int64_t offset, std::optional<std::int64_t> origin) {
    const int whence = low16(origin.value_or(0));
    if (whence < 0 || whence > 2) {
        record_error(EINVAL);
        return false;
    }
    if (platform::seek(low16(handle), static_cast<std::int32_t>(offset), whence) < 0) {
        record_error(errno);
        return false;
    }
    return true;
}

}  // namespace native
