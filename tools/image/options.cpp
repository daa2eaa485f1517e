#include "tools/image/options.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "tools/image/channel_list.h"

namespace image_tool {

const char* const cli::USAGE =
    "usage: qbt610-image new --band vhf|uhf|800 [--step 5|6.25] [--if 45|48] [--force] FILE.QB6\n"
    "       qbt610-image show [--all] FILE.QB6\n"
    "       qbt610-image show --brief FILE.QB6...\n"
    "       qbt610-image check FILE.QB6...\n"
    "       qbt610-image diff [--edition standard|kalvorin|wqz] A.QB6 B.QB6\n"
    "       qbt610-image export --csv [--format native|chirp] [--edition standard|kalvorin|wqz]\n"
    "                    [--view repeater|users] FILE.QB6\n"
    "       qbt610-image import --csv [--format native|chirp] [--edition standard|kalvorin|wqz]\n"
    "                    [--band vhf|uhf|800] [--step 5|6.25] [--if 45|48] [--from BASE.QB6] [--force]\n"
    "                    [--view repeater|users] [--channels LIST] [--skip-invalid] IN.csv OUT.QB6\n"
    "       qbt610-image dump --json FILE.QB6\n"
    "       qbt610-image build --json [--force] IN.json OUT.QB6\n"
    "       qbt610-image receive [PORT] [--backup-dir DIR] [--quiet] [--trace FILE] OUT.QB6\n"
    "       qbt610-image send [PORT] [--multi] [--backup OUT.QB6] [--backup-dir DIR | --no-backup] [--verify]\n"
    "                    [--quiet] [--trace FILE] FILE.QB6\n"
    "       qbt610-image verify [PORT] [--multi] [--edition NAME] [--quiet] [--trace FILE] FILE.QB6\n"
    "       qbt610-image fleet [--multi] [--edition NAME] [--backup-dir DIR | --no-backup] [--quiet] PLAN\n"
    "       qbt610-image ports [--root DIR]\n"
    "         PORT: --device PATH, or --port 1|2 ($QBT610_COM1/$QBT610_COM2, default /dev/ttyS0, /dev/ttyS1)\n"
    "       qbt610-image backups [--backup-dir DIR] [--prune DAYS]\n"
    "         DIR: default $XDG_STATE_HOME/qbt610/backups, or ~/.local/state/qbt610/backups\n"
    "       qbt610-image --help | --version\n"
    "Every command takes -h/--help and --version; options may be written --opt=value.\n";

namespace {

using cli::Option;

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

// --band, --step and --if into run settings; an error text, or empty.
std::string read_band_options(const cli::Args& args, core::RunSettings& run, bool& have_band) {
    if (const auto v = args.value("band")) {
        const auto it = std::find_if(BAND_NAMES.begin(), BAND_NAMES.end(), [&](const BandName& b) { return b.name == lower(*v); });
        if (it == BAND_NAMES.end()) return "--band is vhf, uhf or 800, not '" + *v + "'";
        core::set_band(run, it->band);
        have_band = true;
    }
    if (const auto v = args.value("step")) {
        if (*v != "5" && *v != "6.25") return "--step is 5 or 6.25, not '" + *v + "'";
        run.SPLINTER = *v == "6.25";
        // The band fixes its own step; only VHF has the choice.
        if (core::band_of(run) != core::Band::VHF || !have_band) return "--step goes only with --band vhf";
    }
    if (const auto v = args.value("if")) {
        if (*v != "45" && *v != "48") return "--if is 45 or 48, not '" + *v + "'";
        run.FIRST_IF = *v == "48" ? 48 : 45;
    }
    return {};
}

std::string read_edition(const cli::Args& args, Edition& edition) {
    if (const auto v = args.value("edition")) {
        const auto e = edition_named(*v);
        if (!e) return "--edition is standard, kalvorin or wqz, not '" + *v + "'";
        edition = *e;
    }
    return {};
}

std::string read_format(const cli::Args& args, CsvFormat& format, Edition edition) {
    if (const auto v = args.value("format")) {
        if (lower(*v) == "chirp") format = CsvFormat::CHIRP;
        else if (lower(*v) != "native") return "--format is native or chirp, not '" + *v + "'";
    }
    // CHIRP has one tone sent and one tone received: the standard edition's two.
    if (format == CsvFormat::CHIRP && edition != Edition::STANDARD) return "--format chirp goes with the standard edition only";
    return {};
}

// --view, --channels and --skip-invalid read CHIRP's rows only.
std::string read_chirp_options(const cli::Args& args, CsvFormat format, ChirpView& view) {
    for (std::string_view name : {"view", "channels", "skip-invalid"})
        if (args.has(name) && format != CsvFormat::CHIRP) return "--" + std::string(name) + " goes with --format chirp only";
    if (const auto v = args.value("view")) {
        if (lower(*v) == "users") view = ChirpView::USERS;
        else if (lower(*v) != "repeater") return "--view is repeater or users, not '" + *v + "'";
    }
    return {};
}

std::string operand_count(const cli::Args& args, std::string_view command, std::size_t n, std::string_view what) {
    if (args.operands.size() < n) return std::string(command) + ": missing " + std::string(what);
    if (args.operands.size() > n) return std::string(command) + ": extra operand '" + args.operands[n] + "'";
    return {};
}

}  // namespace

const std::vector<Option> NEW_OPTIONS = {{"band", true}, {"step", true}, {"if", true}, {"force", false, 'f'}};
const std::vector<Option> SHOW_OPTIONS = {{"all", false, 'a'}, {"brief", false}};
const std::vector<Option> CHECK_OPTIONS = {};
const std::vector<Option> DIFF_OPTIONS = {{"edition", true}};
const std::vector<Option> EXPORT_OPTIONS = {{"csv", false}, {"format", true}, {"edition", true}, {"view", true}};
const std::vector<Option> IMPORT_OPTIONS = {{"csv", false},  {"format", true}, {"edition", true}, {"band", true},
                                            {"step", true},  {"if", true},     {"from", true},    {"force", false, 'f'},
                                            {"view", true},  {"channels", true}, {"skip-invalid", false}};
const std::vector<Option> DUMP_OPTIONS = {{"json", false}};
const std::vector<Option> BUILD_OPTIONS = {{"json", false}, {"force", false, 'f'}};

ParsedCommand<NewCommand> new_command(const cli::Args& args) {
    NewCommand cmd;
    bool have_band = false;
    if (auto e = read_band_options(args, cmd.run, have_band); !e.empty()) return e;
    if (!have_band) return "new needs --band";
    if (auto e = operand_count(args, "new", 1, "file operand"); !e.empty()) return e;
    cmd.force = args.has("force");
    cmd.path = args.operands[0];
    return cmd;
}

ParsedCommand<ShowCommand> show_command(const cli::Args& args) {
    ShowCommand cmd;
    cmd.all = args.has("all");
    cmd.brief = args.has("brief");
    if (cmd.all && cmd.brief) return "show: --all and --brief do not go together";
    if (args.operands.empty()) return "show: missing file operand";
    // The report is a page a file; the brief lines are made for many.
    if (!cmd.brief && args.operands.size() > 1) return "show: extra operand '" + args.operands[1] + "' (several files go with --brief)";
    cmd.paths = args.operands;
    return cmd;
}

ParsedCommand<CheckCommand> check_command(const cli::Args& args) {
    if (args.operands.empty()) return "check: missing file operand";
    return CheckCommand{args.operands};
}

ParsedCommand<DiffCommand> diff_command(const cli::Args& args) {
    DiffCommand cmd;
    if (auto e = read_edition(args, cmd.edition); !e.empty()) return e;
    if (auto e = operand_count(args, "diff", 2, "file operands: diff needs two files"); !e.empty()) return e;
    cmd.before = args.operands[0];
    cmd.after = args.operands[1];
    return cmd;
}

ParsedCommand<ExportCommand> export_command(const cli::Args& args) {
    ExportCommand cmd;
    if (!args.has("csv")) return "export needs --csv";
    if (auto e = read_edition(args, cmd.edition); !e.empty()) return e;
    if (auto e = read_format(args, cmd.format, cmd.edition); !e.empty()) return e;
    if (auto e = read_chirp_options(args, cmd.format, cmd.view); !e.empty()) return e;
    if (auto e = operand_count(args, "export", 1, "file operand"); !e.empty()) return e;
    cmd.path = args.operands[0];
    return cmd;
}

ParsedCommand<ImportCommand> import_command(const cli::Args& args) {
    ImportCommand cmd;
    if (!args.has("csv")) return "import needs --csv";
    if (auto e = read_edition(args, cmd.edition); !e.empty()) return e;
    if (auto e = read_format(args, cmd.format, cmd.edition); !e.empty()) return e;
    if (auto e = read_chirp_options(args, cmd.format, cmd.view); !e.empty()) return e;
    if (const auto v = args.value("channels")) {
        std::string error;
        cmd.channels = channel_list(*v, error);
        if (!cmd.channels) return error;
    }
    cmd.skip_invalid = args.has("skip-invalid");
    // The base image says its own band, first IF and step.
    if (args.has("from") && (args.has("band") || args.has("step") || args.has("if"))) {
        return "--from does not go with --band, --step or --if";
    }
    bool have_band = false;
    if (auto e = read_band_options(args, cmd.run, have_band); !e.empty()) return e;
    if (const auto from = args.value("from")) {
        cmd.base = *from;
    } else if (!have_band) {
        return "import needs --band or --from";
    }
    if (auto e = operand_count(args, "import", 2, "file operands: IN.csv OUT.QB6"); !e.empty()) return e;
    cmd.force = args.has("force");
    cmd.csv = args.operands[0];
    cmd.path = args.operands[1];
    return cmd;
}

ParsedCommand<DumpCommand> dump_command(const cli::Args& args) {
    if (!args.has("json")) return "dump needs --json";
    if (auto e = operand_count(args, "dump", 1, "file operand"); !e.empty()) return e;
    return DumpCommand{args.operands[0]};
}

ParsedCommand<BuildCommand> build_command(const cli::Args& args) {
    if (!args.has("json")) return "build needs --json";
    if (auto e = operand_count(args, "build", 2, "file operands: IN.json OUT.QB6"); !e.empty()) return e;
    return BuildCommand{args.has("force"), args.operands[0], args.operands[1]};
}

}  // namespace image_tool
