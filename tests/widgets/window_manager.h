#pragma once
// For tests that run under a window manager (tests/with_window_manager.sh):
// how it stacks the program's top-level windows, read from the X server.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>

namespace windowmanager {

// True when the test runs under a window manager.
inline bool present() { return !qEnvironmentVariableIsEmpty("PRESTAN_WINDOW_MANAGER"); }

// The managed top-level windows as the window manager stacks them, bottom
// first (_NET_CLIENT_LIST_STACKING, read with xprop); empty when that fails.
inline QList<WId> stacking()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    if (!xprop.waitForFinished(5000) || xprop.exitStatus() != QProcess::NormalExit || xprop.exitCode() != 0)
        return {};
    // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600007
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    QList<WId> ids;
    for (auto it = id.globalMatch(out, out.indexOf(u'#')); it.hasNext();)
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

// The given windows from the bottom up, as stacked now; a window that is not
// managed (not shown) is left out.
inline QList<const QWidget*> order(const QList<const QWidget*>& windows)
{
    QList<const QWidget*> out;
    for (WId id : stacking())
        for (const QWidget* w : windows)
            if (w->winId() == id)
                out << w;
    return out;
}

} // namespace windowmanager
