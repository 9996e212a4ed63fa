// Register and memory windows, maximised in the main window at its start
// size under the program's style, fit the work area that menu bar and
// status bar leave: the window is no larger than the MDI area's inside, no
// control lies outside it, and no page of the window scrolls (a grid
// scrolls its cells; a page of controls must not).

#include "shell/i2c/main_bench.h"
#include "widgets/settle.h"
#include "widgets/style.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

using namespace i2c;

namespace {

QString describe(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* l = qobject_cast<const QLabel*>(w))
        name += QStringLiteral(" \"%1\"").arg(l->text().left(30));
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\"").arg(b->text());
    return name;
}

bool insideScrolledContent(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

// What a user could not see of a maximised window without scrolling. The
// work area is the MDI area's inside, scroll bars or not.
QStringList unseen(QMdiArea& area, QWidget* window)
{
    QStringList out;
    const QRect inside = area.contentsRect();
    const QWidget* sub = window->parentWidget();
    if (sub->width() > inside.width() || sub->height() > inside.height())
        out << QStringLiteral("the work area scrolls (window needs %1x%2, area has %3x%4)")
                   .arg(sub->width())
                   .arg(sub->height())
                   .arg(inside.width())
                   .arg(inside.height());
    const QRect view(area.mapToGlobal(inside.topLeft()), inside.size());
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (!w->isVisibleTo(window) || w->isWindow() || insideScrolledContent(w, window))
            continue;
        if (!w->isVisible())  // on a tab page not shown
            continue;
        // A page of controls that scrolls hides some of them.
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible())
                out << describe(w) + QStringLiteral(": its page scrolls");
        }
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                             qobject_cast<QTextEdit*>(w) || qobject_cast<QGroupBox*>(w);
        if (!control)
            continue;
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (!view.contains(r))
            out << QStringLiteral("%1 at %2,%3 %4x%5 lies outside the work area %6x%7")
                       .arg(describe(w))
                       .arg(r.x() - view.x())
                       .arg(r.y() - view.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(view.width())
                       .arg(view.height());
    }
    return out;
}

} // namespace

class TestMaximizedFit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        applySlateClassico(*qApp);
    }

    // The windows that once hid groups under the status bar, behind a
    // scroll bar or past the right edge, one item per window class.
    void tallWindowsFitMaximized()
    {
        MainBench bench;
        bench.plug();
        bench.services.defaultAnswer = Services::Answer::No;
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();

        QStringList problems;
        int opened = 0;
        for (const char* item : {"mnuPCAL9555A", "mnuPCT2075", "mnuLM75A", "mnu64Kx8",
                                 "mnu2K", "mnuPCA24S08", "mnuPCA34C02", "mnuPCF8574", "mnuPCA9672", "mnuPCAL6524",
                                 "mnuPCA9634", "mnuPCA6408", "mnuPCA9574"}) {
            const QString name = QString::fromLatin1(item);
            QWidget* w = main.launch(name);
            settleEvents();
            auto* sub = w ? qobject_cast<QMdiSubWindow*>(w->parentWidget()) : nullptr;
            if (!sub) {
                problems << name + QStringLiteral(": no window");
                continue;
            }
            ++opened;
            sub->showMaximized();
            settleEvents();
            for (const QString& p : unseen(*main.mdiArea(), w))
                problems << name + QStringLiteral(": ") + p;
            main.mdiArea()->closeAllSubWindows();
            settleEvents();
        }
        QCOMPARE(opened, 13);
        for (const QString& p : problems)
            qWarning("%s", qPrintable(p));
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems").arg(problems.size())));
    }
};

QTEST_MAIN(TestMaximizedFit)
#include "test_maximized_fit.moc"
