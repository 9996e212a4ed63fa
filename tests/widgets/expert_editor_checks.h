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
#include <QTableWidget>
#include <QtTest>

namespace expertchecks {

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
