// build --json takes a document from anywhere: it either writes an image that
// dump gives back as the same document's image, or refuses it in a few short
// lines and writes nothing.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "messages.h"
#include "tests/support/scratch_dir.h"
#include "tools/image/commands.h"

using fuzz::check;
using support::ScratchDir;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ScratchDir here;
    ScratchDir::write("IN.json", std::string_view(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    const int status = image_tool::run_build({true, "IN.json", "OUT.QB6"}, out, err);
    check(status == image_tool::DONE || status == image_tool::TROUBLE, "built or refused");
    fuzz::check_messages(err.str());
    if (status != 0) {
        check(!std::filesystem::exists("OUT.QB6"), "nothing written on a refusal");
        return 0;
    }
    // The dump of what was built builds the same bytes again.
    std::ostringstream dumped, dump_err;
    check(image_tool::run_dump({"OUT.QB6"}, dumped, dump_err) == 0, "the image built can be dumped");
    ScratchDir::write("AGAIN.json", dumped.str());
    check(image_tool::run_build({true, "AGAIN.json", "AGAIN.QB6"}, out, err) == 0, "a dump builds");
    check(ScratchDir::read("AGAIN.QB6") == ScratchDir::read("OUT.QB6"), "the dump gives every byte back");
    return 0;
}
