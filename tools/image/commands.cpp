#include "tools/image/commands.h"

#include <cstdio>

#include "model/encoding.h"
#include "platform/cp437.h"
#include "tools/image/image_file.h"

namespace image_tool {

namespace {

// "5 kHz" and the like, from the divider the image holds.
std::string step_words(const model::Image& image, const model::RunSettings& run) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g kHz step", model::channel_step(image, run).value_or(0) * 1000);
    return buf;
}

// The missing and unreadable cases of a read, as one line; false when the image is there.
bool report_read_failure(const std::string& path, const ReadResult& r, std::ostream& err) {
    switch (r.status) {
        case ReadResult::MISSING: err << path << ": not found\n"; return true;
        case ReadResult::UNREADABLE: err << path << ": cannot read: " << r.error << "\n"; return true;
        case ReadResult::OK: break;
    }
    return false;
}

}  // namespace

int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err) {
    const model::Image image = model::DEFAULT_IMAGE(cmd.run);
    const std::string error = write_image_file(cmd.path, image, cmd.force);
    if (!error.empty()) {
        err << cmd.path << ": " << error << "\n";
        return 1;
    }
    out << cmd.path << ": default " << model::band_word(model::band_of(cmd.run)) << " image, "
        << step_words(image, cmd.run) << ", first IF " << cmd.run.FIRST_IF << " MHz\n";
    return 0;
}

int run_show(const ShowCommand& cmd, const model::Date& today, std::ostream& out, std::ostream& err) {
    const ReadResult r = read_image_file(cmd.path);
    if (report_read_failure(cmd.path, r, err)) return 1;
    if (r.size < model::IMAGE_SIZE) {
        err << cmd.path << ": only " << r.size << " bytes; the rest shown as the program would load them\n";
    }
    // Band and first IF come from the file as a load takes them; the step option never does.
    model::RunSettings run;
    model::BAND_FROM_IMAGE(r.image, run);
    for (const model::ReportLine& line : model::report_lines(r.image, run, cmd.all ? 1 : 0, today)) {
        out << platform::utf8_of(line.text) << "\n";
    }
    return 0;
}

int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err) {
    const ReadResult r = read_image_file(cmd.path);
    if (report_read_failure(cmd.path, r, err)) return 1;
    if (r.size < model::IMAGE_SIZE) {
        err << cmd.path << ": too short: " << r.size << " bytes, a data file holds " << model::IMAGE_SIZE << "\n";
        return 1;
    }
    const int stored = r.image(model::B_CHECKSUM);
    const int computed = model::CHECKSUM(r.image);
    if (stored != computed) {
        err << cmd.path << ": checksum stored " << stored << " computed " << computed << "\n";
        return 1;
    }
    out << cmd.path << ": checksum " << computed << " correct\n";
    return 0;
}

}  // namespace image_tool
