// Many repeaters at once: a plan of lines "DEVICE ACTION FILE", each run on
// its own port in a thread of its own, with a summary table at the end.
#pragma once
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/image/online_job.h"
#include "tools/image/progress.h"

namespace image_tool {

struct PlanLine {
    int number = 0;  // in the plan file, from 1
    OnlineJob job;
    JobInput input;
};

struct PlanError {
    std::string message;  // "PLAN:LINE: what is wrong"
};

// The lines of a plan's text, each job made from defaults (multi, edition)
// with its device, action and file; "#" starts a comment, blank lines do not
// count. The first bad line refuses the whole plan, files read included, so
// nothing runs on a plan that cannot run whole.
std::variant<std::vector<PlanLine>, PlanError> parse_plan(std::string_view name, std::string_view text,
                                                          const OnlineJob& defaults);

// Runs every line of the plan file at once; the exit status is the worst of
// theirs, 2 for a plan that cannot be read or is refused.
int run_fleet(const std::string& plan, const OnlineJob& defaults, ProgressStyle style, std::ostream& out,
              std::ostream& err);

}  // namespace image_tool
