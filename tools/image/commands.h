// The commands of qbt610-image: each one's words in, its exit status out.
#pragma once
#include <ostream>
#include <span>
#include <string>

#include "core/report_lines.h"
#include "tools/image/options.h"

namespace image_tool {

// The entry of the command table for show, which also takes today's date.
int show_main(const cli::Call& call);

// Each returns an exit status of exit_status.h: TROUBLE for a file missing,
// unreadable, refused or not written; check and show --brief DIFFERENT for a
// file that is there but not sound, diff for images that differ.
int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err);
int run_show(const ShowCommand& cmd, const core::Date& today, std::ostream& out, std::ostream& err);
int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err);
int run_diff(const DiffCommand& cmd, std::ostream& out, std::ostream& err);
int run_export(const ExportCommand& cmd, std::ostream& out, std::ostream& err);
int run_import(const ImportCommand& cmd, std::ostream& out, std::ostream& err);
int run_dump(const DumpCommand& cmd, std::ostream& out, std::ostream& err);
int run_build(const BuildCommand& cmd, std::ostream& out, std::ostream& err);

// The command its maker makes of the parsed words, run; a usage error
// when they make none.
template <typename Make, typename Run>
int made(const cli::Call& call, Make make, Run run) {
    const auto cmd = make(call.args);
    if (const auto* error = std::get_if<std::string>(&cmd)) return call.usage_error(*error);
    return run(std::get<0>(cmd));
}

// The entry of the command table for a command that its maker makes and
// its runner runs on the output streams alone.
template <auto Make, auto Run>
int entry(const cli::Call& call) {
    return made(call, Make, [&](const auto& cmd) { return Run(cmd, call.out, call.err); });
}

}  // namespace image_tool
