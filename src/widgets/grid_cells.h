#pragma once
// Cell sizes of the hex grids (memory grids, slave buffer, register grids)
// taken from the font and the style in use, so that every byte shows as its
// two digits, also while it is being edited, whatever the font and its size.

#include <functional>

class QWidget;

// The narrowest column that shows each of "00" to "FF" unelided in `view`
// (its font and style): the widest two digits plus the style's text
// margins and the grid line, or an in-cell editor's margins and cursor,
// whichever is more.
int hexCellWidth(const QWidget& view);
// The same for one character of codes 32 to 126 (the text grids).
int charCellWidth(const QWidget& view);
// A row that holds a line of the view's font and an in-cell editor.
int cellRowHeight(const QWidget& view);

// Runs `fit` on `view` now and again whenever its font or style changes
// (the style sheet sets the font only when the view is polished).
void keepCellsFitted(QWidget& view, std::function<void()> fit);
