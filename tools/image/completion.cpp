/*
 * Answers what may stand at the word being completed, from the command table. The first word is
 * completed from the command names; after that the earlier words are walked once to learn whether
 * an option still waits for its value, whether "--" ended the options and how many operands have
 * passed. Those three facts choose between option values, option names and the operand's kind.
 */
#include "tools/image/completion.h"

#include <sstream>

namespace image_tool {

namespace {

// The words that begin with typed.
template <typename Words>
std::vector<std::string> fitting(const Words& words, const std::string& typed) {
    std::vector<std::string> out;
    for (const auto& w : words)
        if (std::string_view(w).starts_with(typed)) out.emplace_back(w);
    return out;
}

std::vector<std::string> split(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// A value or an operand of the kind: the words that fit, or the kind.
std::vector<std::string> of_kind(std::string_view kind, const std::string& typed) {
    if (kind.starts_with("@")) return {std::string(kind)};
    return fitting(split(kind), typed);
}

// The option "--name" stands for, as getopt_long takes it, when its value
// is the next word: the name itself, or a prefix of only one.
const cli::Option* waiting_for_value(const cli::Options& options, std::string_view word) {
    if (!word.starts_with("--") || word.find('=') != std::string_view::npos) return nullptr;
    const std::string_view name = word.substr(2);
    const cli::Option* found = nullptr;
    int prefixed = 0;
    for (const cli::Option& o : options) {
        // An exact name settles it at once, even when longer names begin with it; otherwise a
        // second match makes the prefix ambiguous.
        if (o.name == name) return o.takes_value ? &o : nullptr;
        if (o.name.starts_with(name)) {
            found = &o;
            ++prefixed;
        }
    }
    // found is set whenever prefixed is 1, so testing the count first keeps a null from being
    // read.
    return prefixed == 1 && found->takes_value ? found : nullptr;
}

}  // namespace

std::vector<std::string> completions(std::span<const cli::Command> commands, std::span<const std::string> words) {
    const std::string typed = words.empty() ? "" : words.back();
    std::vector<std::string_view> names;
    for (const cli::Command& c : commands) names.push_back(c.name);
    // "help COMMAND" takes one command's name.
    if (words.size() == 2 && words[0] == "help") return fitting(names, typed);
    if (words.size() <= 1) {
        names.insert(names.end(), {"help", "--help", "--version"});
        return fitting(names, typed);
    }
    const cli::Command* command = nullptr;
    for (const cli::Command& c : commands)
        if (c.name == words[0]) command = &c;
    if (command == nullptr) return {};

    const cli::Option* waiting = nullptr;
    bool options_ended = false;
    std::size_t operands = 0;
    // At least two words are present here, so size() - 2 cannot wrap. The command and the word
    // being completed are skipped: for "check a b" only a is walked, leaving operands at 1.
    for (const std::string& w : words.subspan(1, words.size() - 2)) {
        // A waiting option takes the next word whatever it looks like, even "--" or one that
        // begins with a dash.
        if (waiting != nullptr) {
            waiting = nullptr;
        } else if (options_ended || w == "-" || !w.starts_with("-")) {
            ++operands;
        } else if (w == "--") {
            options_ended = true;
        } else {
            waiting = waiting_for_value(command->options, w);
        }
    }
    if (waiting != nullptr) return of_kind(waiting->values, typed);
    if (!options_ended && typed.starts_with("-")) {
        std::vector<std::string> names;
        for (const cli::Option& o : command->options) names.push_back("--" + std::string(o.name));
        names.insert(names.end(), {"--help", "--version"});
        return fitting(names, typed);
    }
    const std::vector<std::string> kinds = split(command->operands);
    if (kinds.empty()) return {};
    // The last kind repeats for further operands: with two kinds, 0, 1 and 2 operands passed
    // choose kinds 0, 1 and 1.
    return of_kind(kinds[std::min(operands, kinds.size() - 1)], typed);
}

}  // namespace image_tool
