#include "tools/image/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace image_tool {

const char* const USAGE =
    "usage: qbt610-image new --band vhf|uhf|800 [--step 5|6.25] [--if 45|48] [--force] FILE.QB6\n"
    "       qbt610-image show [--all] FILE.QB6\n"
    "       qbt610-image check FILE.QB6\n"
    "       qbt610-image diff [--edition standard|kalvorin|wqz] A.QB6 B.QB6\n"
    "       qbt610-image export --csv [--edition standard|kalvorin|wqz] FILE.QB6\n";

namespace {

struct BandName {
    std::string_view name;
    core::Band band;
};
constexpr std::array<BandName, 3> BAND_NAMES = {{{"vhf", core::Band::VHF}, {"uhf", core::Band::UHF}, {"800", core::Band::B800}}};

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Walks the words after the command: flags, options with a value, one file operand.
class Words {
public:
    explicit Words(const std::vector<std::string_view>& args) : args_(args) {}
    bool done() const { return i_ >= args_.size(); }
    std::string_view next() { return args_[i_++]; }
    bool value(std::string_view& out) {
        if (done()) return false;
        out = next();
        return true;
    }

private:
    const std::vector<std::string_view>& args_;
    std::size_t i_ = 1;  // past the command
};

bool is_option(std::string_view w) { return w.size() > 1 && w[0] == '-'; }

UsageError unknown(std::string_view word) { return {"unknown option " + std::string(word)}; }

UsageError missing_value(std::string_view option) { return {std::string(option) + " needs a value"}; }

Parsed parse_new(const std::vector<std::string_view>& args) {
    NewCommand cmd;
    bool have_band = false;
    bool splinter_given = false;
    Words words(args);
    while (!words.done()) {
        const std::string_view w = words.next();
        std::string_view v;
        if (w == "--band") {
            if (!words.value(v)) return missing_value(w);
            const auto it = std::find_if(BAND_NAMES.begin(), BAND_NAMES.end(),
                                         [&](const BandName& b) { return b.name == lower(v); });
            if (it == BAND_NAMES.end()) return UsageError{"--band is vhf, uhf or 800, not " + std::string(v)};
            core::set_band(cmd.run, it->band);
            have_band = true;
        } else if (w == "--step") {
            if (!words.value(v)) return missing_value(w);
            if (v != "5" && v != "6.25") return UsageError{"--step is 5 or 6.25, not " + std::string(v)};
            cmd.run.SPLINTER = v == "6.25";
            splinter_given = true;
        } else if (w == "--if") {
            if (!words.value(v)) return missing_value(w);
            if (v != "45" && v != "48") return UsageError{"--if is 45 or 48, not " + std::string(v)};
            cmd.run.FIRST_IF = v == "48" ? 48 : 45;
        } else if (w == "--force") {
            cmd.force = true;
        } else if (is_option(w)) {
            return unknown(w);
        } else if (!cmd.path.empty()) {
            return UsageError{"one file only"};
        } else {
            cmd.path = w;
        }
    }
    if (!have_band) return UsageError{"new needs --band"};
    // The band fixes its own step; only VHF has the choice.
    if (splinter_given && core::band_of(cmd.run) != core::Band::VHF) return UsageError{"--step goes only with --band vhf"};
    if (cmd.path.empty()) return UsageError{"new needs a file"};
    return cmd;
}

// show and check: an optional --all (show only), then exactly one file.
std::optional<UsageError> parse_file_words(const std::vector<std::string_view>& args, bool takes_all,
                                           std::string& path, bool& all) {
    Words words(args);
    while (!words.done()) {
        const std::string_view w = words.next();
        if (takes_all && w == "--all") {
            all = true;
        } else if (is_option(w)) {
            return unknown(w);
        } else if (!path.empty()) {
            return UsageError{"one file only"};
        } else {
            path = w;
        }
    }
    if (path.empty()) return UsageError{std::string(args[0]) + " needs a file"};
    return std::nullopt;
}

// diff and export: --edition, --csv where the command takes it, then the files.
struct FileWords {
    Edition edition = Edition::STANDARD;
    bool csv = false;
    std::vector<std::string> paths;
};

std::variant<FileWords, UsageError> parse_edition_words(const std::vector<std::string_view>& args, bool takes_csv) {
    FileWords got;
    Words words(args);
    while (!words.done()) {
        const std::string_view w = words.next();
        std::string_view v;
        if (w == "--edition") {
            if (!words.value(v)) return missing_value(w);
            const auto edition = edition_named(v);
            if (!edition) return UsageError{"--edition is standard, kalvorin or wqz, not " + std::string(v)};
            got.edition = *edition;
        } else if (takes_csv && w == "--csv") {
            got.csv = true;
        } else if (is_option(w)) {
            return unknown(w);
        } else {
            got.paths.emplace_back(w);
        }
    }
    return got;
}

Parsed parse_diff(const std::vector<std::string_view>& args) {
    auto parsed = parse_edition_words(args, false);
    if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
    FileWords& words = std::get<FileWords>(parsed);
    if (words.paths.size() != 2) return UsageError{"diff needs two files"};
    return DiffCommand{words.edition, words.paths[0], words.paths[1]};
}

Parsed parse_export(const std::vector<std::string_view>& args) {
    auto parsed = parse_edition_words(args, true);
    if (auto* error = std::get_if<UsageError>(&parsed)) return *error;
    FileWords& words = std::get<FileWords>(parsed);
    if (!words.csv) return UsageError{"export needs --csv"};
    if (words.paths.size() > 1) return UsageError{"one file only"};
    if (words.paths.empty()) return UsageError{"export needs a file"};
    return ExportCommand{words.edition, words.paths[0]};
}

}  // namespace

Parsed parse_args(const std::vector<std::string_view>& args) {
    if (args.empty()) return UsageError{"no command"};
    const std::string_view command = args[0];
    if (command == "-h" || command == "--help" || command == "help") return HelpCommand{};
    if (command == "new") return parse_new(args);
    if (command == "show") {
        ShowCommand cmd;
        if (auto error = parse_file_words(args, true, cmd.path, cmd.all)) return *error;
        return cmd;
    }
    if (command == "check") {
        CheckCommand cmd;
        bool unused = false;
        if (auto error = parse_file_words(args, false, cmd.path, unused)) return *error;
        return cmd;
    }
    if (command == "diff") return parse_diff(args);
    if (command == "export") return parse_export(args);
    return UsageError{"unknown command " + std::string(command)};
}

}  // namespace image_tool
