#pragma once
// When a field's exit rule runs: when the focus moves from the field to
// another control of the same window (Tab, Shift+Tab, a click into one of
// its controls, a button of it that takes the focus). Anything else only
// borrows the focus and the field keeps a text half typed as it is: a menu
// (the menu bar's, opened by a click or by Alt+letter, or a context menu),
// another child or window of the program, another program, a box. Closing
// the window or the program while away runs nothing. The rule waits for
// where the focus lands next: back in the field, nothing; on another
// control of the field's window (the user came back to it there, or the
// menu bar passed the focus on), the rule runs then.

#include <functional>

class QFocusEvent;
class QWidget;

// Called from the field's focus-out: runs `exitRule` now when the focus
// went to another control of the field's window (or the focus-out says Tab,
// Shift+Tab or a click took it while no other control has it), later if the
// user moves it there before it comes back to the field, else not at all.
void exitOnLeave(QWidget& field, const QFocusEvent& event, const std::function<void()>& exitRule);
