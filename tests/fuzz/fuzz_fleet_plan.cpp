// A fleet plan comes from anywhere: it is taken whole, each device once, or
// refused by one short line that names the plan and the line.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "check.h"
#include "tests/support/scratch_dir.h"
#include "tools/image/fleet.h"

using fuzz::check;
using support::ScratchDir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ScratchDir here;  // the files a send or verify line names are read
    ScratchDir::write("A.QB6", std::string(core::IMAGE_SIZE, '\0'));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = image_tool::parse_plan("IN.plan", text, image_tool::OnlineJob{});
    if (const auto* refused = std::get_if<image_tool::PlanError>(&parsed)) {
        const std::string& m = refused->message;
        check(m.starts_with("IN.plan:"), "the refusal names the plan");
        check(m.size() <= 300, "the refusal short");
        check(m.find_first_of(std::string_view("\n\r\0", 3)) == std::string::npos, "the refusal one line");
        return 0;
    }
    std::set<std::string> devices;
    int last = 0;
    for (const image_tool::PlanLine& line : std::get<std::vector<image_tool::PlanLine>>(parsed)) {
        check(devices.insert(line.job.device).second, "each device once");
        check(line.number > last, "the lines in the plan's order");
        last = line.number;
    }
    return 0;
}
