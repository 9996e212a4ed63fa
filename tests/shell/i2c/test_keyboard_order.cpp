// Tab through a register window as a keyboard user does: the stops follow
// the screen (inside a group each stop lies below the one before or right
// of it on the same line), and no read-only field is a stop.

#include "shell/i2c/main_bench.h"
#include "widgets/settle.h"
#include "widgets/style.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace i2c;

namespace {

// Falls back to the class name for widgets with no object name, so every failure message still
// names the widget.
QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The Tab stops of the window in chain order, each once.
QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> out;
    // Walks the focus chain from the window itself until it comes back round to the window.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        // Keeps only what Tab can actually reach: widgets inside the window that are visible,
        // enabled and have the TabFocus bit in their focus policy.
        if (!window->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        // Stopping at the first repeat ends the walk even if the chain loops without passing
        // through the window again.
        if (out.contains(w))
            break;
        out << w;
    }
    return out;
}

// Returns the nearest enclosing group box, or null when no ancestor is one.
const QGroupBox* groupOf(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* g = qobject_cast<const QGroupBox*>(p))
            return g;
    return nullptr;
}

} // namespace

class TestKeyboardOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applySlateClassico(*qApp); }

    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* item : {"mnuPCA9536", "mnuPCA9554", "mnuPCA9574", "mnuPCA6408", "mnuPCAL9555A",
                                 "mnuPCT2075", "mnuLM75A", "mnuPCA9672"})
            QTest::newRow(item) << QString::fromLatin1(item);
    }

    void tabFollowsTheScreen()
    {
        QFETCH(QString, item);
        MainBench bench;
        bench.plug();
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        QWidget* w = main.launch(item);
        QVERIFY(w);
        // Maximising lays the window out at the size it has on screen, so the positions compared
        // below are the real ones.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showMaximized();
        settleEvents();

        const QList<QWidget*> stops = tabStops(w);
        // A window with three or fewer stops would pass the order check almost trivially.
        QVERIFY(stops.size() > 3);
        QStringList wrong;
        for (const QWidget* s : stops)
            if (auto* e = qobject_cast<const QLineEdit*>(s); e && e->isReadOnly())
                wrong << nameOf(s) + QStringLiteral(" is read-only but a Tab stop");
        for (qsizetype i = 1; i < stops.size(); ++i) {
            const QWidget* a = stops[i - 1];
            const QWidget* b = stops[i];
            // Order is only judged between consecutive stops in the same group box; a jump between
            // groups, or from a widget outside any group, is never flagged.
            if (!groupOf(a) || groupOf(a) != groupOf(b))
                continue;
            const QRect ra(a->mapTo(w, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(w, QPoint(0, 0)), b->size());
            // Below means b starts at or beneath a's vertical centre; for example, with a at y
            // 10..30 (centre 20), b's top must be at least 20.
            const bool below = rb.top() >= ra.center().y();
            // Same line means b's centre falls within a's vertical extent and b's left edge is not
            // left of a's.
            const bool sameLineRight = rb.center().y() >= ra.top() && rb.center().y() <= ra.bottom() &&
                                       rb.left() >= ra.left();
            if (!below && !sameLineRight)
                wrong << QStringLiteral("%1 then %2: Tab goes back up or left").arg(nameOf(a), nameOf(b));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }
};

QTEST_MAIN(TestKeyboardOrder)
#include "test_keyboard_order.moc"
