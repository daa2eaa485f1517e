/*
 * Lists, finds, reads and replaces image files. find_data_file turns a given name into one on the
 * disk, read_data_file fetches its first 128 bytes, and both ways of saving go through put_image.
 * The system's reason for a failure travels in errno, so no other call may come between the
 * failing one and the reading of errno.
 */
#include "core/data_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/letters.h"

namespace core {

namespace {

using platform::same_letters;

// The ordinary files of the current directory that satisfy keep, sorted by
// character codes.
template <typename Keep>
std::vector<std::string> listing(Keep keep) {
    std::vector<std::string> names = platform::regular_files_here();
    std::erase_if(names, [&](const std::string& name) { return !keep(std::string_view(name)); });
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // Plain char may be signed, which would sort codes above 127 before the letters.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    });
    return names;
}

bool opens(const std::string& path, platform::Access access) {
    // When the open fails, errno is left as it was set here; find_data_file decides by it.
    const int fd = platform::open_file(path, access);
    if (fd < 0) return false;
    platform::close_file(fd);
    return true;
}

platform::WholeFile put_image(const std::string& path, const Image& image, bool replace) {
    const std::string_view bytes(reinterpret_cast<const char*>(image.bytes.data()), image.bytes.size());
    return platform::write_whole_file(path, bytes, replace);
}

}  // namespace

std::vector<std::string> data_file_names() {
    return listing([](std::string_view name) {
        // The length is tested first because a shorter name would wrap the subtraction and make
        // substr throw.
        return name.size() >= EXT.size() && same_letters(name.substr(name.size() - EXT.size()), EXT);
    });
}

std::optional<std::string> find_data_file(std::string_view name) {
    // A directory, a FIFO or a device of that name is found, and then refused by the read.
    if (opens(std::string(name), platform::Access::READ) || errno == EISDIR || errno == platform::NOT_ORDINARY)
        return std::string(name);
    const std::vector<std::string> found = listing([&](std::string_view n) { return same_letters(n, name); });
    if (found.empty()) return std::nullopt;
    // With TEST.QB6 and Test.QB6 both there, test.QB6 finds TEST.QB6, as E (69) sorts before e
    // (101).
    return found.front();
}

DataFileRead read_data_file(const std::string& path, platform::Access access) {
    DataFileRead read;
    const int fd = platform::open_file(path, access);
    if (fd < 0) {
        // Something other than a file, which the program never waits on, cannot be read.
        read.result = errno == platform::NOT_ORDINARY ? FileResult::IO_FAILED : FileResult::OPEN_FAILED;
        read.error = errno;
        return read;
    }
    const long got = platform::read_fully(fd, read.image.bytes.data(), read.image.bytes.size());
    if (got < 0) {
        read.result = FileResult::IO_FAILED;
        // Copied before close_file, which may change errno.
        read.error = errno;
    } else {
        read.size = static_cast<std::size_t>(got);
        // A file of 100 bytes ends with size 100, IO_FAILED and error 0, which tells a short file
        // from a failed call; one of 130 gives size 128, length 130 and OK.
        if (read.size < IMAGE_SIZE) read.result = FileResult::IO_FAILED;
        read.length = platform::seek(fd, 0, 2);
    }
    platform::close_file(fd);
    return read;
}

bool store_image(const std::string& path, const Image& image, bool replace) {
    return put_image(path, image, replace) == platform::WholeFile::WRITTEN;
}

FileResult write_data_file(const std::string& path, const Image& image) {
    // The old file is replaced, not written, so its write permission is asked for by this trial
    // open; a new name skips it.
    if (platform::name_exists(path) && !opens(path, platform::Access::WRITE)) return FileResult::OPEN_FAILED;
    switch (put_image(path, image, true)) {
    case platform::WholeFile::WRITTEN: return FileResult::OK;
    case platform::WholeFile::NOT_CREATED: return FileResult::OPEN_FAILED;
    case platform::WholeFile::NOT_WRITTEN: break;
    }
    return FileResult::IO_FAILED;
}

}  // namespace core
