// import --csv takes a file from anywhere, in the tool's own layout or CHIRP's:
// it either writes an image with a good checksum or refuses the file in a few
// short lines and writes nothing. The first byte picks the layout, edition
// and band.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "core/encoding.h"
#include "messages.h"
#include "tests/support/scratch_dir.h"
#include "tools/image/commands.h"

using fuzz::check;
using support::ScratchDir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchDir here;
    ScratchDir::write("IN.csv", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    image_tool::ImportCommand cmd;
    cmd.format = data[0] & 1 ? image_tool::CsvFormat::CHIRP : image_tool::CsvFormat::NATIVE;
    cmd.edition = data[0] & 2 ? image_tool::Edition::WQZ : image_tool::Edition::STANDARD;
    constexpr core::Band BANDS[] = {core::Band::VHF, core::Band::UHF, core::Band::B800, core::Band::VHF};
    core::set_band(cmd.run, BANDS[(data[0] >> 2) & 3]);
    cmd.force = true;
    cmd.csv = "IN.csv";
    cmd.path = "OUT.QB6";
    std::ostringstream out, err;
    const int status = image_tool::run_import(cmd, out, err);
    check(status == image_tool::DONE || status == image_tool::TROUBLE, "imported or refused");
    fuzz::check_messages(err.str());
    if (status != 0) {
        check(!std::filesystem::exists("OUT.QB6"), "nothing written on a refusal");
        return 0;
    }
    const support::Bytes written = ScratchDir::read("OUT.QB6");
    check(written.size() == core::IMAGE_SIZE, "a whole image written");
    core::Image img;
    std::copy(written.begin(), written.end(), img.bytes.begin());
    check(img(core::B_CHECKSUM) == core::CHECKSUM(img), "the checksum good");
    return 0;
}
