// The three commands of qbt610-image, each a small function over its output streams.
#pragma once
#include <ostream>

#include "model/report_lines.h"
#include "tools/image/options.h"

namespace image_tool {

// Exit codes: 0 done, 1 the file is missing, unreadable, bad or cannot be written.
int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err);
int run_show(const ShowCommand& cmd, const model::Date& today, std::ostream& out, std::ostream& err);
int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err);

}  // namespace image_tool
