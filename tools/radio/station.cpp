/*
 * Turns parsed options into what the emulator starts with: the image held, the repeater and the
 * line's settings. The log stream is only passed on, neither opened nor closed here.
 */
#include "tools/radio/station.h"

#include <cerrno>

#include "core/data_file.h"
#include "platform/files.h"

namespace radio {

bool load_image(const std::string& path, core::Image& image, std::string& error) {
    // Set first, so the default also stands after a failure.
    image = core::DEFAULT_IMAGE(core::RunSettings{});
    if (path.empty()) return true;
    const core::DataFileRead r = core::read_data_file(path, platform::Access::READ);
    // This must come before the general error test, which would refuse a missing file.
    if (r.result == core::FileResult::OPEN_FAILED && r.error == ENOENT) return true;
    if (r.error != 0) {
        error = path + ": " + platform::error_text(r.error);
        return false;
    }
    if (r.size != core::IMAGE_SIZE) {
        error = path + ": holds " + std::to_string(r.size) + " bytes, not 128";
        return false;
    }
    image = r.image;
    return true;
}

Repeater repeater_of(const Options& o, const core::Image& image) {
    std::optional<std::uint8_t> firmware;
    // The parser admits at most 255, so the cast loses nothing.
    if (o.firmware >= 0) firmware = static_cast<std::uint8_t>(o.firmware);
    return Repeater(image, o.faults, o.answer_ms, firmware);
}

LineSetup line_setup_of(const Options& o, std::FILE* log) {
    LineSetup setup;
    setup.echo = o.echo;
    setup.noise = o.noise;
    setup.once = o.once;
    setup.image_path = o.image_path;
    setup.log = log;
    return setup;
}

}  // namespace radio
