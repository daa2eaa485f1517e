#include "tools/image/commands.h"

#include <cstdio>

#include "core/encoding.h"
#include "platform/cp437.h"
#include "tools/image/image_file.h"

namespace image_tool {

std::string step_text(const core::Image& image, const core::RunSettings& run) {
    const auto step = core::channel_step(image, run);
    if (!step) return "none";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g kHz", *step * 1000);
    return buf;
}

int run_new(const NewCommand& cmd, std::ostream& out, std::ostream& err) {
    const core::Image image = core::DEFAULT_IMAGE(cmd.run);
    const std::string error = write_image_file(cmd.path, image, cmd.force);
    if (!error.empty()) {
        err << cmd.path << ": " << error << "\n";
        return 1;
    }
    out << cmd.path << ": default " << core::band_word(core::band_of(cmd.run)) << " image, "
        << step_text(image, cmd.run) << " step, first IF " << cmd.run.FIRST_IF << " MHz\n";
    return 0;
}

int run_show(const ShowCommand& cmd, const core::Date& today, std::ostream& out, std::ostream& err) {
    const auto image = load_image(cmd.path, err);
    if (!image) return 1;
    // Band and first IF come from the file as a load takes them; the step option never does.
    core::RunSettings run;
    core::BAND_FROM_IMAGE(*image, run);
    for (const core::ReportLine& line : core::report_lines(*image, run, cmd.all ? 1 : 0, today)) {
        out << platform::utf8_of(line.text) << "\n";
    }
    return 0;
}

int run_check(const CheckCommand& cmd, std::ostream& out, std::ostream& err) {
    const ReadResult r = read_image_file(cmd.path);
    if (const std::string failure = read_failure(cmd.path, r); !failure.empty()) {
        err << failure << "\n";
        return 1;
    }
    const int stored = r.image(core::B_CHECKSUM);
    const int computed = core::CHECKSUM(r.image);
    if (stored != computed) {
        err << cmd.path << ": checksum stored " << stored << " computed " << computed << "\n";
        return 1;
    }
    out << cmd.path << ": checksum " << computed << " correct\n";
    return 0;
}

}  // namespace image_tool
