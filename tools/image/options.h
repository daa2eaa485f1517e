// What each command of qbt610-image is asked to do, made from its words
// without touching any file but the program's settings byte.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/image.h"
#include "tools/image/chirp.h"
#include "tools/image/cli.h"
#include "tools/image/edition.h"
#include "tools/image/online_job.h"

namespace image_tool {

struct NewCommand {
    core::RunSettings run;  // band, VHF step and first IF of the default image
    bool force = false;      // replace an existing file
    std::string path;
};

struct ShowCommand {
    bool all = false;    // channels 1 to 14 rather than channel 1
    bool brief = false;  // one line a file
    std::vector<std::string> paths;
};

struct CheckCommand {
    std::vector<std::string> paths;
};

struct DiffCommand {
    Edition edition = Edition::STANDARD;  // names the tones
    std::string before, after;
};

// The CSV layouts of export and import: the tool's own, and CHIRP's.
enum class CsvFormat { NATIVE, CHIRP };

struct ExportCommand {
    Edition edition = Edition::STANDARD;  // names the tone columns and says which there are
    CsvFormat format = CsvFormat::NATIVE;
    ChirpView view = ChirpView::REPEATER;
    std::string path;
};

struct ImportCommand {
    Edition edition = Edition::STANDARD;
    CsvFormat format = CsvFormat::NATIVE;
    core::RunSettings run;    // of the default image the channels go into, without --from
    std::string base;         // --from: the image whose other bytes are kept
    ChirpPick chirp;          // --view, --rows, --channels, --skip-invalid
    bool force = false;
    std::string csv, path;
};

struct DumpCommand {
    std::string path;
};

struct BuildCommand {
    bool force = false;
    std::string json, path;
};

// receive, send and verify: one job on one port.
struct OnlineCommand {
    OnlineJob job;
    bool quiet = false;  // only a failure on standard error
};

struct FleetCommand {
    std::string plan;
    OnlineJob defaults;  // what every line of the plan shares
    bool quiet = false;
};

// A command, or the reason its words make none.
template <typename C>
using ParsedCommand = std::variant<C, std::string>;

ParsedCommand<NewCommand> new_command(const cli::Args& args);
ParsedCommand<ShowCommand> show_command(const cli::Args& args);
ParsedCommand<CheckCommand> check_command(const cli::Args& args);
ParsedCommand<DiffCommand> diff_command(const cli::Args& args);
ParsedCommand<ExportCommand> export_command(const cli::Args& args);
ParsedCommand<ImportCommand> import_command(const cli::Args& args);
ParsedCommand<DumpCommand> dump_command(const cli::Args& args);
ParsedCommand<BuildCommand> build_command(const cli::Args& args);
// The port of --device or --port, without either the port of the settings
// file here, and the backup folder come from the environment and that file,
// as a run of the program takes them.
ParsedCommand<OnlineCommand> online_command(const cli::Args& args, Action action);
ParsedCommand<FleetCommand> fleet_command(const cli::Args& args);

}  // namespace image_tool
