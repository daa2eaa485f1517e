// A sysfs or /proc attribute may hold anything a driver or a process put
// there: whatever its bytes, reading one gives its first line whole, bounded,
// or nothing when no line ends within the bound, and the line shown holds no
// control byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "scratch_file.h"
#include "platform/serial_ports.h"
#include "platform/shown_text.h"

namespace {

using fuzz::check;

bool raw_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    static const fuzz::ScratchFile file;
    file.hold(data, size);

    const auto line = platform::attribute_line(file.path());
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
