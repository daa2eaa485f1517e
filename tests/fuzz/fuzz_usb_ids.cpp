// A USB ID database is a file anyone with root may have edited: whatever its
// bytes, in either format, a look-up ends, in bounded memory, and names only
// the ids asked, each name without a line end.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "check.h"
#include "platform/usb_ids.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::ScratchFile hwdb(".hwdb"), usb_ids(".ids");
    const std::set<std::string> asked = {"1a86:7523", "0403:6001", "ABCD:EF01"};
    for (const fuzz::ScratchFile* file : {&hwdb, &usb_ids}) {
        file->hold(data, size);
        for (const auto& [id, name] : platform::usb_names(asked, {file->path()})) {
            fuzz::check(asked.contains(id), "only the ids asked are named");
            fuzz::check(name.find('\n') == std::string::npos, "a name holds no line end");
        }
    }
    return 0;
}
