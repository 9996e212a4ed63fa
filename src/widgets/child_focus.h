#pragma once
// Where a child window's keyboard focus is when it comes to the front
// again: on the control the user left it on (a grid keeps its current
// cell), whether it comes back by Ctrl+Tab, Ctrl+F6, the Window menu, a
// click on its frame, the child in front closing, or being restored from
// maximised or minimised. A click into one of its controls to come back
// puts the focus there.
//
// While a child hides, changes its state or is being activated, Qt moves
// its focus on by itself (to the next control of the chain, or the first
// one). Those moves are not the user's: they are neither the place the
// child comes back to nor, for a field, a leave that runs its exit rule.
//
// A minimised child in front has the focus on its frame, where keys do
// nothing but Return or Enter, which restore it.

class QMdiSubWindow;
class QWidget;

// The sub-window `w` is or lies in; none for a control of a window of its
// own (a top-level window, or one that stands apart from the area).
QMdiSubWindow* subWindowOf(const QWidget* w);

// Every MDI child of both programs goes through this once, when it gets
// its sub-window.
void keepFocusOf(QMdiSubWindow& sub);

// True while the focus in `control`'s window moves because Qt moves it,
// not the user: the window (or its sub-window) is hidden or hiding,
// minimised, changing its state, or not yet settled in front after an
// activation. A page change inside the window is the user's.
bool qtMovesFocusIn(const QWidget& control);
