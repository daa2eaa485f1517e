#include "screens/report.h"

#include <array>
#include <functional>
#include <string>

#include "core/report_lines.h"
#include "core/session.h"
#include "platform/cp437.h"
#include "ui/beep.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/ui.h"
#include "ui/zones.h"

namespace screens {

namespace key = ui::key;

namespace {

constexpr char FORM_FEED = 12;
constexpr char CR = 13;
constexpr char LF = 10;
constexpr int FORM_FEED_COL = 1;

constexpr ui::Rect READY_BOX{9, 26, 12, 54};
constexpr ui::Rect NOT_READY_BOX{6, 23, 9, 56};
constexpr std::array<ui::Zone, 2> READY_ZONES{ui::ENTER_ANYWHERE, ui::ESC_ANYWHERE};

// The bytes that move the printer from (row, col) to (r, c), which become the new position.
std::string moves(int& row, int& col, int r, int c) {
    std::string out;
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

// Tries the printer until it takes what attempt gives it; false when fault gave up.
bool until_taken(const std::function<bool()>& attempt, const PrinterFault& fault, const ui::SourceLocation& where) {
    while (!attempt())
        if (!fault(ui::FaultSite::here(where))) return false;
    return true;
}

// Prints text at (r, c); false when the printer failed and fault gave up.
bool print_at(core::Session& session, int r, int c, const std::string& text, const PrinterFault& fault,
              const ui::SourceLocation& where = ui::SourceLocation::current()) {
    return until_taken([&] {
        int row = session.printer_row;
        int col = session.printer_col;
        if (!session.printer.send(moves(row, col, r, c) + text)) return false;
        session.printer_row = row;
        session.printer_col = col + static_cast<int>(text.size());
        return true;
    }, fault, where);
}

core::Date today(ui::Ui& ui) {
    const std::tm d = ui.machine.clock.local_date();
    return {d.tm_year + 1900, d.tm_mon + 1, d.tm_mday};
}

}  // namespace

void print_report(ui::Ui& ui, core::Session& session, const PrinterFault& fault) {
    const std::vector<core::ReportLine> lines = core::report_lines(session.MAP, session.run, session.settings.PC_MULT, today(ui));
    // A queue makes each job a document of its own, on a fresh sheet: a form
    // feed to reach its top would print an empty one.
    if (session.printer.report_is_document()) session.printer_row = session.printer_col = 0;
    bool printing = true;
    for (const core::ReportLine& line : lines) {
        printing = print_at(session, line.row, core::REPORT_COLUMN, line.text, fault);
        if (!printing) break;
    }
    if (printing) printing = print_at(session, lines.back().row + 1, FORM_FEED_COL, std::string(1, FORM_FEED), fault);
    // A print queue gets the report only once it is whole.
    if (printing) until_taken([&session] { return session.printer.finish(); }, fault, ui::SourceLocation::current());
    session.printer.close();
}

int PRINT_CHK(ui::Ui& ui, core::Session& session) {
    const ui::Dialog dialog(ui, NOT_READY_BOX.with_shadow(), ui::Zones::KEPT, "~NOT READY");
    const native::ColorSet colour = ui.screen.color;
    ui.color(&ui::Schemes::SPECIAL6);
    while (session.printer.status() != platform::PRINTER_READY) {
        {
            // The tone sounds with the frame up and before the words.
            const native::PointerHidden hidden(ui.mouse);
            ui.windows.BOX(NOT_READY_BOX, ui.frames.DOUBLE);
            ui.screen.say(9, 32, platform::cp437("╡ Esc to Cancel ╞"));
            ui::warning_beep(ui);
            ui.screen.say(7, 30, "Printer not ready!!!");
        }
        ui::Value answer = " ";
        if (ui.console.say_get(8, 27, "Set up and press any key...", answer, "ANSWER") == key::ESC) break;
    }
    ui.screen.color = colour;
    return 0;
}

void print_configuration(ui::Ui& ui, core::Session& session) {
    ui.color(&ui::Schemes::SPECIAL3);
    ui.windows.CURSOR(1);
    // Any click answers the prompt; the help label has no zone here, as the wait reads any key.
    ui.mouse.MT_CLEAR();
    ui::set_zones(ui.mouse, READY_ZONES);
    {
        const native::PointerHidden hidden(ui.mouse);
        ui.windows.BOX(READY_BOX, ui.frames.DOUBLE);
        ui.screen.say(10, 29, "Ready printer and press");
        ui.screen.say(11, 29, "any key to continue...");
    }
    ui.console.wait_key();
    PRINT_CHK(ui, session);
    ui.color(&ui::Schemes::NORMAL);
    ui.windows.PAINT(ui::PaintArea::under(READY_BOX.with_shadow()));
    if (ui.console.last_key() == key::ESC) {
        session.printer.close();  // the check may have opened it
        return;
    }
    print_report(ui, session, [&ui, &session](const ui::FaultSite& site) { return ui::PRINT_ERROR(ui, site); });
}

}  // namespace screens
