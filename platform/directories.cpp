/*
 * Wraps POSIX folder calls so that failure comes back as false or an empty optional, the reason
 * left in errno.
 */
#include "platform/directories.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool is_folder(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return false;
    if (S_ISDIR(info.st_mode)) return true;
    // The stat succeeded, so errno would otherwise hold a stale value.
    errno = ENOTDIR;
    return false;
}

bool make_directories(const std::string& path) {
    // Starting at 1 skips a leading slash: "/a/b" makes "/a", then, at npos, "/a/b" whole.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        // EEXIST also comes for a plain file, hence the is_folder check at the end.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    return is_folder(path);
}

std::optional<std::vector<std::string>> ordinary_files_in(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat info{};
        // An entry gone since readdir fails the lookup and is left out; the listing goes on.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

bool remove_file(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace platform
