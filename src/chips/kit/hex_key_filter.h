#pragma once
// The key filter of the register windows: of the keys that type a
// character only hex digits, Backspace, Tab and Enter get through. Keys
// that type none (arrows, Delete) and shortcuts always pass, so sliders,
// check boxes and Ctrl+X keep working.

#include <QObject>

class QKeyEvent;
class QWidget;

namespace kit {

bool dropsKey(const QKeyEvent& key);

// Filters the keys of `window` and of every child it has now.
void installHexKeyFilter(QWidget* window);

} // namespace kit
