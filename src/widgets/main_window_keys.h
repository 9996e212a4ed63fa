#pragma once
// The keys both main windows take before any control: the close keys of the
// active child, and the command keys no field may type (Alt with a letter)
// or step a value with (Ctrl+PgDn and Ctrl+PgUp turn pages).

class QMdiArea;
class QObject;

// Closes the active child on Ctrl+F4 and the platform's Close keys; the
// main window installs it on its top-level window, which the window system
// offers the keys to first.
QObject* makeChildCloseKeys(QMdiArea& area, QObject* parent);

// The application's filters for Alt letters and the page keys (once).
void installCommandKeyFilters();
