#pragma once
// Lets a window test's shown windows lay out, paint and really go: posted
// events, and deferred deletes, which wait outside an event loop.

#include <QCoreApplication>
#include <QEvent>

inline void settleEvents(int rounds = 8)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
