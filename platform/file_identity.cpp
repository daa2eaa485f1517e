#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> identity_of(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    // Two nodes of one device have inodes of their own but the same device number.
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileIdentity{true, info.st_rdev, 0};
    return FileIdentity{false, info.st_dev, info.st_ino};
}

}  // namespace platform
