// What a name stands for, whatever the name: a device under any of its names
// (a symbolic link, "dir//name", another node of the same device), or a file
// under any of its links, is one thing.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileIdentity {
    bool device = false;      // a character or block device, known by its number alone
    std::uint64_t number = 0;  // the device's, or for a file its file system's
    std::uint64_t inode = 0;   // the file's on its file system; 0 for a device
    auto operator<=>(const FileIdentity&) const = default;
};

// Through links; none when the name cannot be looked up.
std::optional<FileIdentity> identity_of(const std::string& path);

}  // namespace platform
