#include "tools/image/image_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace image_tool {

namespace {

// What the program's byte reader gives at end of file before any byte was read.

std::string system_error() { return std::strerror(errno); }

// Reads up to n bytes, retrying short reads; -1 on error.
ssize_t read_fully(int fd, std::uint8_t* buf, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

bool write_fully(int fd, const std::uint8_t* buf, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, buf + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Writes the image into a new temporary file beside path; empty on failure.
std::string write_temporary(const std::string& path, const core::Image& image, std::string& error) {
    std::filesystem::path p(path);
    std::filesystem::path dir = p.parent_path().empty() ? std::filesystem::path(".") : p.parent_path();
    std::string tmp = (dir / ("." + p.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = system_error();
        return {};
    }
    // mkstemp gives 0600; a data file gets the usual mode of a new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && write_fully(fd, image.bytes.data(), image.bytes.size()) &&
              ::fsync(fd) == 0;
    if (!ok) error = system_error();
    if (::close(fd) != 0 && ok) {
        error = system_error();
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return {};
    }
    return tmp;
}

}  // namespace

ReadResult read_image_file(const std::string& path) {
    ReadResult result;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.status = errno == ENOENT ? ReadResult::MISSING : ReadResult::UNREADABLE;
        result.error = system_error();
        return result;
    }
    const ssize_t got = read_fully(fd, result.image.bytes.data(), result.image.bytes.size());
    if (got < 0) {
        result.status = ReadResult::UNREADABLE;
        result.error = system_error();
    } else {
        result.size = static_cast<std::size_t>(got);
    }
    ::close(fd);
    return result;
}

std::string read_failure(const std::string& path, const ReadResult& r) {
    switch (r.status) {
        case ReadResult::MISSING: return path + ": not found";
        case ReadResult::UNREADABLE: return path + ": cannot read: " + r.error;
        case ReadResult::OK: break;
    }
    if (r.size < core::IMAGE_SIZE) {
        return path + ": too short: " + std::to_string(r.size) + " bytes, a data file holds " +
               std::to_string(core::IMAGE_SIZE);
    }
    return {};
}

std::optional<core::Image> load_image(const std::string& path, std::ostream& err) {
    const ReadResult r = read_image_file(path);
    const std::string failure = read_failure(path, r);
    if (!failure.empty()) {
        err << failure << "\n";
        return std::nullopt;
    }
    return r.image;
}

std::string write_image_file(const std::string& path, const core::Image& image, bool force) {
    struct stat st;
    if (!force && ::lstat(path.c_str(), &st) == 0) return "exists; give --force to replace it";
    std::string error;
    const std::string tmp = write_temporary(path, image, error);
    if (tmp.empty()) return "cannot write: " + error;
    // A hard link never replaces an existing name, so a file that appeared
    // meanwhile is kept too.
    const int rc = force ? ::rename(tmp.c_str(), path.c_str()) : ::link(tmp.c_str(), path.c_str());
    const int saved = errno;
    if (!force || rc != 0) ::unlink(tmp.c_str());
    if (rc != 0) {
        errno = saved;
        return saved == EEXIST ? "exists; give --force to replace it" : "cannot write: " + system_error();
    }
    return {};
}

}  // namespace image_tool
