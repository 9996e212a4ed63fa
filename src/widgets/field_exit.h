#pragma once
// When a field's exit rule runs: when the focus leaves the field. A menu
// (the menu bar's, opened by a click or by Alt+letter, or a context menu)
// and another window or program becoming active only borrow the focus and
// give it back to the field, so a text half typed stays as it is. The menu
// bar that the keyboard took the focus to may pass it on to another control
// (a click there); that leaves the field, and the rule runs then.

#include <functional>

class QFocusEvent;
class QWidget;

// Called from the field's focus-out: runs `exitRule` now when the focus
// left the field, later if it does so from the menu bar, else not at all.
void exitOnLeave(QWidget& field, const QFocusEvent& event, const std::function<void()>& exitRule);
