// F_LOCATE and F_READLN: the help viewer's search and line reader. Both work
// straight on the descriptor's position and keep nothing between calls.
#include <cstring>
#include <memory>
#include <new>

#include "native/bits.h"
#include "native/files.h"
#include "platform/files.h"
#include "platform/letters.h"

namespace native {

namespace {

constexpr std::size_t CHUNK = 4096;   // F_LOCATE reads this much at a time
constexpr std::size_t WINDOW = 512;   // longest line F_READLN returns
constexpr unsigned char CR = 13, LF = 10, EOF_MARK = 0x1A;

}  // namespace

std::int32_t Files::F_LOCATE(std::int64_t handle, std::string_view key, std::optional<bool> fold) {
    std::unique_ptr<unsigned char[]> chunk(new (std::nothrow) unsigned char[CHUNK]);
    if (!chunk) return -1;
    const int fd = low16(handle);
    const std::int64_t start = platform::seek(fd, 0, 1);
    if (start < 0) return -2;  // not a file one can search and come back in
    if (key.empty()) return static_cast<std::int32_t>(start);

    const auto* wanted = reinterpret_cast<const unsigned char*>(key.data());
    const std::size_t length = key.size();
    const bool upper = fold.value_or(false);
    unsigned char* const buffer = chunk.get();
    const auto not_found = [&] {
        platform::seek(fd, start, 0);
        return std::int32_t{-2};
    };
    for (;;) {
        const long got = platform::read_some(fd, buffer, CHUNK);
        const std::size_t n = got < 0 ? 0 : static_cast<std::size_t>(got);  // an error ends the file
        if (n < length) return not_found();
        if (upper) {
            for (std::size_t i = 0; i < n && buffer[i] != 0; ++i)
                buffer[i] = platform::upper(buffer[i]);
        }
        for (std::size_t i = 0; i < n; ++i) {
            const void* hit = std::memchr(buffer + i, wanted[0], n - i);
            if (!hit) break;
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buffer);
            const std::size_t rest = n - i;
            if (rest < length) {
                // The key may go on in the next chunk: read again from here.
                // Since n >= length, i > 0 and the search still moves on.
                if (platform::seek(fd, -static_cast<std::int64_t>(rest), 1) < 0) return not_found();
                break;
            }
            if (std::memcmp(buffer + i, wanted, length) == 0) {
                const std::int64_t found = platform::seek(fd, -static_cast<std::int64_t>(rest), 1);
                return found < 0 ? not_found() : static_cast<std::int32_t>(found);
            }
        }
    }
}

std::string Files::F_READLN(std::int64_t handle) {
    const int fd = low16(handle);
    const std::int64_t position = platform::seek(fd, 0, 1);
    if (position < 0) {
        record_error(errno);
        return {};
    }
    unsigned char buffer[WINDOW];
    const long got = platform::read_some(fd, buffer, WINDOW);
    if (got < 0) {
        record_error(errno);
        return {};
    }
    const auto n = static_cast<std::size_t>(got);
    std::size_t length = n;
    // A CR counts as a line end only with its LF in the same window; a CR as
    // the last byte read is kept, and the next line then starts with the LF.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (buffer[k] == CR && buffer[k + 1] == LF) {
            length = k;
            if (length > 0 && buffer[length - 1] == EOF_MARK) --length;
            if (platform::seek(fd, position + static_cast<std::int64_t>(k) + 2, 0) < 0) {
                record_error(errno);
                return {};
            }
            break;
        }
    }
    // A short read reached the end of the file, where a second mark may sit.
    if (n < WINDOW && length > 0 && buffer[length - 1] == EOF_MARK) --length;
    return std::string(reinterpret_cast<const char*>(buffer), length);
}

}  // namespace native
