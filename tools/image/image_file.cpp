/*
 * Moves images and small text files between disk and memory and turns each failure into words for
 * the user. read_image_file records what the read gave, and read_failure and length_failure judge
 * that record afterwards, so a caller chooses which checks to apply. load_image joins the first
 * two steps for callers that only want an image or a message on a stream.
 */
#include "tools/image/image_file.h"

#include <cerrno>

#include "core/data_file.h"
#include "platform/files.h"

namespace image_tool {

std::string file_to_read(const std::string& name) {
    if (platform::name_exists(name)) return name;
    return core::find_data_file(name).value_or(name);
}

ReadResult read_image_file(const std::string& path) {
    const core::DataFileRead read = core::read_data_file(path, platform::Access::READ);
    ReadResult result;
    result.image = read.image;
    result.size = read.size;
    // A file that is merely short is not marked here: with no error reported the status stays OK,
    // and read_failure finds the shortage from size.
    if (read.error != 0) {
        // Only a failed open with ENOENT counts as missing; the same error from a later step is
        // reported as unreadable.
        result.status = read.result == core::FileResult::OPEN_FAILED && read.error == ENOENT ? ReadResult::MISSING
                                                                                              : ReadResult::UNREADABLE;
        result.error = platform::error_text(read.error);
    }
    result.length = read.length;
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

std::string length_failure(const std::string& path, const ReadResult& r) {
    // An unknown length is -1 and so passes: only a length that was really told can refuse a file.
    if (r.length <= core::IMAGE_SIZE) return {};
    return path + ": too long: " + std::to_string(r.length) + " bytes, a data file holds " + std::to_string(core::IMAGE_SIZE);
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
    // The file can appear between the check above and the store, so EEXIST gets the same advice as
    // that check gives.
    return errno == EEXIST ? "exists; give --force to replace it" : "cannot write: " + platform::error_text(errno);
}

}  // namespace image_tool

namespace image_tool {

std::optional<std::string> read_text_file(const std::string& path, std::string& error) {
    const int fd = platform::open_file(path, platform::Access::READ);
    if (fd < 0) {
        error = errno == ENOENT ? path + ": not found" : path + ": cannot read: " + platform::error_text(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    long got = 0;
    // The size is tested before each read, so a text of exactly 1048576 bytes gets one more read,
    // which finds the end, and is accepted. One byte more ends the loop above the limit, with at
    // most one buffer read too far.
    while (text.size() <= TEXT_LIMIT && (got = platform::read_some(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    // Closing may change errno, so the read's own error is saved first.
    const int saved = errno;
    platform::close_file(fd);
    if (got < 0) {
        error = path + ": cannot read: " + platform::error_text(saved);
        return std::nullopt;
    }
    if (text.size() > TEXT_LIMIT) {
        // The shift turns bytes into MiB: 1048576 >> 20 is 1.
        error = path + ": too large: more than " + std::to_string(TEXT_LIMIT) + " bytes (" + std::to_string(TEXT_LIMIT >> 20) + " MiB) are not read";
        return std::nullopt;
    }
    return text;
}

}  // namespace image_tool
