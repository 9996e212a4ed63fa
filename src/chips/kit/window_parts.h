#pragma once
// Parts the LED driver windows build the same way: their own File menu,
// the register export command and their scrolled pages.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class ChipWindow;
class Host;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kit {

// The window's own menu bar with its "&File" menu: the window's items
// first, then "Close", "Close All", a separator and "Exit" (Ctrl+X), wired
// to the window's closeOwnWindow, closeAllWindows and exitProgram.
struct FileMenu {
    QMenuBar* bar = nullptr;
    QMenu* file = nullptr;
    QAction* close = nullptr;
    QAction* closeAll = nullptr;
    QAction* exit = nullptr;
};
FileMenu makeFileMenu(ChipWindow* window, const std::vector<QAction*>& first = {});

// "Export Register Data": asks for a text file, then takes the window's
// values (register, value) in file order and writes the register export
// there, replacing a file of that name. Cancelling writes nothing; so does
// a window that has no values to give (it has said why); a failure to
// write is reported in a message box.
using RegisterValues = std::vector<std::pair<uint8_t, uint8_t>>;
void exportRegisters(Host& host, std::string_view header, const std::function<std::optional<RegisterValues>()>& values);

// A page of a window's tab widget in a frameless scroll area that asks for
// the page's whole width: the window opens wide enough to show it where
// there is room, and the page scrolls only where there is not.
QWidget* scrolledPage(QWidget* page);

} // namespace kit
