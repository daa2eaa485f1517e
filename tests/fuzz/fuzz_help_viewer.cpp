// The help file is outside input: whatever it holds, the viewer must show a
// topic and end on Esc whatever keys and clicks came before, and leave the
// screen, the cursor and the hot zones as it found them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "session.h"
#include "tests/support/scratch_dir.h"
#include "ui/help.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using fuzz::check;

// What the user does in the window, one input byte each.
enum class Act { Key, Click, Press, Release, RightClick };
struct Step {
    Act act;
    int code;  // the key, or the column on the window's bottom edge
};
constexpr std::array<Step, 16> STEPS{{
    {Act::Key, key::UP},       {Act::Key, key::DOWN},     {Act::Key, key::PGUP},   {Act::Key, key::PGDN},
    {Act::Key, key::HOME},     {Act::Key, key::END},      {Act::Key, key::ENTER},  {Act::Key, 'x'},
    {Act::Key, key::F1},       {Act::Key, key::F2},       {Act::Click, 36},        {Act::Click, 39},
    {Act::Press, 36},          {Act::Press, 39},          {Act::Release, 0},       {Act::RightClick, 0},
}};
constexpr int EDGE_ROW = 16;
constexpr std::size_t MAX_STEPS = 24;
constexpr std::size_t MAX_KEY = 40;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Byte 0: bit 0 the topic (the file's first line, or one the program asks
    // for), bit 1 monochrome. Byte 1: the count of steps that follow. The
    // rest is the help file.
    if (size < 2) return 0;
    const std::size_t steps = std::min<std::size_t>(data[1] % (MAX_STEPS + 1), size - 2);
    const std::string_view file(reinterpret_cast<const char*>(data) + 2 + steps, size - 2 - steps);

    const support::ScratchDir here;
    const auto path = here.path() / ui::HELP_FILE;
    here.write(path, file);

    fuzz::Program program((data[0] & 2) == 0);
    ui::Ui& ui = program.ui;
    platform::Headless& term = program.term;
    ui.HELP_HANDL = ui.files.F_OPEN(path.string());
    check(ui.HELP_HANDL >= 0, "help file opened");
    ui.HELP = true;
    if (data[0] & 1)
        ui.HELPIDX = std::string(file.substr(0, std::min(file.find_first_of("\r\n"), MAX_KEY)));
    else
        ui.HELPIDX = "~NONE";

    for (std::size_t i = 0; i < steps; ++i) {
        const Step& s = STEPS[data[2 + i] % STEPS.size()];
        switch (s.act) {
        case Act::Key: term.key(s.code); break;
        case Act::Click: term.click(EDGE_ROW, s.code); break;
        case Act::Press: term.press(EDGE_ROW, s.code); break;
        case Act::Release: term.release(EDGE_ROW, 0, 0); break;
        case Act::RightClick: term.click(5, 5, platform::BUTTON_RIGHT); break;
        }
    }
    // A second later every button is let go, and then Esc comes: keys typed
    // while an arrow is held are dropped, as type-ahead is.
    const std::int64_t later = term.monotonic_ms() + 1000;
    term.release(0, 0, 0, later);
    term.key(key::ESC, later + 1000);

    const platform::TextBuffer before = ui.machine.screen;
    const std::string zones = ui.mouse.MT_SAVE();
    try {
        ui::HELP(ui);
    } catch (const platform::ScriptExhausted&) {
        check(false, "the viewer ends on Esc");
    }
    const platform::TextBuffer& after = ui.machine.screen;
    check(after.cells == before.cells, "the screen under the window is back");
    check(after.cursor_row == before.cursor_row && after.cursor_col == before.cursor_col &&
              after.cursor_visible == before.cursor_visible,
          "the cursor is back");
    check(ui.mouse.MT_SAVE() == zones, "the hot zones are back");

    ui.files.F_CLOSE(ui.HELP_HANDL);
    return 0;
}
