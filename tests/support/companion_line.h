// qbt610-image's serial commands run inside the test against qbt610-radio's
// repeater and line, on the headless console's fake clock (emulated_line.h):
// the seconds of a transfer pass at once, every byte still a character time
// after the one before it. Words that run no job on a port (a wrong command
// line, a fleet) go to the program's own dispatch, as the binary takes them.
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "tests/support/child.h"
#include "tests/support/emulated_line.h"
#include "tools/image/command_table.h"
#include "tools/image/online.h"
#include "tools/image/options.h"

namespace support {

class CompanionLine {
public:
    // The repeater as qbt610-radio would be with these options.
    explicit CompanionLine(const std::vector<std::string>& options)
        : pc_(term_, term_), line_(std::make_unique<EmulatedLine>(term_, options)) {
        term_.line = line_.get();
    }

    // The program's end of the line.
    const std::string& path() const { return line_->path(); }

    // words: the command and what follows it. With one stream, standard
    // output and standard error in the order they were written.
    Ran run(const std::vector<std::string>& words, bool one_stream = false) {
        std::ostringstream out, err;
        Ran ran;
        ran.status = status_of(words, out, one_stream ? out : err);
        ran.out = out.str();
        ran.err = err.str();
        return ran;
    }

private:
    int status_of(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
        const std::string name = words.empty() ? "" : words[0];
        const auto action = image_tool::action_named(name);
        const auto* command = find(name);
        if (action && command) {
            const std::vector<std::string> rest(words.begin() + 1, words.end());
            const auto parsed = image_tool::cli::parse(rest, {command->options.data(), command->options.size()});
            if (parsed.kind == image_tool::cli::Parsed::ARGS) {
                auto made = image_tool::online_command(parsed.args, *action);
                if (auto* cmd = std::get_if<image_tool::OnlineCommand>(&made))
                    return image_tool::run_single(*cmd, out, err, &pc_);
            }
        }
        return image_tool::cli::dispatch(image_tool::commands(), words, out, err);
    }
    static const image_tool::cli::Command* find(const std::string& name) {
        for (const auto& c : image_tool::commands())
            if (c.name == name) return &c;
        return nullptr;
    }

    LineTerminal term_;
    platform::Machine pc_;
    std::unique_ptr<EmulatedLine> line_;
};

}  // namespace support
