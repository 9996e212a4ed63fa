#pragma once
// A key held down as an X server delivers it to a program: the press, then
// after the keyboard's repeat delay a release and a press at once, with one
// time stamp, for each repeat, and the release when it is let go. Qt's xcb
// marks such a pair as a repeat only when it finds the press already queued:
// most pairs come unmarked, as here every pair but each third. The events
// go to the main window as the window system hands them on (the shortcut
// check first), with time stamps the test gives.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QtTest>

#include "widgets/settle.h"

// X's time of the events below, in ms: far from what QTest's own key events
// carry, so that no event of a held key here shares a time with one of them.
inline ulong& heldKeyClock()
{
    static ulong now = 100000000;
    return now;
}

inline void deliverKey(QWindow* window, QEvent::Type type, Qt::Key key, const QString& text, bool repeat,
                       ulong time)
{
    if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(window, time, key, {}, text, repeat))
        return;
    QKeyEvent event(type, key, {}, text, repeat);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(window, &event);
}

// Held for `repeats` repeats (at 25 a second after 660 ms, X's defaults:
// two seconds make 34), then let go.
inline void holdKeyAsX(QWindow* window, Qt::Key key, const QString& text, int repeats)
{
    ulong& now = heldKeyClock();
    now += 1000;
    deliverKey(window, QEvent::KeyPress, key, text, false, now);
    now += 660;
    for (int i = 0; i < repeats; ++i, now += 40) {
        const bool marked = i % 3 == 2;
        deliverKey(window, QEvent::KeyRelease, key, text, marked, now);
        deliverKey(window, QEvent::KeyPress, key, text, marked, now);
    }
    now += 25;
    deliverKey(window, QEvent::KeyRelease, key, text, false, now);
    settleEvents();
}

// A key really held on the X server the program is on (its XTest
// extension) for `ms` of real time, and let go: the server repeats it as it
// repeats a user's key. False where the program is on no X server, or the
// test was built without XTest.
bool holdKeyOnTheXServer(Qt::Key key, int ms);
