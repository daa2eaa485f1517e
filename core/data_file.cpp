#include "core/data_file.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/letters.h"
#include "platform/signals_held.h"

namespace core {

namespace {

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool ordinary_file(const char* name) {
    struct stat info{};
    return ::stat(name, &info) == 0 && S_ISREG(info.st_mode);
}

// The ordinary files of the current directory that satisfy keep, sorted.
template <typename Keep>
std::vector<std::string> listing(Keep keep) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(".");
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (keep(name) && ordinary_file(entry->d_name)) names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    return names;
}

// The file offset, or -1: a byte primitive does not say whether it reached the end.
off_t offset_of(int handle) { return ::lseek(handle, 0, SEEK_CUR); }

// A name in the same directory that no data file carries and the picker does not list.
std::string temporary_name(const std::string& path) {
    return "." + path + "." + std::to_string(::getpid()) + ".tmp";
}

}  // namespace

std::vector<std::string> data_file_names() {
    return listing([](std::string_view name) {
        return name.size() >= EXT.size() && same_letters(name.substr(name.size() - EXT.size()), EXT);
    });
}

std::optional<std::string> find_data_file(native::Files& files, std::string_view name) {
    if (files.F_EXIST(name)) return std::string(name);
    const std::vector<std::string> found = listing([&](std::string_view n) { return same_letters(n, name); });
    if (found.empty()) return std::nullopt;
    return found.front();
}

FileResult read_data_file(native::Files& files, const std::string& path, core::Image& image) {
    const std::int16_t handle = files.F_OPEN(path);
    if (handle < 0) return FileResult::OPEN_FAILED;
    core::Image read;
    bool failed = false;
    for (int n = 1; n <= core::IMAGE_SIZE; ++n) {
        const std::int16_t byte = files.F_READB(handle);
        failed = failed || byte < 0;
        read(n) = static_cast<std::uint8_t>(byte);
    }
    failed = failed || offset_of(handle) != core::IMAGE_SIZE;
    files.F_CLOSE(handle);
    if (failed) return FileResult::IO_FAILED;
    image = read;
    return FileResult::OK;
}

FileResult write_data_file(native::Files& files, const std::string& path, const core::Image& image) {
    // The old file is replaced, never written: only its permission is asked here.
    if (files.F_EXIST(path)) {
        const std::int16_t old = files.F_OPEN(path, 1);
        if (old < 0) return FileResult::OPEN_FAILED;
        files.F_CLOSE(old);
    }
    // A signal that ends the program waits until the temporary file is renamed or gone.
    const platform::SignalsHeld held;
    const std::string temporary = temporary_name(path);
    const std::int16_t handle = files.F_CREATE(temporary);
    if (handle < 0) return FileResult::OPEN_FAILED;
    bool failed = false;
    for (int n = 1; n <= core::IMAGE_SIZE; ++n) failed = files.F_WRITEB(handle, image(n)) != 1 || failed;
    failed = failed || offset_of(handle) != core::IMAGE_SIZE || ::fsync(handle) != 0;
    failed = !files.F_CLOSE(handle) || failed;
    failed = failed || ::rename(temporary.c_str(), path.c_str()) != 0;
    if (failed) {
        ::unlink(temporary.c_str());
        return FileResult::IO_FAILED;
    }
    return FileResult::OK;
}

}  // namespace core
