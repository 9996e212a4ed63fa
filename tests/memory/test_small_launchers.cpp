// Every item of the EEPROM and RAM / FRAM submenus: each click opens a new
// window of its class with the size, caption, grid, edit defaults, page
// size and address list of its row, and every preset finds its control.

#include "launcher_checks.h"
#include "small_bench.h"

#include <QLineEdit>

namespace {
QString editText(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    return e ? e->text() : QStringLiteral("<none>");
}
int editLength(QWidget* w, const char* name)
{
    auto* e = w->findChild<QLineEdit*>(QLatin1String(name));
    return e ? e->maxLength() : -1;
}
} // namespace

class TestSmallLaunchers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function and cleanup after it, so each data row runs
    // with PresetWarnings installed.
    void init() { PresetWarnings::install(); }
    void cleanup() { PresetWarnings::remove(); }
    void rows_data();
    void rows();
    void twoClicksTwoWindows();
};

void TestSmallLaunchers::rows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("fill");     // from ("" = kept), to
    QTest::addColumn<QStringList>("copy");     // start, end, target
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("copyEndLength");
    QTest::addColumn<QString>("page");         // "" = no page choice shown by the row
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("address");      // selected

    // The address list shrinks as size grows: four entries at 512 bytes, two at 1024 and one at
    // 2048. From 4 KB up, all eight come back.
    const QStringList all{"A0", "A2", "A4", "A6", "A8", "AA", "AC", "AE"};
    const QStringList four{"A0", "A4", "A8", "AC"};
    const QStringList two{"A0", "A8"};
    const QStringList one{"A0"};
    struct Row {
        const char* item;
        const char* cls;
        int size;
        const char* caption;
        QStringList fill;
        QStringList copy;
        int length;
        int endLength;
        const char* page;
        QStringList addresses;
        const char* address;
    };
    // The small RAM rows up to 256 bytes select A8, the PCA34C02 selects AE and the rest select
    // A0. Empty fill and copy lists mean the window has no such edits, and the 24S08's empty
    // address list means it has no address box.
    const QList<Row> rows{
        {"mnu16B", "TfrmSmallEE", 16, "16 Byte (128 bit) EEPROM", {"0", "F"}, {"0", "7", "8"}, 1, 1, "8", all, "A0"},
        {"mnuRAM_128_bit", "TfrmSmallRAM", 16, "16 Byte (128 bit) RAM / FRAM", {"0", "F"}, {"0", "7", "8"}, 1, 1, "",
         all, "A8"},
        {"mnu1K", "TfrmSmallEE", 128, "128 Byte (1024 bit) EEPROM", {"00", "7F"}, {"00", "3F", "40"}, 2, 2, "8", all,
         "A0"},
        {"mnuRAM_1K_bit", "TfrmSmallRAM", 128, "128 Byte (1024 bit) RAM / FRAM", {"00", "7F"}, {"00", "3F", "40"}, 2, 2,
         "", all, "A8"},
        {"mnu2K", "TfrmSmallEE", 256, "256 Byte (2048 bit) EEPROM", {"00", "FF"}, {"00", "7F", "80"}, 2, 2, "8", all,
         "A0"},
        {"mnuRAM_2K_bit", "TfrmSmallRAM", 256, "256 Byte (2048 bit) RAM / FRAM", {"00", "FF"}, {"00", "7F", "80"}, 2, 2,
         "", all, "A8"},
        {"mnuPCA34C02", "TfrmPCA34C02", 256, "PCA34C02,  DDR SPD EEPROM", {}, {}, 0, 0, "", all, "AE"},
        {"mnu4K", "TfrmSmallEE", 512, "512 Byte (4096 bit) EEPROM", {"000", "1FF"}, {"000", "0FF", "100"}, 3, 3, "8",
         four, "A0"},
        {"mnuRAM_4K_bit", "TfrmSmallRAM", 512, "512 Byte (4096 bit) RAM / FRAM", {"000", "1FF"}, {"000", "0FF", "100"},
         3, 3, "", four, "A0"},
        {"mnu8K", "TfrmSmallEE", 1024, "1024 Byte (8192 bit) EEPROM", {"000", "3FF"}, {"000", "1FF", "200"}, 3, 3, "8",
         two, "A0"},
        {"mnuPCA24S08", "Tfrm24S08", 1024, "1024 Byte (8192 bit) EEPROM with access protection", {"000", "3FF"},
         {"000", "1FF", "200"}, 3, 3, "", {}, ""},
        {"mnuRAM_8K_bit", "TfrmSmallRAM", 1024, "1024 Byte (8192 bit) RAM / FRAM", {"000", "3FF"},
         {"000", "1FF", "200"}, 3, 3, "", two, "A0"},
        {"mnu16K", "TfrmSmallEE", 2048, "2048 Byte (16384 bit) EEPROM", {"000", "7FF"}, {"000", "3FF", "400"}, 3, 3,
         "8", one, "A0"},
        {"mnuRAM_16K_bit", "TfrmSmallRAM", 2048, "2048 Byte (16384 bit) RAM / FRAM", {"000", "7FF"},
         {"000", "3FF", "400"}, 3, 3, "", one, "A0"},
        {"mnu4Kx8", "TfrmEEPROM", 4096, "4096 Byte (32768 bit) EEPROM", {"", "FFF"}, {"000", "7FF", "800"}, 3, 4, "16",
         all, "A0"},
        {"mnuRAM_32K_bit", "TfrmLargeRAM", 4096, "4096 Byte (32768 bit) RAM / FRAM", {"", "FFF"},
         {"000", "7FF", "800"}, 3, 4, "", all, "A0"},
        {"mnu8Kx8", "TfrmEEPROM", 8192, "8192 Byte (64K bit) EEPROM", {"", "1FFF"}, {"0000", "FFF", "1000"}, 4, 4,
         "16", all, "A0"},
        {"mnuRAM_64K_bit", "TfrmLargeRAM", 8192, "8192 Byte (64K bit) RAM / FRAM", {"", "1FFF"},
         {"0000", "FFF", "1000"}, 4, 4, "", all, "A0"},
        {"mnu16Kx8", "TfrmEEPROM", 16384, "16384 Byte (128K bit) EEPROM", {"", "3FFF"}, {"0000", "1FFF", "2000"}, 4, 4,
         "16", all, "A0"},
        {"mnuRAM_128K_bit", "TfrmLargeRAM", 16384, "16384 Byte (128K bit) RAM / FRAM", {"", "3FFF"},
         {"0000", "1FFF", "2000"}, 4, 4, "", all, "A0"},
        {"mnu32Kx8", "TfrmEEPROM", 32768, "32768 Byte (256K bit) EEPROM", {"", "7FFF"}, {"0000", "3FFF", "4000"}, 4, 4,
         "16", all, "A0"},
        {"mnuRAM_256K_bit", "TfrmLargeRAM", 32768, "32768 Byte (256K bit) RAM / FRAM", {"", "7FFF"},
         {"0000", "3FFF", "4000"}, 4, 4, "", all, "A0"},
        {"mnu64Kx8", "TfrmEEPROM", 65536, "65536 Byte (512K bit) EEPROM", {"", "FFFF"}, {"0000", "7FFF", "8000"}, 4, 4,
         "16", all, "A0"},
        {"mnuRAM_512K_bit", "TfrmLargeRAM", 65536, "65536 Byte (512K bit) RAM / FRAM", {"", "FFFF"},
         {"0000", "7FFF", "8000"}, 4, 4, "", all, "A0"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.item) << QString::fromLatin1(r.item) << QString::fromLatin1(r.cls) << r.size
                              << QString::fromUtf8(r.caption) << r.fill << r.copy << r.length << r.endLength
                              << QString::fromLatin1(r.page) << r.addresses << QString::fromLatin1(r.address);
}

void TestSmallLaunchers::rows()
{
    QFETCH(QString, item);
    QFETCH(QString, windowClass);
    QFETCH(int, size);
    QFETCH(QString, caption);
    QFETCH(QStringList, fill);
    QFETCH(QStringList, copy);
    QFETCH(int, length);
    QFETCH(int, copyEndLength);
    QFETCH(QString, page);
    QFETCH(QStringList, addresses);
    QFETCH(QString, address);

    SmallBench b;
    i2c::MemoryWindow* w = nullptr;
    launchFromMenu(b, item, windowClass, w);
    if (QTest::currentTestFailed())
        return;

    // Size, caption and grids.
    checkFreshWindow(w, size, caption);
    if (QTest::currentTestFailed())
        return;

    // Edit defaults and lengths.
    const bool small = windowClass == u"TfrmSmallEE" || windowClass == u"TfrmSmallRAM";
    const char* from = small ? "edtFrom" : "edtFillFrom";
    const char* to = small ? "edtTo" : "edtFillTo";
    // An empty fill list marks the PCA34C02 row.
    if (!fill.isEmpty()) {
        QCOMPARE(editText(w, to), fill[1]);
        // An empty from-value, as in the TfrmEEPROM and TfrmLargeRAM rows, skips the check of that
        // edit's text.
        if (!fill[0].isEmpty())
            QCOMPARE(editText(w, from), fill[0]);
        QCOMPARE(editText(w, "edtCopyStart"), copy[0]);
        QCOMPARE(editText(w, "edtCopyEnd"), copy[1]);
        QCOMPARE(editText(w, "edtTargetStart"), copy[2]);
        // For example, at 512 bytes all four of these edits and copy end have a maximum length of
        // 3.
        for (const char* name : {from, to, "edtCopyStart", "edtTargetStart"})
            QCOMPARE(editLength(w, name), length);
        QCOMPARE(editLength(w, "edtCopyEnd"), copyEndLength);
    } else {
        // The PCA34C02 has neither fill nor copy.
        QVERIFY(!w->findChild<QLineEdit*>(QStringLiteral("edtFrom")));
        QVERIFY(!w->findChild<QLineEdit*>(QStringLiteral("edtCopyStart")));
    }

    // Page size and address list.
    auto* pageBox = w->findChild<QComboBox*>(QStringLiteral("cmbPageSize"));
    // An empty page passes only when there is no page box or the class is TfrmEEPROM. A non-empty
    // page must match the box's current text.
    if (page.isEmpty())
        QVERIFY(!pageBox || windowClass == u"TfrmEEPROM");
    else
        QCOMPARE(pageBox->currentText(), page);
    auto* addressBox = w->findChild<QComboBox*>(QStringLiteral("cmbAddress"));
    if (addresses.isEmpty()) {
        QVERIFY(!addressBox);
    } else {
        // The items are compared in order, so A0, A4, A8, AC in any other order fails.
        QStringList items;
        for (int i = 0; i < addressBox->count(); ++i)
            items << addressBox->itemText(i);
        QCOMPARE(items, addresses);
        QCOMPARE(addressBox->currentText(), address);
    }
    // Close All is enabled once a window is open.
    QVERIFY(b.frmMain->mnuCloseAll->isEnabled());
}

void TestSmallLaunchers::twoClicksTwoWindows()
{
    SmallBench b;
    auto* first = b.openSmall(QStringLiteral("mnuRAM_8K_bit"));
    auto* second = b.openSmall(QStringLiteral("mnuRAM_8K_bit"));
    QVERIFY(first && second && first != second);
    // form() points at the newer of the two windows.
    QCOMPARE(b.frmMain->form(QStringLiteral("frmSmallRAM")), second);
    // 64 data rows, headers 0 ... 3F.
    QCOMPARE(first->image().size(), 1024);
    // 1024 / 16 = 64 rows, with the last at index 63 = 3F.
    QCOMPARE(first->image().headerData(63, Qt::Vertical).toString(), QStringLiteral("3F"));
    first->image().setByte(5, 0x12);
    QCOMPARE(second->image().byte(5), uint8_t(0xFF));
    // Closing the older window leaves the newer one and its form variable.
    first->mnuCloseClick();
    // The count is taken after the queued events have run, and only the newer window remains.
    QCoreApplication::processEvents();
    QCOMPARE(b.children(), 1);
}

QTEST_MAIN(TestSmallLaunchers)
#include "test_small_launchers.moc"
