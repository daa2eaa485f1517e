#include "tools/image/image_file.h"

#include <cerrno>

#include "core/data_file.h"
#include "platform/files.h"

namespace image_tool {

ReadResult read_image_file(const std::string& path) {
    const core::DataFileRead read = core::read_data_file(path, platform::Access::READ);
    ReadResult result;
    result.image = read.image;
    result.size = read.size;
    if (read.error != 0) {
        result.status = read.result == core::FileResult::OPEN_FAILED && read.error == ENOENT ? ReadResult::MISSING
                                                                                              : ReadResult::UNREADABLE;
        result.error = platform::error_text(read.error);
    }
    return result;
}

std::string read_failure(const std::string& path, const ReadResult& r) {
    switch (r.status) {
        case ReadResult::MISSING: return path + ": not found";
        case ReadResult::UNREADABLE: return path + ": cannot read: " + r.error;
        case ReadResult::OK: break;
    }
    if (r.size < core::IMAGE_SIZE) {
        return path + ": too short: " + std::to_string(r.size) + " bytes, a data file holds " +
               std::to_string(core::IMAGE_SIZE);
    }
    return {};
}

std::optional<core::Image> load_image(const std::string& path, std::ostream& err) {
    const ReadResult r = read_image_file(path);
    const std::string failure = read_failure(path, r);
    if (!failure.empty()) {
        err << failure << "\n";
        return std::nullopt;
    }
    return r.image;
}

std::string write_image_file(const std::string& path, const core::Image& image, bool force) {
    if (!force && platform::name_exists(path)) return "exists; give --force to replace it";
    if (core::store_image(path, image, force)) return {};
    return errno == EEXIST ? "exists; give --force to replace it" : "cannot write: " + platform::error_text(errno);
}

}  // namespace image_tool
