/*
 * Turns parsed options into what the emulator runs on: the image held at start, the Repeater and
 * the LineSetup. load_image comes first, since repeater_of needs its image. Only load_image
 * touches the disk, and it reads without writing.
 */
#include "tools/radio/station.h"

#include <cerrno>

#include "core/data_file.h"
#include "platform/directories.h"
#include "platform/files.h"

namespace radio {

namespace {

// The folder a file of that path goes in.
std::string folder_of(const std::string& path) {
    // "a/b.img" gives "a", "/b.img" gives "/" and "b.img" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool load_image(const std::string& path, core::Image& image, std::string& said) {
    // The default goes in first and is replaced only by a complete file, so image is usable
    // whenever the result is true.
    image = core::DEFAULT_IMAGE(core::RunSettings{});
    said.clear();
    if (path.empty()) return true;
    const core::DataFileRead r = core::read_data_file(path, platform::Access::READ);
    if (r.result == core::FileResult::OPEN_FAILED && r.error == ENOENT) {
        // A folder mistyped would lose every image a Send gives.
        if (!platform::is_folder(folder_of(path))) {
            said = path + ": no folder to keep the image in: " + platform::error_text(errno);
            return false;
        }
        said = path + ": not there yet; starting from the default UHF image, which the first Send writes there";
        return true;
    }
    if (r.error != 0) {
        said = path + ": " + platform::error_text(r.error);
        return false;
    }
    // A file of another length is refused, not padded or cut.
    if (r.size != core::IMAGE_SIZE) {
        said = path + ": holds " + std::to_string(r.size) + " bytes, not 128";
        return false;
    }
    image = r.image;
    return true;
}

Repeater repeater_of(const Options& o, const core::Image& image) {
    std::optional<std::uint8_t> firmware;
    // Options holds -1 when no version was given; parse_options keeps the rest within 0 to 255, so
    // the cast loses nothing.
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
