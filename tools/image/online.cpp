/*
 * Runs one receive, send or verify over a serial port, or hands a plan of jobs to run_fleet.
 * run_named answers help and version words; run_online parses the rest, has the file read into a
 * JobInput and passes job and input to run_job. There a Runner, which owns the port and the
 * transfer, works through open, receive, send, store and compare, and a step that fails writes its
 * status and outcome into the shared JobResult and ends the job. The result's lines go to out, its
 * errors to err, and its status is returned. A send or verify needs read_job_input first, because
 * run_job takes the image without testing for it.
 */
#include "tools/image/online.h"

#include <getopt.h>

#include <cerrno>
#include <variant>

#include "core/data_file.h"
#include "core/protocol.h"
#include "core/serial.h"
#include "core/transfer.h"
#include "platform/exit_guard.h"
#include "platform/files.h"
#include "platform/serial_device.h"
#include "platform/serial_ports.h"
#include "platform/system_clock.h"
#include "tools/image/cli.h"
#include "tools/image/diff.h"
#include "tools/image/fleet.h"
#include "tools/image/image_file.h"

namespace image_tool {


namespace {

namespace p = core::protocol;

// The number the port's operations are called with; the device is named by its path.
constexpr int PORT_NUMBER = 1;

// The words a person reads in the result. COMPLETE leaves the switch by break, so the function
// returns a string on every path, and without a default a compiler can still warn of an outcome
// that has no case.
std::string outcome_word(core::Outcome outcome) {
    switch (outcome) {
    case core::Outcome::NOT_RESPONDING: return "not responding";
    case core::Outcome::TIMEOUT: return "time-out";
    case core::Outcome::CHECKSUM_ERROR: return "checksum error";
    case core::Outcome::COMPLETE: break;
    }
    return "complete";
}

// The unqualified names returned here are the tool's own exit statuses, not the enumerators of
// core::Outcome, even where both are spelled NOT_RESPONDING.
int status_of(core::Outcome outcome) {
    switch (outcome) {
    case core::Outcome::NOT_RESPONDING: return NOT_RESPONDING;
    case core::Outcome::TIMEOUT: return TIMED_OUT;
    case core::Outcome::CHECKSUM_ERROR: return CHECKSUM_FAILED;
    case core::Outcome::COMPLETE: break;
    }
    return DONE;
}

// The work of one job on its open port, exchange after exchange.
class Runner {
public:
    // Job, progress and result are kept by reference and must outlive the Runner. hooks() captures
    // this while the object is still being built, which holds because the callback only uses
    // progress_ when it is called later. For the same reason a Runner must stay where it was
    // built.
    Runner(const OnlineJob& job, Progress& progress, JobResult& result)
        : job_(job), progress_(progress), result_(result), transfer_(port_, PORT_NUMBER, hooks()) {}

    // Must succeed before any exchange. The trace starts first, so a trace file that cannot be
    // written ends the job before the device is opened.
    bool open() {
        if (job_.trace && !port_.start_trace(*job_.trace)) {
            return fail(BAD_INPUT, "bad trace", *job_.trace + ": cannot write: " + platform::error_text(errno));
        }
        // open_device answers 0 for success. The line settings come from the protocol's constants,
        // so a job has no say in them.
        if (port_.open_device(PORT_NUMBER, job_.device, "", "", p::BAUD, p::DATA_BITS, p::PARITY, p::STOP_BITS) != 0) {
            return fail(NO_PORT, "cannot open", platform::open_failure_text(job_.device, port_.open_error()));
        }
        return true;
    }

    // The repeater's image, when it came in whole with its checksum right.
    std::optional<core::Image> receive(std::string_view stage) {
        progress_.stage(stage);
        std::optional<core::Image> received;
        const core::Outcome outcome = transfer_.receive(received);
        // Only COMPLETE hands out an image. After any other outcome the failure is already
        // recorded in result_, so the caller just stops when it gets nothing.
        if (outcome == core::Outcome::COMPLETE) return received;
        ended(outcome);
        return std::nullopt;
    }

    // True lets the job go on to its check; false means the outcome is recorded and nothing more
    // may be done on the line.
    bool send(const core::Image& image) {
        progress_.stage("sending");
        const core::Outcome outcome = transfer_.send(image);
        if (outcome == core::Outcome::COMPLETE) return true;
        ended(outcome);
        return false;
    }

    // Whole or nothing: a failed write leaves no file.
    bool store(const std::string& path, const core::Image& image) {
        if (core::store_image(path, image, true)) return true;
        return fail(BAD_INPUT, "cannot write", path + ": cannot write: " + platform::error_text(errno));
    }

    // The firmware line is added whether or not anything differs, so a verify that matches still
    // prints one line. A difference sets the status but passes no error text, which leaves
    // run_online to print the device with "differs".
    void compare(const core::Image& expected, const core::Image& held) {
        result_.lines.push_back("firmware (byte 7, not compared): " + std::to_string(held(core::B_FIRMWARE)));
        const std::vector<std::string> lines = verify_differences(expected, held, job_.edition);
        result_.lines.insert(result_.lines.end(), lines.begin(), lines.end());
        if (!lines.empty()) fail(DIFFERENT, "differs", {});
    }

private:
    core::TransferHooks hooks() {
        core::TransferHooks h;
        h.progress = [this](int g) { progress_.group(g); };
        // Without a machine the pauses are plain sleeps.
        h.pause = [](int ms) { platform::sleep_ms(ms); };
        return h;
    }
    // Passes no error text, as the outcome word says it all: a time-out ends as status TIMED_OUT
    // and, from run_online, a line such as "/dev/ttyS0: time-out".
    void ended(core::Outcome outcome) { fail(status_of(outcome), outcome_word(outcome), {}); }
    // Returns false every time, so that a step can record its failure and report it in one return
    // statement. Status and outcome are overwritten while errors are appended; run_job stops at
    // the first failure, so one call per job is the rule to keep.
    bool fail(int status, std::string outcome, std::string error) {
        result_.status = status;
        result_.outcome = std::move(outcome);
        if (!error.empty()) result_.errors.push_back(std::move(error));
        return false;
    }

    // These references come before transfer_ in the class, and members are built in the order they
    // are declared, so they are already bound when hooks() runs for it.
    const OnlineJob& job_;
    Progress& progress_;
    JobResult& result_;
    core::SerialPort port_;  // no machine: its waits are plain polls
    // Declared after port_ because it is constructed with it: the port is built first and
    // destroyed last. Swapping the two would hand the transfer a port that does not exist yet.
    core::Transfer transfer_;
};

}  // namespace

// These words are also the command names: action_named compares against them and usage errors
// print them, so changing one changes the command line.
std::string_view action_word(Action action) {
    switch (action) {
    case Action::SEND: return "send";
    case Action::VERIFY: return "verify";
    case Action::RECEIVE: break;
    }
    return "receive";
}

// Tries each action's own word, so there is no second table to keep in step. "fleet" is no action
// and gives nothing, which parse relies on.
std::optional<Action> action_named(std::string_view word) {
    for (const Action a : {Action::RECEIVE, Action::SEND, Action::VERIFY})
        if (action_word(a) == word) return a;
    return std::nullopt;
}

// The caller must test error before using image. For a receive both stay empty, since the job's
// file is where the image will go and is not read. For the others an empty error means that image
// is set.
JobInput read_job_input(const OnlineJob& job) {
    JobInput input;
    if (job.action == Action::RECEIVE) return input;
    const ReadResult r = read_image_file(job.file);
    if (std::string failure = read_failure(job.file, r); !failure.empty()) {
        input.error = std::move(failure);
        return input;
    }
    // A send keeps this error and stops here without an image. A verify goes on, with the text
    // cleared so that run_online does not take it for a failure.
    if (core::dual_tone_without_encode(r.image)) {
        input.error = job.file + ": dual tone decode is enabled and channel 1 has no encode tone; not sent";
        if (job.action == Action::SEND) return input;
        input.error.clear();  // a verify sends nothing
    }
    // What a Send of the file puts on the line, and so what the repeater holds after it.
    core::Image image = r.image;
    // Works on a copy of what was read. A verify therefore compares with the prepared image and
    // not the bare file, and needs the same multi setting as the send it checks.
    core::prepare_for_send(image, job.multi);
    input.image = image;
    return input;
}

// Firmware and checksum are copied from expected into a copy of held, so image_differences finds
// them equal. The checksum is then compared by itself and put last: 18 expected and 20 held gives
// "checksum: 18 -> 20". A firmware byte that differs adds no line and so cannot fail a verify.
std::vector<std::string> verify_differences(const core::Image& expected, const core::Image& held, Edition edition) {
    core::Image covered = held;
    covered(core::B_FIRMWARE) = expected(core::B_FIRMWARE);
    covered(core::B_CHECKSUM) = expected(core::B_CHECKSUM);
    std::vector<std::string> lines = image_differences(expected, covered, edition);
    if (held(core::B_CHECKSUM) != expected(core::B_CHECKSUM)) {
        lines.push_back("checksum: " + std::to_string(expected(core::B_CHECKSUM)) + " -> " +
                        std::to_string(held(core::B_CHECKSUM)));
    }
    return lines;
}

// Input must come from read_job_input for the same job, with an empty error: send and verify
// dereference its image unchecked.
JobResult run_job(const OnlineJob& job, const JobInput& input, Progress& progress) {
    JobResult result;
    result.outcome = "complete";
    const std::int64_t start = platform::monotonic_now_ms();
    Runner run(job, progress, result);
    // The steps sit in a lambda so that an early return leaves only the steps. The time and the
    // final progress call below then happen however the job ended.
    [&] {
        if (!run.open()) return;
        switch (job.action) {
        case Action::RECEIVE:
            if (const auto image = run.receive("receiving")) run.store(job.file, *image);
            return;
        case Action::VERIFY:
            if (const auto held = run.receive("verifying")) run.compare(*input.image, *held);
            return;
        case Action::SEND:
            // Nothing goes to a repeater whose image could not be kept first.
            if (job.backup) {
                const auto old = run.receive("receiving");
                if (!old || !run.store(*job.backup, *old)) return;
            }
            // Without verify_after the job ends with the send's own outcome. With it, the image is
            // read back over the same open port and compared with what was sent, not with the
            // backup.
            if (!run.send(*input.image) || !job.verify_after) return;
            if (const auto held = run.receive("verifying")) run.compare(*input.image, *held);
            return;
        }
    }();
    // Milliseconds from a monotonic clock, so setting the system time does not disturb them: 12500
    // becomes 12.5 seconds.
    result.seconds = static_cast<double>(platform::monotonic_now_ms() - start) / 1000.0;
    progress.outcome(result.outcome, result.status != DONE);
    return result;
}


namespace {

// Starts at 256, above any character value, so no id can be mistaken for the ':' or '?' that
// getopt_long returns for its own errors.
enum Option { DEVICE = 256, PORT, QUIET, TRACE, MULTI, BACKUP, VERIFY, EDITION };

struct Usage {
    std::string message;
};

// After a successful parse operands holds exactly one word, also copied to job.file. For a fleet
// that word is the plan's path.
struct CommandLine {
    OnlineJob job;
    bool quiet = false;
    std::vector<std::string> operands;
};

// The options of a command, parsed with getopt_long: "--opt=value",
// "--opt value", "--" before operands that begin with "-".
std::variant<CommandLine, Usage> parse(const std::vector<std::string>& args) {
    // The command word sits at index 0, where getopt_long expects a program name and so skips it.
    const std::string_view command = args[0];
    const bool fleet = command == "fleet";
    const auto action = action_named(command);
    std::vector<option> options;
    auto allow = [&](const char* name, int has_arg, Option id) { options.push_back({name, has_arg, nullptr, id}); };
    allow("quiet", no_argument, QUIET);
    // Only the options that fit the command are listed, so any other is refused as unknown:
    // --backup with verify, or --device with fleet. For a fleet, action is empty, hence the
    // separate test of fleet below.
    if (!fleet) {
        allow("device", required_argument, DEVICE);
        allow("port", required_argument, PORT);
        allow("trace", required_argument, TRACE);
    }
    if (fleet || action != Action::RECEIVE) {
        allow("multi", no_argument, MULTI);
        allow("edition", required_argument, EDITION);
    }
    if (action == Action::SEND) {
        allow("backup", required_argument, BACKUP);
        allow("verify", no_argument, VERIFY);
    }
    // getopt_long finds the end of the table by this all-zero entry.
    options.push_back({nullptr, 0, nullptr, 0});

    // A writable copy, because getopt_long takes char pointers and moves them about to bring
    // operands to the end. The pointers lead into words, which must not change while argv is in
    // use.
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    CommandLine line;
    line.job.action = action.value_or(Action::RECEIVE);
    std::optional<int> port;
    std::optional<std::string> device;
    // Silences getopt's own messages. Together with the leading ':' in the option string, a
    // missing value comes back as ':' and an unknown option as '?', and both are worded here.
    opterr = 0;
    optind = 0;  // a fresh scan, whatever ran before
    const int argc = static_cast<int>(argv.size()) - 1;
    for (int c; (c = getopt_long(argc, argv.data(), ":", options.data(), nullptr)) != -1;) {
        // The word scanned last, as typed. It is used only in the two error cases below, where no
        // separate value has been consumed after it.
        const std::string word = argv[static_cast<std::size_t>(optind) - 1];
        switch (c) {
        case QUIET: line.quiet = true; break;
        case DEVICE: device = optarg; break;
        case PORT: {
            const std::string_view v = optarg;
            if (v != "1" && v != "2") return Usage{"--port takes 1 or 2, not \"" + std::string(v) + "\""};
            // The check above leaves only "1" or "2", so one digit is enough: '2' - '0' is 2.
            port = v[0] - '0';
            break;
        }
        case TRACE: line.job.trace = optarg; break;
        case MULTI: line.job.multi = true; break;
        case BACKUP: line.job.backup = optarg; break;
        case VERIFY: line.job.verify_after = true; break;
        case EDITION: {
            const auto edition = edition_named(optarg);
            if (!edition) return Usage{"unknown edition \"" + std::string(optarg) + "\""};
            line.job.edition = *edition;
            break;
        }
        case ':': return Usage{std::string(command) + ": " + word + " needs a value"};
        default: return Usage{std::string(command) + ": unknown option " + word};
        }
    }
    // By now the scan has moved the operands behind the options, so they run from optind to the
    // end in the order given.
    for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[static_cast<std::size_t>(i)]);
    if (line.operands.size() != 1) {
        return Usage{std::string(command) + ": one " + (fleet ? "plan" : "file") + " expected, " +
                     std::to_string(line.operands.size()) + " given"};
    }
    line.job.file = line.operands[0];
    if (device && port) return Usage{"--device and --port name the same thing: give one"};
    if (!fleet) line.job.device = device ? *device : *platform::serial_port_path(port.value_or(1));
    return line;
}

}  // namespace

namespace {

// args from the command word on.
int run_online(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = parse(args);
    if (const auto* usage = std::get_if<Usage>(&parsed)) {
        err << "qbt610-image: " << usage->message << "\n";
        return BAD_INPUT;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    // Catches the ending signals, so that every line opened from here on is
    // given back as it was, whichever of a fleet's threads takes the signal.
    const platform::ExitGuard guard;
    // Branches off before read_job_input, since the file here is a plan and not an image. line.job
    // goes along as the settings the jobs share.
    if (args[0] == "fleet") return run_fleet(line.job.file, line.job, progress_style(line.quiet), out, err);

    // The file is read and judged before any port is opened, so a bad one costs no time on the
    // line.
    const JobInput input = read_job_input(line.job);
    if (!input.error.empty()) {
        err << input.error << "\n";
        return BAD_INPUT;
    }
    const auto progress = single_progress(progress_style(line.quiet), err);
    const JobResult result = run_job(line.job, input, *progress);
    for (const std::string& l : result.lines) out << l << "\n";
    for (const std::string& e : result.errors) err << e << "\n";
    // Said once: by the error that ended it, or else by the device and the outcome.
    if (result.status != DONE && result.errors.empty()) err << line.job.device << ": " << result.outcome << "\n";
    return result.status;
}

}  // namespace

int run_named(std::string_view command, std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    int status = 0;
    // The conventions every command keeps: --help, --version, and their errors.
    for (const std::string& w : words) {
        if (w == "--") break;
        // parse does not know these words and would call them unknown options, so they are picked
        // out first. Only the one word is passed on, which keeps a mistake elsewhere in the
        // command from hiding the answer.
        if (w == "-h" || w == "--help" || w == "--version") {
            cli::parse_or_answer(std::span<const std::string>(&w, 1), {}, out, err, status);
            return status;
        }
    }
    // Puts the command back in front of its words, the layout parse expects.
    std::vector<std::string> args{std::string(command)};
    args.insert(args.end(), words.begin(), words.end());
    return run_online(args, out, err);
}

int receive_main(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return run_named("receive", words, out, err);
}
int send_main(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return run_named("send", words, out, err);
}
int verify_main(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return run_named("verify", words, out, err);
}
// Not one of the actions: parse and run_online recognise it by this exact word.
int fleet_main(std::span<const std::string> words, std::ostream& out, std::ostream& err) {
    return run_named("fleet", words, out, err);
}

}  // namespace image_tool
