#pragma once
// The Window menu's commands over an MDI area (Cascade, Tile, Minimize All),
// where a child goes when it comes back from maximised or minimised, and the
// icons of minimised children.

class QFontMetrics;
class QMdiArea;
class QMdiSubWindow;
class QObject;
class QString;
class QWidget;

// The MDI area of a main window. Its minimised children are icons of one
// size (the style's, narrower only where their rows would not fit; the
// caption elided, whole in the icon's tooltip) in rows from the bottom left
// of the viewport, the first opened first, none over another and none outside
// the viewport: Qt's own arrangement takes the width of one icon for all, and
// with icons as wide as their captions it overlapped them or ran them out of
// the area, whose scroll bars then re-arranged them without end. The icons
// are placed again after each of Qt's arrangements (a viewport resize, a
// scroll, a child minimised or restored), and always inside the viewport, so
// they never make the area show a scroll bar.
QMdiArea* makeChildArea(QWidget* parent);

// Every child of the area follows its state changes through this: minimised
// it becomes an icon; back from minimised or maximised it is whole again and
// moved into the work area.
void followStateOf(QMdiSubWindow& sub);

// A child's caption cut to `width` pixels, for its title bar: a path (from
// the root, as a window holding a file shows it) keeps its file's name and
// loses its folders first ("/srv/ima…/board.bin"), down to the name alone,
// cut in its middle where even that is too long; other captions lose their
// end.
QString cutCaption(const QString& caption, const QFontMetrics& metrics, int width);

// Puts the icons of the area's minimised children in their places.
void placeIcons(QMdiArea& area);

// Moves a child that is neither maximised nor minimised into the work area
// (the MDI area's viewport), shrinking it down to what its layout needs;
// what cannot shrink further starts at the top left and the area scrolls.
void keepInWorkArea(QMdiSubWindow& sub);

// Cascade and Tile arrange the children that are not minimised in the area
// above the icons' rows. Cascaded, each child lies inside that area, shrunk
// as keepInWorkArea shrinks a child (never below what its layout needs).
void cascadeChildren(QMdiArea& area);
void tileChildren(QMdiArea& area);
void minimizeAllChildren(QMdiArea& area);

// A minimised child chosen from the window list or restored by Return comes
// back as it was before it went down (by Minimize All or its own button):
// maximised if it was.
void restoreAsItWas(QMdiSubWindow& sub);

// A child shown again by its launcher (the Device menu, an Options item):
// one that is minimised comes back as it was (restoreAsItWas), another is
// maximised where the launcher says so.
void showAgain(QMdiSubWindow& sub, bool maximized);

// What a window that maximises itself whenever it comes to the front calls
// then. Qt brings a child to the front on the press of a button of its title
// bar (an icon's too); a press on its close box, or on the minimise or
// maximise box of a restored child, leaves the window as it is until the
// release, which does what the button says (or, off the button, maximises
// the window then).
void maximiseOnActivation(QMdiSubWindow& sub);

// Sees the presses on the title-bar buttons of the area's children before
// Qt brings them to the front; the main window installs it on its top-level
// window, which the window system gives the mouse first.
QObject* makeTitleButtonWatch(QMdiArea& area, QObject* parent);
