// Data files come from anywhere: loading one through the Load dialog must make
// its first 128 bytes the image, band and first IF as its byte 6 says, or,
// for a short file, leave image and band alone; saving the image again must
// give those bytes back and leave nothing beside the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/data_file.h"
#include "link/files.h"
#include "platform/headless.h"
#include "session.h"
#include "shell/keys.h"

namespace {

using fuzz::check;
using fuzz::ScratchDir;

std::string_view bytes_of(const model::Image& img) {
    return {reinterpret_cast<const char*>(img.bytes.data()), img.bytes.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const fuzz::InScratch here;  // the loader works in the current directory
    // Files from other systems often carry small letters; the name is typed in capitals.
    const std::string name = size % 2 ? "radio.qb6" : "RADIO.QB6";
    ScratchDir::write(name, content);
    const bool whole = size >= model::IMAGE_SIZE;

    fuzz::Program program;
    shell::State& st = program.st;
    const model::Image before = st.MAP;
    model::RunSettings expected_run = st.run;
    model::Image expected = before;
    if (whole) {
        std::copy_n(data, model::IMAGE_SIZE, expected.bytes.begin());
        model::BAND_FROM_IMAGE(expected, expected_run);
    }

    program.term.text("RADIO");
    program.term.key(shell::key::ENTER);
    for (int i = 0; i < 3; ++i) program.term.key(shell::key::ESC);  // the boxes that wait for a key
    st.MCHOICE = 1;
    try {
        lnk::FILE(st);
    } catch (const platform::ScriptExhausted&) {
        check(false, "the Load dialog ends");
    }
    check(st.MAP == expected, whole ? "the file's bytes are the image" : "a short file leaves the image");
    check(st.run == expected_run, "the band follows the image loaded");
    check(platform::row_text(st.pc.screen, 0, 63, 6) == (st.run.FIRST_IF == 48 ? "48 MHz" : "      "),
          "the title bar shows the first IF");
    check(st.SAVED, "a loaded image counts as saved");

    model::Image direct = before;
    const lnk::FileResult read = lnk::read_data_file(st.files, name, direct);
    check(read == (whole ? lnk::FileResult::OK : lnk::FileResult::IO_FAILED), "the loader's verdict");
    check(direct == expected, "the loader's image");

    check(lnk::write_data_file(st.files, "COPY.QB6", st.MAP) == lnk::FileResult::OK, "the image saved");
    check(ScratchDir::read("COPY.QB6") == bytes_of(st.MAP), "the saved bytes are the image");
    check(ScratchDir::read(name) == content, "loading leaves the file as it was");
    const auto names = lnk::data_file_names();
    check(names.size() == 2 && std::find(names.begin(), names.end(), name) != names.end(),
          "nothing is left beside the files");

    ScratchDir::empty();
    return 0;
}
