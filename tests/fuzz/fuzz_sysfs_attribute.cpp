// A sysfs or /proc attribute may hold anything a driver or a process put
// there: whatever its bytes, reading one gives its first line whole, bounded,
// or nothing when no line ends within the bound, and the line shown holds no
// control byte.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check.h"
#include "platform/serial_ports.h"
#include "platform/shown_text.h"

namespace {

using fuzz::check;

// One file for the whole run, rewritten for every input.
const std::string& scratch_path() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/attribute-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(scratch_path().c_str()); });
        return pattern;
    }();
    return path;
}

bool raw_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string& path = scratch_path();
    if (::truncate(path.c_str(), 0) != 0) std::abort();
    {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) std::abort();
        ::close(fd);
    }

    const auto line = platform::attribute_line(path);
    const std::size_t end = content.find('\n');
    const bool ends_in_bound = end != std::string_view::npos ? end <= platform::ATTRIBUTE_MAX
                                                             : size <= platform::ATTRIBUTE_MAX;
    check(line.has_value() == ends_in_bound, "a line is read exactly when one ends within the bound");
    if (!line) return 0;
    check(*line == content.substr(0, std::min(end, size)), "the line is the file's first, whole");
    check(line->size() <= platform::ATTRIBUTE_MAX, "the line is bounded");
    for (const char c : platform::shown_text(*line)) check(!raw_control(static_cast<unsigned char>(c)), "shown without control bytes");
    return 0;
}
