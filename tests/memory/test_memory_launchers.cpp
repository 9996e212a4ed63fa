// The EEPROM and RAM / FRAM items of 4 KB to 64 KB: each opens a new
// window of its class prepared as its row says, and every preset finds
// its control.

#include "launcher_checks.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>

// init and cleanup run around every test function, so PresetWarnings is installed for each row of
// rows and for newWindowPerClick.
class TestMemoryLaunchers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { PresetWarnings::install(); }
    void cleanup() { PresetWarnings::remove(); }
    void rows_data();
    void rows();
    void newWindowPerClick();
};

void TestMemoryLaunchers::rows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("fillTo");
    QTest::addColumn<QStringList>("copy");   // start, end, target
    // `length` is the maximum length of the fill and copy edits other than copy end, which has its
    // own. At 4 KB the addresses need three digits (FFF), while copy end allows four.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("copyEndLength");
    QTest::addColumn<bool>("split");

    const QString ee = QStringLiteral("TfrmEEPROM");
    const QString ram = QStringLiteral("TfrmLargeRAM");
    struct Row {
        const char* item;
        QString cls;
        int size;
        const char* caption;
        const char* to;
        QStringList copy;
        int length;
        int endLength;
        bool split;
    };
    // In every row, fill-to is size − 1, and the copy presets move the lower half onto the upper
    // half; for example, at 8192 bytes, 0000..FFF goes to 1000. Only the 64 KB EEPROM row shows
    // the split box.
    const QList<Row> rows{
        {"mnu4Kx8", ee, 4096, "4096 Byte (32768 bit) EEPROM", "FFF", {"000", "7FF", "800"}, 3, 4, false},
        {"mnu8Kx8", ee, 8192, "8192 Byte (64K bit) EEPROM", "1FFF", {"0000", "FFF", "1000"}, 4, 4, false},
        {"mnu16Kx8", ee, 16384, "16384 Byte (128K bit) EEPROM", "3FFF", {"0000", "1FFF", "2000"}, 4, 4, false},
        {"mnu32Kx8", ee, 32768, "32768 Byte (256K bit) EEPROM", "7FFF", {"0000", "3FFF", "4000"}, 4, 4, false},
        {"mnu64Kx8", ee, 65536, "65536 Byte (512K bit) EEPROM", "FFFF", {"0000", "7FFF", "8000"}, 4, 4, true},
        {"mnuRAM_32K_bit", ram, 4096, "4096 Byte (32768 bit) RAM / FRAM", "FFF", {"000", "7FF", "800"}, 3, 4, false},
        {"mnuRAM_64K_bit", ram, 8192, "8192 Byte (64K bit) RAM / FRAM", "1FFF", {"0000", "FFF", "1000"}, 4, 4, false},
        {"mnuRAM_128K_bit", ram, 16384, "16384 Byte (128K bit) RAM / FRAM", "3FFF", {"0000", "1FFF", "2000"}, 4, 4,
         false},
        {"mnuRAM_256K_bit", ram, 32768, "32768 Byte (256K bit) RAM / FRAM", "7FFF", {"0000", "3FFF", "4000"}, 4, 4,
         false},
        {"mnuRAM_512K_bit", ram, 65536, "65536 Byte (512K bit) RAM / FRAM", "FFFF", {"0000", "7FFF", "8000"}, 4, 4,
         false},
    };
    for (const Row& r : rows)
        QTest::newRow(r.item) << QString::fromLatin1(r.item) << r.cls << r.size << QString::fromUtf8(r.caption)
                              << QString::fromLatin1(r.to) << r.copy << r.length << r.endLength << r.split;
}

void TestMemoryLaunchers::rows()
{
    QFETCH(QString, item);
    QFETCH(QString, windowClass);
    QFETCH(int, size);
    QFETCH(QString, caption);
    QFETCH(QString, fillTo);
    QFETCH(QStringList, copy);
    QFETCH(int, length);
    QFETCH(int, copyEndLength);
    QFETCH(bool, split);

    MemoryBench b;
    i2c::MemoryWindow* window = nullptr;
    // launchFromMenu returns the window through its last argument. A failed QVERIFY inside a
    // helper returns only from the helper, so the test must stop here itself.
    launchFromMenu(b, item, windowClass, window);
    if (QTest::currentTestFailed())
        return;
    auto* w = qobject_cast<i2c::LargeMemoryWindow*>(window);
    QVERIFY(w);
    checkFreshWindow(w, size, caption);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(w->edtFillTo->text(), fillTo);
    QCOMPARE(w->edtCopyStart->text(), copy[0]);
    QCOMPARE(w->edtCopyEnd->text(), copy[1]);
    QCOMPARE(w->edtTargetStart->text(), copy[2]);
    for (QLineEdit* e : {static_cast<QLineEdit*>(w->edtFillFrom), static_cast<QLineEdit*>(w->edtFillTo),
                         static_cast<QLineEdit*>(w->edtCopyStart), static_cast<QLineEdit*>(w->edtTargetStart)})
        QCOMPARE(e->maxLength(), length);
    QCOMPARE(w->edtCopyEnd->maxLength(), copyEndLength);
    // The from-edit keeps the form's text, cut to its length.
    QCOMPARE(w->edtFillFrom->text(), QStringLiteral("0000").left(length));

    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("A0"));
    QCOMPARE(w->cmbAddress->count(), 8);
    // Only EEPROM windows have page size, write cycle and split. RAM windows have no such child
    // widgets at all.
    if (w->kind() == i2c::LargeMemoryWindow::Kind::Eeprom) {
        QCOMPARE(w->cmbPageSize->currentText(), QStringLiteral("16"));
        QCOMPARE(w->spnWriteCycle->value(), 10);
        QCOMPARE(!w->chbSplit->isHidden(), split);
    } else {
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("cmbPageSize")));
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("chbSplit")));
    }
    QVERIFY(!w->DataChanged());
    QVERIFY(b.frmMain->mnuCloseAll->isEnabled());
}

void TestMemoryLaunchers::newWindowPerClick()
{
    MemoryBench b;
    auto* first = b.open(QStringLiteral("mnuRAM_64K_bit"));
    auto* second = b.open(QStringLiteral("mnuRAM_64K_bit"));
    QVERIFY(first && second && first != second);
    // form() names the newest window of the class, not the first.
    QCOMPARE(b.frmMain->form(QStringLiteral("frmLargeRAM")), second);
    first->image().setByte(5, 0x12);
    // Each window owns its own image: a write in the first leaves the second's byte at FF.
    QCOMPARE(second->image().byte(5), uint8_t(0xFF));
    QCOMPARE(b.children(), 2);
}

QTEST_MAIN(TestMemoryLaunchers)
#include "test_memory_launchers.moc"
