/*
 * Prints the report from the remembered printer position, after boxes that let the user set the
 * printer up or cancel. The Print command waits for a key, runs PRINT_CHK, which asks again until
 * the printer is ready or Esc is pressed, and then calls print_report. A cancel travels through
 * the last key, not through a return value. st.printer_row and st.printer_col change only after a
 * send succeeds, so a failed line can be repeated.
 */
#include "link/report.h"

#include <string>

#include "model/report_lines.h"
#include "platform/cp437.h"
#include "shell/beep.h"
#include "shell/keys.h"
#include "shell/state.h"

namespace lnk {

namespace key = shell::key;

namespace {

constexpr char FORM_FEED = 12;
constexpr char CR = 13;
constexpr char LF = 10;
constexpr int FORM_FEED_COL = 1;

// The bytes that move the printer from (row, col) to (r, c), which become the new position.
std::string moves(int& row, int& col, int r, int c) {
    // From (5, 10) to (7, 3) this gives two CR LF pairs and three spaces; from (7, 20) to (7, 3),
    // one CR and three spaces.
    std::string out;
    // Paper does not move back, so an earlier row is reached on a new page.
    if (r < row) {
        out += {FORM_FEED, CR};
        row = col = 0;
    }
    for (; row < r; ++row, col = 0) out += {CR, LF};
    if (c < col) {
        out += CR;
        col = 0;
    }
    out.append(static_cast<std::size_t>(c - col), ' ');
    col = c;
    return out;
}

// Prints text at (r, c); false when the printer failed and fault gave up.
bool print_at(shell::State& st, int r, int c, const std::string& text, const PrinterFault& fault,
              const shell::SourceLocation& where = shell::SourceLocation::current()) {
    for (;;) {
        // moves changes these copies, so a failed send leaves the stored position alone and a
        // retry starts from it again.
        int row = st.printer_row;
        int col = st.printer_col;
        if (st.printer.send(moves(row, col, r, c) + text)) {
            st.printer_row = row;
            st.printer_col = col + static_cast<int>(text.size());
            return true;
        }
        if (!fault(shell::FaultSite::here(where))) return false;
    }
}

model::Date today(const shell::State& st) {
    const std::tm d = st.pc.clock.local_date();
    // tm_year counts from 1900 and tm_mon from 0.
    return {d.tm_year + 1900, d.tm_mon + 1, d.tm_mday};
}

}  // namespace

void print_report(shell::State& st, const PrinterFault& fault) {
    const std::vector<model::ReportLine> lines = model::report_lines(st.MAP, st.run, st.settings.PC_MULT, today(st));
    bool printing = true;
    for (const model::ReportLine& line : lines) {
        printing = print_at(st, line.row, model::REPORT_COLUMN, line.text, fault);
        if (!printing) break;
    }
    // Sent only when every line went through; the result is dropped because the printer is closed
    // either way.
    if (printing) print_at(st, lines.back().row + 1, FORM_FEED_COL, std::string(1, FORM_FEED), fault);
    st.printer.close();
}

int PRINT_CHK(shell::State& st) {
    // Takes in one row and one column beyond the box drawn below.
    const std::string under = st.win.SAVE(6, 23, 10, 57);
    const native::ColorSet colour = st.scr.color;
    const std::string help = st.HELPIDX;
    st.HELPIDX = "~NOT READY";
    st.color(&shell::Schemes::SPECIAL6);
    while (st.printer.status() != platform::PRINTER_READY) {
        st.mouse.MHIDE();
        st.win.BOX(6, 23, 9, 56, st.frames.DOUBLE);
        st.scr.say(9, 32, platform::cp437("╡ Esc to Cancel ╞"));
        shell::warning_beep(st);
        st.scr.say(7, 30, "Printer not ready!!!");
        st.mouse.MUNHIDE();
        shell::Value answer = " ";
        // Only the key counts; the typed answer is dropped.
        if (st.con.say_get(8, 27, "Set up and press any key...", answer, "ANSWER") == key::ESC) break;
    }
    st.scr.color = colour;
    st.HELPIDX = help;
    st.win.RSTSCR(6, 23, 10, 57, under);
    return 0;
}

void print_configuration(shell::State& st) {
    st.color(&shell::Schemes::SPECIAL3);
    st.win.CURSOR(1);
    st.mouse.MT_CLEAR();
    // A left click anywhere acts as Enter and a right click as Esc, also while PRINT_CHK shows its
    // box.
    st.mouse.MT_SET(key::ENTER, platform::BUTTON_LEFT, 0, 0, 24, 79);
    st.mouse.MT_SET(key::ESC, platform::BUTTON_RIGHT, 0, 0, 24, 79);
    st.mouse.MHIDE();
    st.win.BOX(9, 26, 12, 54, st.frames.DOUBLE);
    st.scr.say(10, 29, "Ready printer and press");
    st.scr.say(11, 29, "any key to continue...");
    st.mouse.MUNHIDE();
    st.con.wait_key();
    PRINT_CHK(st);
    st.color(&shell::Schemes::NORMAL);
    st.win.PAINT(9, 26, 13, 56);
    // When PRINT_CHK found the printer ready at once, this is still the key from the first box.
    if (st.con.last_key() == key::ESC) {
        st.printer.close();  // the check may have opened it
        return;
    }
    print_report(st, [&st](const shell::FaultSite& site) { return shell::PRINT_ERROR(st, site); });
}

}  // namespace lnk
