// Help files come from outside: whatever their bytes, searching them and
// reading them line by line must end without fault, and the line reader must
// walk through the whole file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "native/files.h"

namespace {

int scratch_file() {
    // Unnamed from the start, in the temporary directory the system names.
    static std::FILE* const file = std::tmpfile();
    if (!file) std::abort();
    return ::fileno(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the key's length and whether to fold; the key is
    // taken from the bytes after it, so it is often found. The rest is the file.
    if (size < 1) return 0;
    const std::size_t key_length = data[0] & 0x3F;
    const bool fold = (data[0] & 0x40) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string_view key = input.substr(0, key_length);

    const int fd = scratch_file();
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, input.data(), input.size(), 0) != static_cast<ssize_t>(input.size()))
        std::abort();

    native::Files files;
    if (!files.F_TOP(fd)) std::abort();
    const std::int32_t found = files.F_LOCATE(fd, key, fold);
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (found >= 0) {
        if (found != at || static_cast<std::size_t>(found) + key.size() > input.size()) std::abort();
        if (!fold && input.substr(static_cast<std::size_t>(found), key.size()) != key) std::abort();
        if (!fold && input.find(key) != static_cast<std::size_t>(found)) std::abort();
    } else {
        if (found != -2 || at != 0) std::abort();
        if (!fold && input.find(key) != std::string_view::npos) std::abort();
    }

    // Every call moves on (or the file is at its end), and no line is too long.
    files.F_TOP(fd);
    for (off_t before = 0;; ) {
        const std::string line = files.F_READLN(fd);
        const off_t after = ::lseek(fd, 0, SEEK_CUR);
        if (line.size() > 512 || after < before) std::abort();
        if (after == before) {
            if (!line.empty() || after != static_cast<off_t>(input.size())) std::abort();
            break;
        }
        before = after;
    }
    return 0;
}
