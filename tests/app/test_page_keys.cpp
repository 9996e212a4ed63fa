// Keys the application takes from the controls of every window, pressed as
// a desktop user presses them on the main window: Ctrl+PgDn and Ctrl+PgUp
// turn a window's pages from any control of the page and never step a value,
// and Ctrl+Alt with a letter (AltGr on some keyboards) types its text where
// Alt with a letter types nothing. CTest runs this test on the offscreen
// platform and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"
#include "sim/packet_text.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>


namespace {

// The pages around a control: its tab widget's bar, else its window's bar.
QTabBar* pagesOf(QWidget* window, QWidget* control)
{
    for (QWidget* w = control; w && w != window; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            return tabs->tabBar();
    return window->findChild<QTabBar*>();
}

// The packets sent, one a line.
QString sent(const sim::SimAdapter& adapter) { return packetTexts(adapter.sentPackets()).join(u'\n'); }

QString pageTitle(QTabBar* bar) { return bar ? bar->tabText(bar->currentIndex()) : QStringLiteral("none"); }

} // namespace

class TestPageKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // The control on its page (or with its bank chosen) clicked into; the
    // keys turn the page forward, wrapping after the last, and back, with
    // the control's text as it was and nothing sent.
    void ctrlPageKeysTurnPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("control");  // object name, a pattern
        QTest::addColumn<QString>("page");     // the control's page
        QTest::addColumn<QString>("next");     // after Ctrl+PgDn
        QTest::newRow("PCA9626 chase") << "mnuPCA9626" << "^spnChase$" << "Group/Chase Control" << "LEDOUT";
        QTest::newRow("PCA9955A ramp rate")
            << "mnuPCA9955A" << "_RampRate$" << "Gradation Control" << "Other";
        QTest::newRow("PCA9955 IREF0") << "mnuPCA9955" << "^spnIREF0$" << "Output Gain" << "Other";
        QTest::newRow("PCA9955 IREFALL, the last page") << "mnuPCA9955" << "^spnIREFALL$" << "Other" << " PWM 0 to 7 ";
        QTest::newRow("PCAL6524 register 5C") << "mnuPCAL6524" << "^edtRegister5C$" << "4Ch-4Eh/50h-56h/5C"
                                              << "        70h-76h";
        QTest::newRow("PCA9698 output port, the window's tab bar")
            << "mnuPCA9698" << "^edtOP0$" << "Bank 0" << "Bank 1";
        QTest::newRow("PCA24S08 fill start") << "mnuPCA24S08" << "^edtFillFrom$" << "Data" << "Security Features";
    }
    void ctrlPageKeysTurnPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(QString, next);
        ProgramBench b(false);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        const auto matching = window->findChildren<QWidget*>(QRegularExpression(control));
        QVERIFY2(!matching.isEmpty(), qPrintable(control));
        QWidget* field = matching.first();
        QTabBar* bar = pagesOf(window, field);
        QVERIFY(bar);
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == page)
                bar->setCurrentIndex(i);
        settleEvents();
        QCOMPARE(pageTitle(bar), page);
        b.click(field);
        QCOMPARE(QApplication::focusWidget(), field);
        const auto textOf = [field] {
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(field))
                return spin->text();
            return static_cast<QLineEdit*>(field)->text();
        };
        // A value ten could step either way.
        if (auto* spin = qobject_cast<QSpinBox*>(field))
            spin->setValue(20);
        settleEvents();
        const QString text = textOf();
        b.adapter->clearTranscript();

        b.press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(textOf(), text);
        QCOMPARE(pageTitle(bar), next);

        b.press(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(textOf(), text);
        QCOMPARE(pageTitle(bar), page);
    }

    // Ctrl+Alt+Q is AltGr+Q on a German keyboard and gives "@": it types
    // into a field (PCA9698's edits take any text and refuse a bad one when
    // they are left), where Alt+Q alone would type nothing.
    void ctrlAltLetterTypesItsText()
    {
        ProgramBench b(false);
        QWidget* window = b.main->launch(QStringLiteral("mnuPCA9698"));
        settleEvents();
        QVERIFY(window);
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edtOP0"));
        QVERIFY(field);
        window->findChild<QTabBar*>(QStringLiteral("AdvTabSet"))->setCurrentIndex(1);  // Bank 0
        settleEvents();
        b.click(field);
        QCOMPARE(QApplication::focusWidget(), field);
        b.press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("00"));
        b.adapter->clearTranscript();

        QTest::sendKeyEvent(QTest::Click, b.main->windowHandle(), Qt::Key_Q, QStringLiteral("@"),
                            Qt::ControlModifier | Qt::AltModifier);
        settleEvents();
        QCOMPARE(field->text(), QStringLiteral("@"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(sent(*b.adapter), QString());
    }
};

QTEST_MAIN(TestPageKeys)
#include "test_page_keys.moc"
