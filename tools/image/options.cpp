#include "tools/image/options.h"

#include <algorithm>

#include "core/backups.h"
#include "core/program_settings.h"
#include "core/rules_channel.h"
#include "core/rules_common.h"
#include "platform/files.h"
#include "platform/letters.h"
#include "platform/serial_device.h"
#include "tools/image/channel_list.h"
#include "tools/image/channel_text.h"

namespace image_tool {

namespace {

using cli::Option;

using platform::lower;

// The band whose step is a choice; --step names one of its steps.
const core::BandRules& band_with_steps() {
    return *std::find_if(core::BANDS.begin(), core::BANDS.end(), [](const core::BandRules& b) { return b.steps.size() > 1; });
}

// --band, --step and --if into run settings; an error text, or empty.
std::string read_band_options(const cli::Args& args, core::RunSettings& run, bool& have_band) {
    if (const auto v = args.value("band")) {
        const auto it = std::find_if(core::BANDS.begin(), core::BANDS.end(), [&](const core::BandRules& b) { return b.option == lower(*v); });
        if (it == core::BANDS.end())
            return "--band is " + choices(core::BANDS, [](const core::BandRules& b) { return b.option; }) + ", not '" + *v + "'";
        core::set_band(run, it->band);
        have_band = true;
    }
    if (const auto v = args.value("step")) {
        const core::BandRules& stepped = band_with_steps();
        const auto it = std::find_if(stepped.steps.begin(), stepped.steps.end(), [&](const core::BandStep& s) { return core::step_word(s) == *v; });
        if (it == stepped.steps.end()) return "--step is " + core::standard_steps_text(stepped.band) + ", not '" + *v + "'";
        // The second step is the band's option.
        run.SPLINTER = it != stepped.steps.begin();
        // The band fixes its own step; only one has the choice.
        if (core::band_of(run) != stepped.band || !have_band) return "--step goes only with --band " + std::string(stepped.option);
    }
    if (const auto v = args.value("if")) {
        const auto& ifs = core::FIRST_IF_MHZ;
        const auto it = std::find_if(ifs.begin(), ifs.end(), [&](int mhz) { return std::to_string(mhz) == *v; });
        if (it == ifs.end()) return "--if is " + choices(ifs, [](int mhz) { return std::to_string(mhz); }) + ", not '" + *v + "'";
        run.FIRST_IF = *it;
    }
    return {};
}

// Without the option, edition is left as it was, so the default in the caller's struct stands.
std::string read_edition(const cli::Args& args, Edition& edition) {
    if (const auto v = args.value("edition")) {
        const auto e = edition_named(*v);
        if (!e) return "--edition is standard, kalvorin or wqz, not '" + *v + "'";
        edition = *e;
    }
    return {};
}

// Needs the edition already read, for the last check. "native" only passes the test and leaves
// format alone, relying on the caller's NATIVE default.
std::string read_format(const cli::Args& args, CsvFormat& format, Edition edition) {
    if (const auto v = args.value("format")) {
        if (lower(*v) == "chirp") format = CsvFormat::CHIRP;
        else if (lower(*v) != "native") return "--format is native or chirp, not '" + *v + "'";
    }
    // CHIRP has one tone sent and one tone received: the standard edition's two.
    if (format == CsvFormat::CHIRP && edition != Edition::STANDARD) return "--format chirp goes with the standard edition only";
    return {};
}

// --view, --rows, --channels and --skip-invalid read CHIRP's rows only.
std::string read_chirp_options(const cli::Args& args, CsvFormat format, ChirpView& view) {
    for (std::string_view name : {"view", "rows", "channels", "skip-invalid"})
        if (args.has(name) && format != CsvFormat::CHIRP) return "--" + std::string(name) + " goes with --format chirp only";
    if (const auto v = args.value("view")) {
        if (lower(*v) == "users") view = ChirpView::USERS;
        else if (lower(*v) != "repeater") return "--view is repeater or users, not '" + *v + "'";
    }
    return {};
}

// Once this returns empty, operands 0 to n-1 may be indexed, so it must run before they are read.
// Of too many it names the first: with n at 1 and operands a b c, that is 'b'.
std::string operand_count(const cli::Args& args, std::string_view command, std::size_t n, std::string_view what) {
    if (args.operands.size() < n) return std::string(command) + ": missing " + std::string(what);
    if (args.operands.size() > n) return std::string(command) + ": extra operand '" + args.operands[n] + "'";
    return {};
}

// What a job takes from the options its command knows, the others never
// given; an error text, or empty.
std::string read_job_options(const cli::Args& args, OnlineJob& job) {
    job.dry_run = args.has("dry-run");
    // A dry run is the read before a send and what it finds.
    if (job.dry_run && args.has("no-backup")) return "--dry-run reads the repeater's image first: not with --no-backup";
    if (job.dry_run && args.has("verify")) return "--dry-run sends nothing to verify: not with --verify";
    job.multi = args.has("multi");
    job.backup = args.value("backup");
    job.verify_after = args.has("verify");
    job.backup_before_send = !args.has("no-backup");
    job.trace = args.value("trace");
    job.backup_folder = core::backup_folder(args.value("backup-dir"));
    return {};
}

// The port the program would open here: the settings file's, or the
// program's default where there is no file it can open.
std::string port_of_settings_file(int& port) {
    const std::string file = core::SETTINGS_FILE;
    std::optional<int> byte;
    if (const int fd = platform::open_file(file, platform::Access::READ); fd >= 0) {
        unsigned char b = 0;
        const long n = platform::read_some(fd, &b, 1);
        platform::close_file(fd);
        if (n != 1) return file + " holds no settings byte: give --device or --port";
        byte = b;
    }
    port = core::decode_settings(byte).PC_COM;
    // A damaged byte names port 0 or 3, which the program cannot open either.
    if (port != 1 && port != 2) return file + " names port " + std::to_string(port) + ": give --device or --port";
    return {};
}

// --device, --port or the settings file into the serial device's path.
std::string read_device(const cli::Args& args, std::string& path) {
    const auto device = args.value("device");
    const auto given = args.value("port");
    if (given && *given != "1" && *given != "2") return "--port is 1 or 2, not '" + *given + "'";
    if (device && given) return "--device and --port name the same thing: give one";
    if (device) {
        path = *device;
        return {};
    }
    int port = 0;
    if (given) port = (*given)[0] - '0';
    else if (auto e = port_of_settings_file(port); !e.empty()) return e;
    // The port's variable, or else its default device: ports 1 and 2 always have a path.
    path = platform::serial_port_path(port).value_or("");
    return {};
}

}  // namespace

// Returning a string fills the variant's error side and returning cmd its command side; the other
// functions below work the same way.
ParsedCommand<NewCommand> new_command(const cli::Args& args) {
    NewCommand cmd;
    bool have_band = false;
    if (auto e = read_band_options(args, cmd.run, have_band); !e.empty()) return e;
    // The default run settings already hold a band, so only have_band can tell that none was asked
    // for.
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
    // Tested before the line below looks at a second operand. With --brief any number from one up
    // is accepted.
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
    // The order of the operands gives the direction: the first file is the old state, the second
    // the new.
    cmd.before = args.operands[0];
    cmd.after = args.operands[1];
    return cmd;
}

ParsedCommand<ExportCommand> export_command(const cli::Args& args) {
    ExportCommand cmd;
    // Required for both layouts: --format only chooses between them and does not stand in for
    // --csv.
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
    if (auto e = read_chirp_options(args, cmd.format, cmd.chirp.view); !e.empty()) return e;
    // Published files are mostly for the users' radios, which the repeater's
    // view would put on the air on their transmit frequency: the file cannot
    // tell, so its reader says.
    if (cmd.format == CsvFormat::CHIRP && !args.has("view")) {
        return "import --format chirp needs --view users (a file for the radios that work through the repeater) "
               "or --view repeater (the repeater's own channels)";
    }
    std::string error;
    if (const auto v = args.value("rows"); v && !(cmd.chirp.rows = NumberList::parse(*v, LOCATION_RULE, error))) return error;
    if (const auto v = args.value("channels"); v && !(cmd.chirp.channels = channel_list(*v, error))) return error;
    cmd.chirp.skip_invalid = args.has("skip-invalid");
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
    // Filled in the order of the struct's members: force, then json, then path. The last two are
    // both strings, so a swap would compile and exchange input and output.
    return BuildCommand{args.has("force"), args.operands[0], args.operands[1]};
}

ParsedCommand<OnlineCommand> online_command(const cli::Args& args, Action action) {
    OnlineCommand cmd;
    cmd.job.action = action;
    if (auto e = read_edition(args, cmd.job.edition); !e.empty()) return e;
    if (auto e = read_device(args, cmd.job.device); !e.empty()) return e;
    if (auto e = operand_count(args, action_word(action), 1, "file operand"); !e.empty()) return e;
    cmd.job.file = args.operands[0];
    if (auto e = read_job_options(args, cmd.job); !e.empty()) return e;
    cmd.quiet = args.has("quiet");
    return cmd;
}

ParsedCommand<FleetCommand> fleet_command(const cli::Args& args) {
    FleetCommand cmd;
    if (auto e = read_edition(args, cmd.defaults.edition); !e.empty()) return e;
    if (auto e = operand_count(args, "fleet", 1, "plan operand"); !e.empty()) return e;
    cmd.plan = args.operands[0];
    if (auto e = read_job_options(args, cmd.defaults); !e.empty()) return e;
    cmd.quiet = args.has("quiet");
    return cmd;
}

}  // namespace image_tool
