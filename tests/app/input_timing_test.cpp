// Keys and clicks as they reach the program on a real terminal: several in
// one read, a click close behind a key, press and release apart or together.
// Every event has its time on the fake clock.
#include <optional>
#include <vector>

#include "core/encoding.h"
#include "fixture.h"
#include "screens/main_menu.h"
#include "tests/support/env_at.h"
#include "tests/support/scratch_dir.h"
#include "ui/keys.h"

namespace {

using namespace ui::key;
using platform::BUTTON_LEFT;
using platform::BUTTON_RIGHT;
constexpr std::int64_t ONE_READ = -2;  // arrives in the same read as the event before

// Every screen the program showed, with the fake time it went out.
struct Recorder : platform::Headless {
    using Headless::Headless;
    std::vector<std::pair<std::int64_t, platform::TextBuffer>> frames;
    void flush(const platform::TextBuffer& buffer) override {
        Headless::flush(buffer);
        frames.emplace_back(monotonic_ms(), buffer);
    }
    // When row r first showed text at column c.
    std::optional<std::int64_t> first_shown(int r, int c, std::string_view text) const {
        for (const auto& [at, b] : frames)
            if (platform::row_text(b, r, c, static_cast<int>(text.size())) == text) return at;
        return std::nullopt;
    }
};

class InputTiming : public apptest::AppOn<Recorder> {
protected:
    void run_until_idle() { EXPECT_THROW(screens::main_menu(ui, session, choices), platform::ScriptExhausted); }
    // A moment well after everything scripted before it has been read.
    std::int64_t later() const { return term.monotonic_ms() + 5000; }
    void click(int row, int col, int button, std::int64_t at) {
        term.press(row, col, button, at);
        term.release(row, col, button, ONE_READ);
    }
    // The channel editor's transmit tone list, opened by a tone that matches nothing.
    void open_tone_list() { term.keys({'D', 'F', RIGHT, ENTER, '6', '7', ENTER}); }
    std::string transmit_tone() const { return core::DECODE_CHANNEL(session.MAP, session.run, 1)->TX_TONE; }

    support::ScratchDir dir;
    support::NoPorts ports;
};

TEST_F(InputTiming, AClickInTheReadOfAKeyIsLookedUpInTheZonesThenShowing) {
    term.key('F');
    const std::int64_t t0 = later();
    term.key('S', t0);
    click(4, 7, BUTTON_LEFT, ONE_READ);  // "Save File": its zone gives S
    run_until_idle();
    EXPECT_EQ(row(10, 35, 19), "File Name: S       ") << "the click typed S into the Save dialog's field";
    EXPECT_TRUE(dir.names().empty()) << "no Enter took the offered name";
}

TEST_F(InputTiming, StuffingDiscardsTheCodeOfAClickInTheSameRead) {
    term.key('F');
    const std::int64_t t0 = later();
    term.key(LEFT, t0);
    click(12, 40, BUTTON_RIGHT, ONE_READ);  // Esc, discarded when Left stuffs its keys
    run_until_idle();
    EXPECT_EQ(row(3, 35, 7), "General") << "the Help pull-down stays open";
}

TEST_F(InputTiming, ToneListKeysAndClicks) {
    const struct Case {
        const char* what;
        std::vector<std::pair<std::int64_t, platform::InputEvent>> events;  // at t0 + ms
        int picked;  // item of the tone list
    } cases[] = {
        {"Down, then a click on a row 20 ms later, released 30 ms after",
         {{0, {platform::InputEvent::Type::Key, DOWN}},
          {20, {platform::InputEvent::Type::MousePress, 0, 17, 58, BUTTON_LEFT}},
          {50, {platform::InputEvent::Type::MouseRelease, 0, 17, 58, BUTTON_LEFT}}},
         4},
        {"a quick click on the down arrow",
         {{0, {platform::InputEvent::Type::MousePress, 0, 20, 64, BUTTON_LEFT}},
          {ONE_READ, {platform::InputEvent::Type::MouseRelease, 0, 20, 64, BUTTON_LEFT}},
          {500, {platform::InputEvent::Type::Key, ENTER}}},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.MAP = core::DEFAULT_IMAGE(session.run);
        open_tone_list();
        const std::int64_t t0 = later();
        for (const auto& [ms, e] : c.events) {
            const std::int64_t at = ms == ONE_READ ? ONE_READ : t0 + ms;
            if (e.type == platform::InputEvent::Type::Key) term.key(e.key, at);
            if (e.type == platform::InputEvent::Type::MousePress) term.press(e.row, e.col, e.button, at);
            if (e.type == platform::InputEvent::Type::MouseRelease) term.release(e.row, e.col, e.button, at);
        }
        term.keys({ESC, ESC, ESC});  // a warning box if any, the editor, the pull-down
        run_until_idle();
        EXPECT_EQ(transmit_tone(), core::CTCSS[static_cast<std::size_t>(c.picked - 1)]);
    }
}

TEST_F(InputTiming, TwentyDownsInOneReadAreHandledBeforeTheHookWaits) {
    open_tone_list();
    const std::int64_t t0 = later();
    term.key(DOWN, t0);
    for (int i = 1; i < 20; ++i) term.key(DOWN, ONE_READ);
    term.key(ENTER, t0 + 300);
    term.keys({ESC, ESC, ESC});
    run_until_idle();
    const auto reached = term.first_shown(20, 57, core::CTCSS[20]);
    ASSERT_TRUE(reached);
    EXPECT_LE(*reached - t0, 100) << "the highlight reached item 21 within one delay";
    EXPECT_EQ(transmit_tone(), core::CTCSS[20]);
}

}  // namespace
