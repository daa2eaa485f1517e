// The commands of qbt610-image: each one's words in, its exit status out.
#pragma once
#include <ostream>
#include <span>
#include <string>

#include "core/report_lines.h"
#include "tools/image/options.h"

namespace image_tool {

// The entries main() dispatches to; each parses its own words with cli.
int new_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int show_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int check_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int diff_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int export_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int import_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int dump_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);
int build_main(std::span<const std::string> words, std::ostream& out, std::ostream& err);

// Exit codes: 0 done, 1 a file is missing, unreadable, bad or cannot be written.
int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err);
int run_show(const ShowCommand& cmd, const core::Date& today, std::ostream& out, std::ostream& err);
int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err);

// Exit codes: 0 alike, 1 different, 2 a file is missing or unreadable.
int run_diff(const DiffCommand& cmd, std::ostream& out, std::ostream& err);
// Exit codes: 0 done, 1 the file is missing or unreadable.
int run_export(const ExportCommand& cmd, std::ostream& out, std::ostream& err);
// Exit codes: 0 written, 1 a file cannot be read or written or the input is refused.
int run_import(const ImportCommand& cmd, std::ostream& out, std::ostream& err);
int run_dump(const DumpCommand& cmd, std::ostream& out, std::ostream& err);
int run_build(const BuildCommand& cmd, std::ostream& out, std::ostream& err);

// The channel step the image's divider gives in the band: "5 kHz", "6.25 kHz",
// "none" when bytes 3 and 4 are both 0.
std::string step_text(const core::Image& image, const core::RunSettings& run);

// Parses words with the command's options and its maker, answers --help,
// --version and a wrong command line, and runs the command otherwise.
template <typename C, typename Run>
int parse_and_run(std::span<const std::string> words, const std::vector<cli::Option>& options,
                  ParsedCommand<C> (*make)(const cli::Args&), std::ostream& out, std::ostream& err, Run run) {
    int status = 0;
    const auto args = cli::parse_or_answer(words, options, out, err, status);
    if (!args) return status;
    const ParsedCommand<C> cmd = make(*args);
    if (const auto* error = std::get_if<std::string>(&cmd)) return cli::usage_error(err, *error);
    return run(std::get<C>(cmd));
}

}  // namespace image_tool
