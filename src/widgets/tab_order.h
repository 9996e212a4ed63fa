#pragma once
// The keyboard's way through a window: Tab follows the screen, left to right
// and top to bottom, a group at a time; read-only fields take no Tab stop
// (a click still puts the cursor in them, for copying), nor does a scroll
// area that holds a page of controls (nothing shows the focus on it).

class QWidget;

// Orders the Tab chain of the window's controls as they stand on the
// screen: among the children of one parent, rows from the top (widgets whose
// vertical middles lie within one another's height share a row), each row
// from the left; a group's own controls before the next group. A control
// hidden now is ordered again where it stands once it shows. Scroll areas
// that hold controls take no focus.
void orderTabsByScreen(QWidget& window);

// Every line edit of the window that is read-only, now or later, is reached
// by a click but not by Tab.
void keepReadOnlyOutOfTabs(QWidget& window);
