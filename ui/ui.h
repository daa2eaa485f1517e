// The console the screens draw on and read from, for the whole run: the
// machine, the native screen, mouse and timer services, the colour schemes and
// frames, the windows and the console layer, the help file and its topic.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "native/files.h"
#include "native/mouse.h"
#include "native/screen.h"
#include "native/timer.h"
#include "platform/machine.h"
#include "ui/colors.h"
#include "ui/console.h"
#include "ui/windows.h"

namespace ui {

struct Ui {
    Ui(platform::Machine& machine, bool color);

    platform::Machine& machine;

    // The native library.
    native::Files files;
    native::Screen screen;
    native::Mouse mouse;
    native::Timer timer;

    // Colour schemes, frames, windows, menus and fields.
    bool COLOR;
    Schemes schemes;
    FrameSets frames;
    Windows windows;
    Console console;

    bool CLOCK = false;  // the on-screen clock is installed
    bool HELP = false;   // the help file is available
    int HELP_HANDL = -1;
    std::string HELPIDX = "~NONE";
    // A screen whose waits each have their own topic sets HELPIDX here, just
    // before the viewer looks it up.
    std::function<void()> topic_of_wait;

    // Makes a scheme the current colour, by its member (&Schemes::NORMAL).
    void color(std::string_view Schemes::*scheme) { set_color(screen, schemes.*scheme); }
};

// A screen's own topic rule for the life of a scope, the one before it back
// afterwards, also when a fault ends the scope.
class TopicOfWait {
public:
    TopicOfWait(Ui& ui, std::function<void()> rule) : ui_(ui), before_(std::exchange(ui.topic_of_wait, std::move(rule))) {}
    ~TopicOfWait() { ui_.topic_of_wait = std::move(before_); }
    TopicOfWait(const TopicOfWait&) = delete;
    TopicOfWait& operator=(const TopicOfWait&) = delete;

private:
    Ui& ui_;
    std::function<void()> before_;
};

}  // namespace ui
