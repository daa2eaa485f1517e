// The names in the current directory are outside input: whatever data files
// lie there, the picker of the Load dialog must list them, let one be picked
// and end; a plain name picked, whatever its case on disk, must load.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/data_file.h"
#include "core/dos_name.h"
#include "core/image.h"
#include "platform/letters.h"
#include "screens/files.h"
#include "session.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using fuzz::check;
using support::ScratchDir;

constexpr std::size_t MAX_FILES = 12;
constexpr std::size_t MAX_NAME = 200;

using platform::upper;

// A name the picker lists: one the name field can hold, in capitals, and Load can find.
bool listed(std::string_view name, std::string_view ext) {
    const std::string base = upper(std::string(name.substr(0, name.size() - ext.size())));
    return base.size() <= static_cast<std::size_t>(core::NAME_SIZE) && base.find(' ') == std::string::npos &&
           core::DOS_NAME(base);
}

// A base name the name field takes as it is: up to 8 letters and digits.
bool plain(std::string_view base) {
    return !base.empty() && base.size() <= 8 &&
           std::all_of(base.begin(), base.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0: bit 0 the extension in small letters. Byte 1: how many times
    // Down goes before Enter. The rest: the base names, one a line.
    if (size < 2) return 0;
    const std::string_view ext = data[0] & 1 ? ".qb6" : ".QB6";
    const std::string_view bases(reinterpret_cast<const char*>(data) + 2, size - 2);

    const ScratchDir here;
    std::map<std::string, std::string> files;  // name: content
    for (std::size_t from = 0; from <= bases.size() && files.size() < MAX_FILES;) {
        const std::size_t end = std::min(bases.find('\n', from), bases.size());
        std::string base(bases.substr(from, std::min(end - from, MAX_NAME)));
        from = end + 1;
        std::erase_if(base, [](char c) { return c == '/' || c == '\0'; });
        if (base.empty()) continue;
        const std::string name = base + std::string(ext);
        const std::string content(core::IMAGE_SIZE, static_cast<char>(files.size() + 1));
        if (files.emplace(name, content).second) ScratchDir::write(name, content);
    }

    fuzz::Program program;
    ui::Ui& ui = program.ui;
    core::Session& session = program.session;
    platform::Headless& term = program.term;
    const core::Image before = session.MAP;

    // Keys apart in time: a list that scrolls pauses, and keys typed during
    // the pause are dropped when the list starts again.
    std::int64_t at = term.monotonic_ms();
    const auto paced = [&](int code) { term.key(code, at += 500); };
    paced(key::F2);
    // The list keeps the map's character-code order.
    std::vector<std::string> list;
    for (const auto& f : files)
        if (listed(f.first, ext)) list.push_back(f.first);
    const std::size_t downs = list.empty() ? 0 : data[1] % list.size();
    for (std::size_t i = 0; i < downs; ++i) paced(key::DOWN);
    paced(key::ENTER);  // the pick
    paced(key::ENTER);  // the name in the field
    for (int i = 0; i < 3; ++i) paced(key::ESC);
    try {
        screens::FILE(ui, session, 1);
    } catch (const platform::ScriptExhausted&) {
        check(false, "the picker and the dialog end");
    }
    check(ui.mouse.zones().empty(), "the hot zones are gone");
    check(!ui.console.bound(key::F2) && !ui.console.bound(key::MOUSE_PICK), "the picker is unbound");

    if (!list.empty()) {
        const std::string& picked = list[downs];
        const std::string base = picked.substr(0, picked.size() - ext.size());
        if (plain(base)) {
            // Load takes the name in capitals, or the first one that differs only in case.
            const std::string wanted = upper(base) + ".QB6";
            auto found = files.find(wanted);
            if (found == files.end())
                found = std::find_if(files.begin(), files.end(), [&](const auto& f) { return upper(f.first) == wanted; });
            check(found != files.end(), "the picked file is there");
            core::Image expected;
            std::copy(found->second.begin(), found->second.end(), expected.bytes.begin());
            check(session.MAP == expected, "the picked file is loaded");
        } else {
            const bool a_file = std::any_of(files.begin(), files.end(), [&](const auto& f) {
                return std::equal(f.second.begin(), f.second.end(), session.MAP.bytes.begin(),
                                  [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
            });
            check(session.MAP == before || a_file, "the image is the old one or a file's");
        }
    } else {
        check(session.MAP == before, "no file listed, no change");
    }
    return 0;
}
