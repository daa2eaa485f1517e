// A file a target reads, rewritten with every input: one for the whole run,
// removed at its end.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

class ScratchFile {
public:
    // suffix: how the name ends, where the reader goes by it.
    explicit ScratchFile(const std::string& suffix = "") {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/fuzz-XXXXXX" + suffix;
        const int fd = ::mkstemps(path_.data(), static_cast<int>(suffix.size()));
        if (fd < 0) std::abort();
        ::close(fd);
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& path() const { return path_; }
    void hold(const std::uint8_t* data, std::size_t size) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
        if (fd < 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
        ::close(fd);
    }

private:
    std::string path_;
};

}  // namespace fuzz
