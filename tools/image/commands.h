// The commands of qbt610-image, each a small function over its output streams.
#pragma once
#include <ostream>
#include <string>

#include "core/report_lines.h"
#include "tools/image/options.h"

namespace image_tool {

// Exit codes: 0 done, 1 the file is missing, unreadable, bad or cannot be written.
int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err);
int run_show(const ShowCommand& cmd, const core::Date& today, std::ostream& out, std::ostream& err);
int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err);

// Exit codes: 0 alike, 1 different, 2 a file is missing or unreadable.
int run_diff(const DiffCommand& cmd, std::ostream& out, std::ostream& err);
// Exit codes: 0 done, 1 the file is missing or unreadable.
int run_export(const ExportCommand& cmd, std::ostream& out, std::ostream& err);

// The channel step the image's divider gives in the band: "5 kHz", "6.25 kHz",
// "none" when bytes 3 and 4 are both 0.
std::string step_text(const core::Image& image, const core::RunSettings& run);

}  // namespace image_tool
