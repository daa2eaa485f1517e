// The real display: the cells go out as escape sequences from the terminal's
// description (ncursesw's terminfo), input is read raw and decoded by
// InputDecoder, the mouse reported in xterm's way.
#pragma once
#include <memory>

#include "platform/terminal.h"

namespace platform {

class NcursesTerminal : public Terminal {
public:
    // Takes over the terminal on in_fd / out_fd (normally 0 and 1); throws
    // std::runtime_error when it is no terminal ncurses knows.
    explicit NcursesTerminal(int in_fd = 0, int out_fd = 1);
    ~NcursesTerminal() override;  // gives the terminal back
    NcursesTerminal(const NcursesTerminal&) = delete;
    NcursesTerminal& operator=(const NcursesTerminal&) = delete;

    bool color() const override;
    // From now on the cells are drawn with normal, bold and reverse text only,
    // as on a terminal without colours, whatever this one can show.
    void use_monochrome();
    bool mouse() const override;
    void flush(const TextBuffer& buffer) override;
    void wait(int timeout_ms, std::span<const int> fds, std::vector<InputEvent>& events,
              std::vector<int>& ready) override;
    void tone(int hz, int ms) override;

    // Rows 0..last_row of buffer as they are now stay on the normal screen
    // once the terminal is given back (the usage box, a fatal error report),
    // each at its own row of a cleared screen, with the cursor at the start of
    // the row below for the shell.
    void keep_on_exit(const TextBuffer& buffer, int last_row);

    // Gives the terminal back now; every way out of the program does it too.
    void restore();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
