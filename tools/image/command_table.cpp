/*
 * Holds the one table that defines the program's commands: dispatch() searches it by name, parse()
 * reads its options, the usage texts are put together from its strings, and completion takes its
 * words from it. A row ties a name to its options, operand kinds, usage text, the function that
 * runs it and the statuses it may end with. Text that several rows share is kept in macros, and
 * options that several rows share in constants. The two are not linked, so a changed option needs
 * its usage text changed by hand.
 */
#include "tools/image/command_table.h"

#include "tools/image/backups.h"
#include "tools/image/commands.h"
#include "tools/image/online.h"
#include "tools/image/options.h"
#include "tools/image/ports.h"

namespace image_tool {

namespace {

// Lines that more than one command explains alike.
#define EDITION_LINE "  --edition standard|kalvorin|wqz  the customer edition whose tone names are used\n"
// A macro, as are the others, because adjacent string literals are joined by the compiler while
// string_view constants are not. The backups command writes its own -f line, since there the
// option concerns --prune 0 and no output file.
#define FORCE_LINE "  -f, --force          replace an existing output file\n"
// Goes with the DEVICE and PORT options. The rule for the default port is also worded in
// SHARED_WORDS in cli.cpp, so a change to it has to be made in both. Descriptions start after 23
// characters, which keeps the lines of different macros aligned when they are joined.
#define PORT_LINES                                                                                       \
    "  --device PATH        the serial device, or rfc2217://HOST:PORT or tcp://HOST:PORT\n"                \
    "  --port 1|2           $QBT610_COM1 or $QBT610_COM2 (default /dev/ttyS0, /dev/ttyS1)\n"          \
    "                       neither: the port in QBT610.LCL here, else 2, as the program takes it\n"
// For rows that know both QUIET and TRACE. The fleet command knows only QUIET and so words that
// line itself.
#define RUN_LINES                                                                  \
    "  --quiet              show only a failure\n"                                 \
    "  --trace FILE         append the serial trace to FILE\n"
// Used by receive, send and backups; fleet names the option in a line it shares with others.
#define BACKUP_DIR_LINE "  --backup-dir DIR     the folder of the automatic backups\n"

using cli::flag;
using cli::valued;

// Options that more than one command knows alike.
constexpr cli::Option BAND = valued("band", "vhf uhf 800");
// The words after the name are what completion offers, not a check: parse() accepts --step 7 as it
// stands and stores "7" for the command to judge.
constexpr cli::Option STEP = valued("step", "5 6.25");
constexpr cli::Option IF = valued("if", "45 48");
// The letter must be unique within a command and must not be h, which parse() takes as help before
// it looks at any row's letters.
constexpr cli::Option FORCE = flag("force", 'f');
// The same three names are spelled out in EDITION_LINE and in several synopses, so a new edition
// has to be added in each.
constexpr cli::Option EDITION = valued("edition", "standard kalvorin wqz");
// The usage calls this required, but parse() knows no required options: when it is missing,
// Args::has("csv") is simply false, and the refusal has to come from the command.
constexpr cli::Option CSV = flag("csv");
constexpr cli::Option FORMAT = valued("format", "native chirp");
// The usage of import calls this required for CHIRP, while that of export does not; the option
// itself cannot express the difference.
constexpr cli::Option VIEW = valued("view", "repeater users");
constexpr cli::Option JSON = flag("json");
constexpr cli::Option DEVICE = valued("device", "@device");
constexpr cli::Option PORT = valued("port", "1 2");
constexpr cli::Option MULTI = flag("multi");
constexpr cli::Option BACKUP_DIR = valued("backup-dir", "@dir");
// The usage shows this and --backup-dir as alternatives. parse() knows no such exclusions and puts
// both in Args when both are given.
constexpr cli::Option NO_BACKUP = flag("no-backup");
// Shared by send and fleet. Whatever the command, an ending with 1 for differences found has to be
// declared in the row's gives, or its --help will not list that status.
constexpr cli::Option DRY_RUN = flag("dry-run");
constexpr cli::Option QUIET = flag("quiet");
// Takes the next word whatever it looks like: in --trace --quiet the value is "--quiet", and the
// quiet flag is not set.
constexpr cli::Option TRACE = valued("trace", "@file");

// Rows appear in the usage in this order. Names must be unique, since the first match is taken,
// and none may be "help" or start with a dash, which dispatch() handles earlier. The import row
// has twelve options, all that Options::MOST allows, so a thirteenth stops the build until MOST is
// raised. A new option can also make an abbreviation ambiguous: --d means --device for receive,
// but for send it fits --dry-run too. Continued synopsis lines carry 13 blanks of their own and
// print after 20, with the seven of "usage: " added.
constexpr cli::Command COMMANDS[] = {
    {"new", {BAND, STEP, IF, FORCE}, "@QB6",
     "qbt610-image new --band vhf|uhf|800 [--step 5|6.25] [--if 45|48] [--force] FILE.QB6",
     "Writes the default image of a band.\n"
     "  --band vhf|uhf|800   the band (required)\n"
     "  --step 5|6.25        the channel step in kHz, VHF only (default 5)\n"
     "  --if 45|48           the first IF in MHz (default 45)\n" FORCE_LINE,
     entry<new_command, run_new>},
    {"show", {flag("all", 'a'), flag("brief")}, "@QB6",
     "qbt610-image show [--all] FILE.QB6\nqbt610-image show --brief FILE.QB6...",
     "Prints the configuration as the program's report.\n"
     "  -a, --all            channels 1 to 14 rather than channel 1\n"
     "  --brief              one line a file: name, band, first IF, step, checksum, firmware\n",
     show_main, {.different = "a file not sound (--brief)"}},
    {"check", {}, "@QB6", "qbt610-image check FILE.QB6...",
     "Checks that each file holds exactly 128 bytes with its checksum right.\n", entry<check_command, run_check>,
     {.different = "a file not sound"}},
    {"diff", {EDITION}, "@QB6", "qbt610-image diff [--edition standard|kalvorin|wqz] A.QB6 B.QB6",
     "Prints each setting that differs, in the program's words.\n" EDITION_LINE, entry<diff_command, run_diff>,
     {"done: the images are alike", "the images differ"}},
    {"export", {CSV, FORMAT, EDITION, VIEW}, "@QB6",
     "qbt610-image export --csv [--format native|chirp] [--edition standard|kalvorin|wqz]\n"
     "             [--view repeater|users] FILE.QB6",
     "Writes the 14 channels as CSV on standard output.\n"
     "  --csv                the CSV layout (required)\n"
     "  --format native|chirp  the tool's own columns, or CHIRP's\n" EDITION_LINE
     "  --view repeater|users  CHIRP: the repeater's channels, or its users' radios'\n",
     entry<export_command, run_export>},
    {"import", {CSV, FORMAT, EDITION, BAND, STEP, IF, valued("from", "@QB6"), FORCE, VIEW, valued("rows"),
      valued("channels"), flag("skip-invalid")},
     "@csv @QB6",
     "qbt610-image import --csv [--format native|chirp] [--edition standard|kalvorin|wqz]\n"
     "             [--band vhf|uhf|800] [--step 5|6.25] [--if 45|48] [--from BASE.QB6] [--force]\n"
     "             [--view repeater|users] [--rows LIST] [--channels LIST] [--skip-invalid]\n"
     "             IN.csv OUT.QB6",
     "Writes an image holding the channels of a CSV file.\n"
     "  --csv                the CSV layout (required)\n"
     "  --format native|chirp  the tool's own columns, or CHIRP's\n" EDITION_LINE
     "  --band, --step, --if  the default image the channels go into\n"
     "  --from BASE.QB6      the image whose other bytes are kept, instead\n"
     "  --view repeater|users  CHIRP (required): the repeater's channels, or its users' radios'\n"
     "  --rows LIST          CHIRP: only the rows of these Locations (15-28 or 3,5,9), in turn\n"
     "  --channels LIST      CHIRP: the channels the rows take in turn (3,5,7 or 1-14)\n"
     "  --skip-invalid       CHIRP: leave out, and list, rows the repeater cannot hold;\n"
     "                       a row left out takes no channel\n" FORCE_LINE,
     entry<import_command, run_import>},
    {"dump", {JSON}, "@QB6", "qbt610-image dump --json FILE.QB6",
     "Writes the whole image as JSON on standard output.\n"
     "  --json               the JSON layout (required)\n",
     entry<dump_command, run_dump>},
    {"build", {JSON, FORCE}, "@json @QB6", "qbt610-image build --json [--force] IN.json OUT.QB6",
     "Writes the image a JSON file describes.\n"
     "  --json               the JSON layout (required)\n" FORCE_LINE,
     entry<build_command, run_build>},
    {"receive", {DEVICE, PORT, BACKUP_DIR, QUIET, TRACE}, "@QB6",
     "qbt610-image receive [PORT] [--backup-dir DIR] [--quiet] [--trace FILE] OUT.QB6",
     "Reads the repeater's image into OUT.QB6, written only when it came in whole.\n" PORT_LINES BACKUP_DIR_LINE RUN_LINES,
     receive_main, {.line = true}},
    {"send", {DEVICE, PORT, MULTI, valued("backup", "@QB6"), BACKUP_DIR, NO_BACKUP, flag("verify"), DRY_RUN, EDITION,
      QUIET, TRACE},
     "@QB6",
     "qbt610-image send [PORT] [--multi] [--backup OUT.QB6] [--backup-dir DIR | --no-backup]\n"
     "             [--verify | --dry-run] [--edition NAME] [--quiet] [--trace FILE] FILE.QB6",
     "Sends FILE.QB6 to the repeater, after keeping the repeater's own image and\n"
     "listing what the send changes there.\n" PORT_LINES
     "  --multi              byte 2 says the 14 channels of the multi-channel edition\n"
     "  --backup OUT.QB6     the repeater's image first, into OUT.QB6\n" BACKUP_DIR_LINE
     "  --no-backup          send without reading the repeater's image first\n"
     "  --verify             read the image back and compare it\n"
     "  --dry-run            read and list what would change, and send nothing\n" EDITION_LINE RUN_LINES,
     send_main, {.different = "--verify or --dry-run found differences", .line = true}},
    {"verify", {DEVICE, PORT, MULTI, EDITION, QUIET, TRACE}, "@QB6",
     "qbt610-image verify [PORT] [--multi] [--edition NAME] [--quiet] [--trace FILE] FILE.QB6",
     "Compares the repeater's image with what a send of FILE.QB6 would put there.\n" PORT_LINES
     "  --multi              as a send with --multi would have\n" EDITION_LINE RUN_LINES,
     verify_main, {"done: the repeater holds the image", "differences found", true}},
    {"fleet", {MULTI, EDITION, BACKUP_DIR, NO_BACKUP, DRY_RUN, QUIET}, "@file",
     "qbt610-image fleet [--multi] [--edition NAME] [--backup-dir DIR | --no-backup] [--dry-run]\n"
     "             [--quiet] PLAN",
     "Runs every line \"DEVICE send|receive|verify FILE\" of PLAN at once, a port each.\n"
     "  --multi, --edition, --backup-dir, --no-backup  as for send and verify, on every line\n"
     "  --dry-run            the send lines only read and list what would change\n"
     "  --quiet              show only a failure\n",
     fleet_main, {"done on every line", "a verify or a dry run found differences", true}},
    {"ports", {valued("root", "@dir")}, "", "qbt610-image ports [--root DIR]",
     "Lists the serial ports, and whether this user can open each.\n"
     "  --root DIR           look under DIR/sys, DIR/dev and DIR/proc\n",
     ports_main},
    {"backups", {BACKUP_DIR, valued("prune"), FORCE}, "", "qbt610-image backups [--backup-dir DIR] [--prune DAYS [--force]]",
     "Lists the automatic backups by repeater, newest first: each received, or read before a send.\n" BACKUP_DIR_LINE
     "  --prune DAYS         remove instead those older than DAYS days, but each repeater's newest\n"
     "  -f, --force          let --prune 0 remove all but each repeater's newest\n",
     backups_main},
};

}  // namespace

// The span points at a constant array that lives as long as the program, so callers may keep it,
// and the views and pointers taken from its rows, without copying.
std::span<const cli::Command> commands() { return COMMANDS; }

}  // namespace image_tool
