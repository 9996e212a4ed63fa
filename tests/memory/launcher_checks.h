#pragma once
// What both launcher tests check of a memory window opened from the Device
// menu: no preset of its launcher missed its control, and the window shows
// a fresh image of its size (caption, size label, rows, headers, 0xFF and
// ".", column widths, nothing changed yet).

#include "memory_bench.h"

#include <QAction>
#include <QStringList>
#include <QTest>

#include <algorithm>

// Collects the warnings a launcher gives for a preset without its control.
struct PresetWarnings {
    static inline QStringList list;
    static inline QtMessageHandler previous = nullptr;

    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg && text.contains(QStringLiteral("applyPresets")))
            list << text;
        if (previous)
            previous(type, context, text);
    }
    static void install()
    {
        list.clear();
        previous = qInstallMessageHandler(collect);
    }
    static void remove() { qInstallMessageHandler(previous); }
};

// Clicks the Device-menu item and finds the window of class windowClass
// ("TfrmEEPROM" is the form "frmEEPROM") it opened.
inline void launchFromMenu(MemoryBench& b, const QString& item, const QString& windowClass, i2c::MemoryWindow*& w)
{
    w = nullptr;
    QAction* action = b.frmMain->deviceItem(item);
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();
    w = qobject_cast<i2c::MemoryWindow*>(b.frmMain->form(windowClass.mid(1)));
    QVERIFY(w);
    QVERIFY2(PresetWarnings::list.isEmpty(), qPrintable(PresetWarnings::list.join(u'\n')));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), QStringLiteral("i2c::") + windowClass);
}

inline void checkFreshWindow(i2c::MemoryWindow* w, int size, const QString& caption)
{
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->lblDeviceSize->text(), QString::number(size));
    QCOMPARE(w->deviceSize(), size);
    QCOMPARE(w->stgMemory->property("rowCount").toInt(), size / 16 + 1);
    QCOMPARE(w->stgText->property("rowCount").toInt(), size / 16 + 1);
    const auto& model = w->image();
    QCOMPARE(model.headerData(size / 16 - 1, Qt::Vertical).toString(), QString::number(size / 16 - 1, 16).toUpper());
    QCOMPARE(model.headerData(15, Qt::Horizontal).toString(), QStringLiteral("F"));
    QVERIFY(std::all_of(model.image().begin(), model.image().end(), [](uint8_t v) { return v == 0xFF; }));
    QCOMPARE(model.textIndex(size - 1).data().toString(), QStringLiteral("."));
    // The classic 23 pixels, or more where the font needs it to show a byte.
    QVERIFY(w->stgMemory->columnWidth(1) >= 23);
    QVERIFY(!w->DataChanged());
}
