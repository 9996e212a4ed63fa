#pragma once
// What the Expert Mode editors of both programs are checked for alike: a
// paste into a sequence cell as a user does it, and a refusal box under a
// window manager. A bench gives `w` (the Expert window), `frmMain` and
// `services`.

#include "widgets/real_boxes.h"
#include "widgets/window_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace expertchecks {

// A click on `widget` as the window system sends it, to its window.
inline void clickOn(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
}

// The whole of the byte cell `column` of a one-row grid is shown, none of
// it cut by the viewport's edges.
inline bool inView(const QTableWidget& grid, int column)
{
    const QRect cell = grid.visualRect(grid.model()->index(0, column));
    return !cell.isEmpty() && grid.viewport()->rect().contains(cell);
}

// The text on the clipboard, pasted with Ctrl+V over the whole of `cell`
// of the sequence editor `editor`.
inline void pasteIntoCell(QWidget& editor, QLineEdit& cell, const QString& text)
{
    cell.setFocus();
    cell.selectAll();
    QApplication::clipboard()->setText(text);
    QTest::keyClick(editor.windowHandle(), Qt::Key_V, Qt::ControlModifier);
}

// The rows of a paste into sequence cell 2 (of "01,02,03", message n
// holding the byte n), with the packets each message sends. A pasted cell
// is read whole by the cell rule, however long it is: blanks around a
// number fall away; blanks only, or zero written in any way, are passed
// over; a number over 64 gets the maximum message; text with anything but
// digits, a sign and blanks (a NUL among them) is refused.
struct MessagePackets {
    QByteArray one, two, three, twelve, sixtyFour;
};
inline void wholePasteRows(const MessagePackets& m)
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");  // none: taken
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<QByteArrayList>("wire");
    const QByteArrayList unchanged{m.one, m.two, m.three};
    const QByteArrayList twelve{m.one, m.twelve, m.three};
    const QString maximum = QStringLiteral("The maximum Msg #\nis 64 in the Sequencer");
    for (const char* text : {" 12", "  12", "12 ", "12  ", "012", "0012"})
        QTest::addRow("'%s'", text) << QString::fromLatin1(text) << QString() << "01,12,03" << twelve;
    for (const char* text : {"+64", " +64"})
        QTest::addRow("'%s'", text) << QString::fromLatin1(text) << QString() << "01,64,03"
                                    << QByteArrayList{m.one, m.sixtyFour, m.three};
    for (const char* zero : {" 0", "0 ", "+0", "-0", "0", "00", "000", "   ", " "})
        QTest::addRow("'%s'", zero) << QString::fromLatin1(zero) << QString() << "01,03"
                                    << QByteArrayList{m.one, m.three};
    QTest::newRow("'2 '") << QStringLiteral("2 ") << QString() << "01,02,03" << unchanged;
    for (const char* text : {"100", " 100"})
        QTest::addRow("'%s'", text) << QString::fromLatin1(text) << maximum << "01,02,03" << unchanged;
    QTest::newRow("'2\\0x'") << QStringLiteral("2") + QChar(u'\0') + QStringLiteral("x")
                             << QStringLiteral("'2") + QChar(u'\0') + QStringLiteral("x' is not a valid integer value")
                             << "01,02,03" << unchanged;
    QTest::newRow("'1\\0'") << QStringLiteral("1") + QChar(u'\0')
                            << QStringLiteral("'1") + QChar(u'\0') + QStringLiteral("' is not a valid integer value")
                            << "01,02,03" << unchanged;
    QTest::newRow("Arabic-Indic 12") << QStringLiteral("\u0661\u0662")
                                     << QStringLiteral("'\u0661\u0662' is not a valid integer value") << "01,02,03"
                                     << unchanged;
}

// A row of wholePasteRows on a bench whose Expert window holds the 64
// messages and the sequence "01,02,03": the cell shows the whole paste, OK
// takes it or shows the refusal, and Send Sequence sends what was stored.
template <class Bench>
void wholePaste(Bench& b)
{
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(QString, sequence);
    QFETCH(QByteArrayList, wire);
    b.w->edtSequenceDblClick();
    auto* e = b.w->frmSequenceEditor();
    QVERIFY(QTest::qWaitForWindowExposed(e));
    pasteIntoCell(*e, *e->cell(1), pasted);
    QCOMPARE(e->cell(1)->text(), pasted);
    b.services.clear();
    QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // the default button
    QCOMPARE(b.services.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(e->isVisible(), !message.isEmpty());
    QCOMPARE(b.w->sequence(), sequence);
    b.a.adapter->clearTranscript();
    b.w->btnSequence->click();
    QByteArrayList sent;
    for (const auto& packet : b.sent())
        sent << QByteArray(reinterpret_cast<const char*>(packet.data()), qsizetype(packet.size()));
    QCOMPARE(sent, wire);
}

// With the Message Editor open, 65 typed into sequence cell 40, which is
// then scrolled out of view: the box that refuses it on OK belongs to the
// Sequence Editor, which comes back in front at that cell, in view, where a
// typed 2 goes; the Message Editor stays open. The sequence stored is
// "01,02,03,02" (of a loaded "01,02,03").
template <class Bench>
void sequenceEditorBackAtRefusedCell(Bench& b)
{
    b.w->grdDataDblClick();
    QWidget* other = b.w->frmEditor();
    b.w->edtSequenceDblClick();
    auto* e = b.w->frmSequenceEditor();
    QVERIFY(QTest::qWaitForWindowActive(e));
    QTableWidget& grid = *e->grdSequencer;
    grid.scrollTo(grid.model()->index(0, 39));
    clickOn(e->cell(39));
    QTest::keyClick(e->windowHandle(), '6');
    QTest::keyClick(e->windowHandle(), '5');
    QCOMPARE(e->cell(39)->text(), QStringLiteral("65"));
    grid.horizontalScrollBar()->setValue(0);
    QVERIFY(!inView(grid, 39));
    b.services.clear();
    b.services.ownerActiveWhileModal(*b.frmMain);
    clickOn(e->btnClose);  // OK (SPI: Close)
    b.services.whileModal = nullptr;
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("The maximum Msg #\nis 64 in the Sequencer")});
    QCOMPARE(b.services.messageOwners, (QList<const QWidget*>{e}));
    QVERIFY(b.services.ownerWasActive);
    QVERIFY(e->isVisible() && other->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), e);
    QCOMPARE(QApplication::focusWidget(), e->cell(39));
    QCOMPARE(grid.currentColumn(), 39);
    QVERIFY(inView(grid, 39));
    QVERIFY(e->cell(39)->isVisible());
    QTest::keyClick(e->windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(e->windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(e->windowHandle(), '2');
    QCOMPARE(e->cell(39)->text(), QStringLiteral("2"));
    b.services.clear();
    QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // the default button
    QCOMPARE(b.services.messages, QStringList{});
    QCOMPARE(b.w->sequence(), QStringLiteral("01,02,03,02"));
}

// Both editors open, the refusing one over the other: its refusal box,
// answered with Return, brings only that editor forward (never the main
// window over the other one), and it is back at the refused cell.
template <class Bench>
void refusalLeavesTheOtherEditor(Bench& b, bool sequenceRefuses)
{
    decltype(b.w->frmEditor()) editor = nullptr;
    decltype(b.w->frmSequenceEditor()) sequence = nullptr;
    for (bool openSequence : {!sequenceRefuses, sequenceRefuses}) {
        if (openSequence) {
            b.w->edtSequenceDblClick();
            sequence = b.w->frmSequenceEditor();
        } else {
            b.w->grdDataDblClick();
            editor = b.w->frmEditor();
        }
    }
    QWidget* refusing = sequenceRefuses ? static_cast<QWidget*>(sequence) : editor;
    QWidget* other = sequenceRefuses ? static_cast<QWidget*>(editor) : sequence;
    QVERIFY(QTest::qWaitForWindowActive(refusing));
    const QList<const QWidget*> stack{b.frmMain.get(), other, refusing};
    QTRY_COMPARE(windowmanager::order(stack), stack);
    if (sequenceRefuses)
        sequence->cell(0)->setText(QStringLiteral("65"));
    else
        editor->setByteCell(0, QStringLiteral("3G"));
    {
        RealBoxes boxes(b.services, b.frmMain.get(), [](QMessageBox& box) { RealBoxes::key(box, Qt::Key_Return); });
        QTest::keyClick(refusing->windowHandle(), Qt::Key_Return);  // the default button
        QCOMPARE(boxes.shown, 1);
        QCOMPARE(boxes.answered, 1);
    }
    QCOMPARE(b.services.messages.last(), sequenceRefuses ? QStringLiteral("The maximum Msg #\nis 64 in the Sequencer")
                                                         : QStringLiteral("'3G' is not a valid hexadecimal value."));
    QTRY_COMPARE(QApplication::activeWindow(), refusing);
    if (sequenceRefuses) {
        QCOMPARE(QApplication::focusWidget(), sequence->cell(0));
    } else {
        QCOMPARE(QApplication::focusWidget(), editor->grdWrite);
        QCOMPARE(editor->grdWrite->currentColumn(), 0);
    }
    QTRY_COMPARE(windowmanager::order(stack), stack);
}

} // namespace expertchecks
