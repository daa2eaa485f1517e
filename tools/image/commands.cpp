/*
 * Writes a default image, prints an image in full or one line for each file, and compares stored
 * checksums with computed ones. The runners get options already parsed and return an exit status,
 * with results on out and failures on err. In the loops over several paths a bad file does not end
 * the run: the largest status seen is returned, which relies on DIFFERENT (1) being below TROUBLE
 * (2).
 */
#include "tools/image/commands.h"

#include <algorithm>

#include "core/encoding.h"
#include "platform/cp437.h"
#include "platform/system_clock.h"
#include "tools/image/channel_text.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

core::Date today() {
    const std::tm local = platform::local_time_now().date;
    // std::tm counts years from 1900 and months from 0, so a tm_year of 99 and a tm_mon of 0
    // become 1999 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// One inventory line: what a technician looks for in a drawer of data files.
std::string brief_line(const std::string& path, const ReadResult& r, bool& good) {
    core::RunSettings run;
    // Fills run from the image, so it has to come before band_of, FIRST_IF and step_text below.
    core::BAND_FROM_IMAGE(r.image, run);
    const int stored = r.image(core::B_CHECKSUM);
    const int computed = core::CHECKSUM(r.image);
    std::string line = path + ": " + quoted_name(core::DECODE_COMMON(r.image).FILE) + ", " +
                       std::string(core::band_word(core::band_of(run))) + ", first IF " + std::to_string(run.FIRST_IF) +
                       " MHz, " + step_text(r.image, run) + " step, checksum ";
    line += stored == computed ? "good" : "bad (stored " + std::to_string(stored) + ", computed " + std::to_string(computed) + ")";
    line += ", firmware " + firmware_text(r.image(core::B_FIRMWARE));
    good = stored == computed;
    // Runs after good is set from the checksum, because a wrong length must make the file bad even
    // when the two checksums agree.
    if (const std::string longer = length_failure(path, r); !longer.empty()) {
        line += ", " + std::to_string(r.length) + " bytes";
        good = false;
    }
    return line;
}

// For check and show --brief: a file that is there but no sound image is
// their finding; one that cannot be read at all is trouble.
int unsound(const ReadResult& r) { return r.status == ReadResult::OK ? DIFFERENT : TROUBLE; }

}  // namespace

int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err) {
    const core::Image image = core::DEFAULT_IMAGE(cmd.run);
    const std::string error = write_image_file(cmd.path, image, cmd.force);
    if (!error.empty()) {
        err << cmd.path << ": " << error << "\n";
        return TROUBLE;
    }
    out << cmd.path << ": default " << core::band_word(core::band_of(cmd.run)) << " image, "
        << step_text(image, cmd.run) << " step, first IF " << cmd.run.FIRST_IF << " MHz\n";
    return DONE;
}

int run_show(const ShowCommand& cmd, const core::Date& today, std::ostream& out, std::ostream& err) {
    if (cmd.brief) {
        int status = DONE;
        for (const std::string& given : cmd.paths) {
            const std::string path = file_to_read(given);
            const ReadResult r = read_image_file(path);
            // A wrong length is not tested here: brief_line still prints the file's line and
            // clears good for it.
            if (const std::string failure = read_failure(path, r); !failure.empty()) {
                err << failure << "\n";
                status = std::max(status, unsound(r));
                continue;
            }
            bool good = true;
            out << brief_line(path, r, good) << "\n";
            // std::max needs both arguments of one type, and status is an int while DIFFERENT is a
            // Status.
            if (!good) status = std::max(status, int{DIFFERENT});
        }
        return status;
    }
    // The full report covers the first path alone and needs paths to hold at least one.
    const auto image = load_image(file_to_read(cmd.paths[0]), err);
    if (!image) return TROUBLE;
    // Band and first IF come from the file as a load takes them; the step option never does.
    core::RunSettings run;
    core::BAND_FROM_IMAGE(*image, run);
    for (const core::ReportLine& line : core::report_lines(*image, run, cmd.all ? 1 : 0, today)) {
        out << platform::utf8_of(line.text) << "\n";
    }
    return DONE;
}

int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err) {
    int status = DONE;
    for (const std::string& given : cmd.paths) {
        const std::string path = file_to_read(given);
        const ReadResult r = read_image_file(path);
        std::string failure = read_failure(path, r);
        // The length is looked at only once reading gave no failure, so the first reason found is
        // the one printed; either way the checksum is not reached.
        if (failure.empty()) failure = length_failure(path, r);
        if (!failure.empty()) {
            err << failure << "\n";
            status = std::max(status, unsound(r));
            continue;
        }
        const int stored = r.image(core::B_CHECKSUM);
        const int computed = core::CHECKSUM(r.image);
        if (stored != computed) {
            err << path << ": checksum stored " << stored << " computed " << computed << "\n";
            status = std::max(status, int{DIFFERENT});
            continue;
        }
        out << path << ": checksum " << computed << " correct\n";
    }
    return status;
}

int show_main(const cli::Call& call) {
    // run_show also takes a date, so the entry template does not fit; today() is called only after
    // the words have made a command.
    return made(call, show_command, [&](const ShowCommand& c) { return run_show(c, today(), call.out, call.err); });
}

}  // namespace image_tool
