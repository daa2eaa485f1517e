// Data files come from anywhere: loading one through the Load dialog must make
// its first 128 bytes the image, band and first IF as its byte 6 says, or,
// for a short file, leave image and band alone; saving the image again must
// give those bytes back and leave nothing beside the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/data_file.h"
#include "platform/headless.h"
#include "screens/files.h"
#include "session.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

using fuzz::check;
using support::ScratchDir;

std::string_view bytes_of(const core::Image& img) {
    return {reinterpret_cast<const char*>(img.bytes.data()), img.bytes.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const ScratchDir here;  // the loader works in the current directory
    // Files from other systems often carry small letters; the name is typed in capitals.
    const std::string name = size % 2 ? "radio.qb6" : "RADIO.QB6";
    ScratchDir::write(name, content);
    const bool whole = size >= core::IMAGE_SIZE;

    fuzz::Program program;
    ui::Ui& ui = program.ui;
    core::Session& session = program.session;
    const core::Image before = session.MAP;
    core::RunSettings expected_run = session.run;
    core::Image expected = before;
    if (whole) {
        std::copy_n(data, core::IMAGE_SIZE, expected.bytes.begin());
        core::BAND_FROM_IMAGE(expected, expected_run);
    }

    program.term.text("RADIO");
    program.term.key(ui::key::ENTER);
    for (int i = 0; i < 3; ++i) program.term.key(ui::key::ESC);  // the boxes that wait for a key
    try {
        screens::FILE(ui, session, 1);
    } catch (const platform::ScriptExhausted&) {
        check(false, "the Load dialog ends");
    }
    check(session.MAP == expected, whole ? "the file's bytes are the image" : "a short file leaves the image");
    check(session.run == expected_run, "the band follows the image loaded");
    check(platform::row_text(ui.machine.screen, 0, 63, 6) == (session.run.FIRST_IF == 48 ? "48 MHz" : "      "),
          "the title bar shows the first IF");
    check(session.SAVED, "a loaded image counts as saved");

    const core::DataFileRead read = core::read_data_file(name, platform::Access::READ_WRITE);
    check(read.result == (whole ? core::FileResult::OK : core::FileResult::IO_FAILED), "the loader's verdict");
    check(!whole || read.image == expected, "the loader's image");

    check(core::write_data_file("COPY.QB6", session.MAP) == core::FileResult::OK, "the image saved");
    check(ScratchDir::text("COPY.QB6") == bytes_of(session.MAP), "the saved bytes are the image");
    check(ScratchDir::text(name) == content, "loading leaves the file as it was");
    const auto names = core::data_file_names();
    check(names.size() == 2 && std::find(names.begin(), names.end(), name) != names.end(),
          "nothing is left beside the files");

    return 0;
}
