#pragma once
// The Window menu's commands over an MDI area (Cascade, Tile, Minimize All)
// and where a child goes when it comes back from maximised or minimised.

class QMdiArea;
class QMdiSubWindow;

// Moves a child that is neither maximised nor minimised into the work area
// (the MDI area's viewport), shrinking it down to what its layout needs;
// what cannot shrink further starts at the top left and the area scrolls.
void keepInWorkArea(QMdiSubWindow& sub);

void cascadeChildren(QMdiArea& area);
void tileChildren(QMdiArea& area);
void minimizeAllChildren(QMdiArea& area);

// A child chosen from the window list comes back as Minimize All found it:
// maximised if it was.
void restoreAsItWas(QMdiSubWindow& sub);
