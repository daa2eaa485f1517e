// What every screen is handed: the console it draws on and reads from, and
// the session whose image, settings and line it works on.
#pragma once

namespace ui {
struct Ui;
}
namespace core {
struct Session;
}
