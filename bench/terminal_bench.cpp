// What the real terminal backend costs: bytes written for a full repaint, a
// highlight move and a clock second, and the CPU and write calls of ten idle
// seconds with the clock running. The backend drives a pseudo-terminal whose
// other end is read here and counted. Prints one "name value" line a figure.
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include "platform/machine.h"
#include "platform/ncurses_terminal.h"
#include "platform/system_clock.h"

namespace {

using platform::TextBuffer;

std::atomic<long> bytes_out{0};

// Counts everything the backend writes to the terminal.
void drain(int master) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return;
        bytes_out += n;
    }
}

// Bytes that arrived for the last flush, once the line is quiet.
long settle_and_take() {
    long last = -1;
    while (bytes_out.load() != last) {
        last = bytes_out.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return bytes_out.exchange(0);
}

// Write system calls this process made so far.
long write_calls() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
        if (key == "syscw:") return value;
    return -1;
}

double cpu_seconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void fill(TextBuffer& b, std::uint8_t ch, int seed) {
    for (int r = 0; r < platform::ROWS; ++r)
        for (int c = 0; c < platform::COLS; ++c)
            b.at(r, c) = {ch, static_cast<std::uint8_t>(((r + c + seed) % 7 + 1) * 16 + 15)};
}

// The main screen with a dialog: title bar, backdrop, a framed box and its shadow.
void main_screen(TextBuffer& b) {
    for (int r = 0; r < platform::ROWS; ++r)
        for (int c = 0; c < platform::COLS; ++c) b.at(r, c) = {0xB1, 0x07};
    for (int c = 0; c < platform::COLS; ++c) b.at(0, c) = b.at(24, c) = {' ', 0x1F};
    const char* title = "QBT-610 Personalization Program V 2.63";
    for (int i = 0; title[i]; ++i) b.at(0, 23 + i).ch = static_cast<std::uint8_t>(title[i]);
    for (int r = 6; r <= 16; ++r)
        for (int c = 15; c <= 72; ++c) b.at(r, c) = {r == 6 || r == 16 ? std::uint8_t{0xCD} : std::uint8_t{' '}, 0x5F};
    for (int c = 16; c <= 73; ++c) b.at(17, c).attr = 0x08;
    for (int r = 7; r <= 17; ++r) b.at(r, 73).attr = 0x08;
}

void paint(TextBuffer& b, int row, int col, int width, std::uint8_t attr) {
    for (int c = col; c < col + width; ++c) b.at(row, c).attr = attr;
}

void write_time(TextBuffer& b, const char* text) {
    for (int i = 0; i < 8; ++i) b.at(1, 70 + i) = {static_cast<std::uint8_t>(text[i]), 0x30};
}

}  // namespace

int main() {
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    int master = -1, slave = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
        std::perror("openpty");
        return 1;
    }
    std::thread reader(drain, master);

    {
        platform::NcursesTerminal term(slave, slave);
        platform::SystemClock clock;
        platform::Machine m(term, clock);

        main_screen(m.screen);
        m.flush();
        long first = settle_and_take();

        // A resize repaints everything from the cells.
        ::ioctl(master, TIOCSWINSZ, &ws);
        std::raise(SIGWINCH);
        m.flush();
        long resize = settle_and_take();

        // The worst case: every cell changes, each in another attribute than its neighbour.
        fill(m.screen, 0xCD, 3);
        m.flush();
        long all_changed = settle_and_take();

        // A light-bar menu moves its 12-cell highlight one item down.
        fill(m.screen, ' ', 0);
        for (int r = 3; r < 10; ++r) paint(m.screen, r, 10, 12, 0x30);
        paint(m.screen, 3, 10, 12, 0x3E);
        m.flush();
        settle_and_take();
        paint(m.screen, 3, 10, 12, 0x30);
        paint(m.screen, 4, 10, 12, 0x3E);
        m.flush();
        long highlight = settle_and_take();

        write_time(m.screen, "10:59:59");
        m.flush();
        settle_and_take();
        write_time(m.screen, "11:00:00");  // every cell of the clock changes
        m.flush();
        long clock_worst = settle_and_take();
        write_time(m.screen, "11:00:01");  // the usual second: one digit
        m.flush();
        long clock_usual = settle_and_take();

        m.flush();
        long unchanged = settle_and_take();

        // Ten idle seconds with the clock rewriting its 8 cells on every tick.
        m.tick_hook = [&] {
            std::time_t now = std::time(nullptr);
            std::tm tm{};
            ::localtime_r(&now, &tm);
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
            write_time(m.screen, text);
        };
        double cpu_before = cpu_seconds();
        long writes_before = write_calls();
        m.delay_ms(10'000);
        long writes = write_calls() - writes_before;
        double cpu = cpu_seconds() - cpu_before;
        long idle_bytes = settle_and_take();

        term.restore();
        // One "name value" line a figure, for bench/run.sh.
        std::printf("first_paint_bytes %ld\nresize_bytes %ld\nall_changed_bytes %ld\n", first, resize, all_changed);
        std::printf("highlight_bytes %ld\nclock_8_cells_bytes %ld\nclock_1_cell_bytes %ld\nunchanged_bytes %ld\n",
                    highlight, clock_worst, clock_usual, unchanged);
        std::printf("idle_cpu_pct %.4f\nidle_writes_per_s %.2f\nidle_bytes %ld\n", cpu * 100 / 10,
                    static_cast<double>(writes) / 10, idle_bytes);
    }
    ::close(slave);
    ::close(master);  // ends the reader
    reader.join();
    return 0;
}
