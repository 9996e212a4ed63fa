// The way Tab takes through a window, pressed as a desktop user presses it
// on the main window: it follows the screen, also past a control shown after
// the window opened, stops only where the focus shows (no scroll area that
// holds a page of controls, no tab widget besides its tab bar), and comes
// round to where it started. CTest runs this test on the offscreen platform
// and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTableView>
#include <QtTest>

namespace {

// A Tab stop as the user knows it: its name, or its class where it has
// none, and a button's or box's text.
QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("(none)");
    QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        name += QStringLiteral(" \"%1\"").arg(button->text().remove(u'&').replace(u'\n', u' '));
    return name;
}

// The stops Tab reaches from the focused control, in order, until it comes
// back to it; "(not back)" after 80 stops.
QStringList tabChain(ProgramBench& b)
{
    QWidget* start = QApplication::focusWidget();
    QStringList chain;
    for (int i = 0; i < 80; ++i) {
        b.press(Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start)
            return chain;
        chain << describe(now);
    }
    chain << QStringLiteral("(not back)");
    return chain;
}

const QStringList readAndWrite{"btnRead \"Read All\"", "btnWrite \"Write All\"", "btnReadOne \"Read Byte\"",
                               "btnWriteOne \"Write Byte\"", "btnVerify \"Verify\""};

} // namespace

class TestTabChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // From the hex grid of a memory window, Tab goes round its stops as they
    // stand on the screen and back to the grid: from the text grid straight
    // to the tool box's page (no stop on the scroll area that holds it), and
    // the I2C 64 KB EEPROM's "2 x 256 kbits" box, shown by its launcher after
    // the window, below Write Time where it stands.
    void memoryWindowChains_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("chain");
        QTest::newRow("SPI 64 KB") << true << "mnu64Kx8" << QStringList{"stgText"} + readAndWrite;
        QTest::newRow("SPI 1 MB") << true << "mnu1M" << readAndWrite;
        QTest::newRow("SPI 16 B")
            << true << "mnu16Byte"
            << QStringList{"stgText",        "cmbPageSize",    "spnCycleTime",
                           "edtWREN",        "btnWriteWREN \"Write\"",
                           "edtWRDI",        "btnWriteWRDI \"Write\"",
                           "edtRDSR",        "btnReadRDSR \"Read\"",
                           "edtWRSR",        "edtWRSRdata",    "btnWriteWRSR \"Write\"",
                           "edtReadOpCode",  "edtWriteOpCode"};
        QTest::newRow("I2C 64 KB")
            << false << "mnu64Kx8"
            << QStringList{"stgText", "cmbAddress", "cmbPageSize", "spnWriteCycle", "chbSplit \"2 x 256 kbits (24LC515)\""}
                   + readAndWrite
                   + QStringList{"edtFillFrom", "edtFillTo", "edtFillWith", "btnFill \"Fill Buffer\"", "edtCopyStart",
                                 "edtCopyEnd", "edtTargetStart", "btnCopy \"Copy Block\""};
    }
    void memoryWindowChains()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QStringList, chain);
        ProgramBench b(spi);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        auto* grid = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(grid);
        b.click(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(tabChain(b).join(QStringLiteral(", ")), chain.join(QStringLiteral(", ")));
    }

    // Windows with scroll areas and tab pages: from the first control, Tab
    // comes round to it again, no stop a scroll area or a tab widget (whose
    // focus goes to its bar: Tab went from the page's last control back to
    // the bar without end).
    void chainsComeRound_data()
    {
        QTest::addColumn<QString>("item");
        for (const char* item : {"mnuPCA9955", "mnuPCA9955A", "mnuPCA9956A", "mnuPCA9634", "mnuPCA9685", "mnuPCAL6524"})
            QTest::newRow(item) << item;
    }
    void chainsComeRound()
    {
        QFETCH(QString, item);
        ProgramBench b(false);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        QWidget* first = QApplication::focusWidget();
        QVERIFY(first && window->isAncestorOf(first));
        const QStringList chain = tabChain(b);
        QStringList faults;
        if (chain.last() == u"(not back)")
            faults << QStringLiteral("Tab never came back to %1").arg(describe(first));
        for (const QString& stop : chain)
            if (stop == u"QScrollArea" || stop.startsWith(u"pag"))
                faults << QStringLiteral("a stop on %1").arg(stop);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n') + QStringLiteral("\n") + chain.join(u", ")));
    }
};

QTEST_MAIN(TestTabChain)
#include "test_tab_chain.moc"
