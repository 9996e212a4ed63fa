// The memory-image files of the SPI EEPROM windows: the dialogs, the bytes
// each format writes, every format saved and loaded again per window,
// records of other sizes and of the I²C program, and files that are short
// or reach past the part.
#include "spi_bench.h"

#include "spi/memory/frm_eeprom.h"
#include "spi/memory/frm_small_ee.h"
#include "widgets/html_status_bar.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;

std::vector<uint8_t> pattern(int size)
{
    std::vector<uint8_t> p(static_cast<size_t>(size));
    for (int a = 0; a < size; ++a)
        p[size_t(a)] = uint8_t(0x11 + a * 7 + (a >> 8) * 3);
    return p;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
        qFatal("cannot write %s", qPrintable(path));
}

struct FileBench : SpiBench {
    QTemporaryDir dir;

    spi::SpiMemoryWindow* open(const char* item)
    {
        return qobject_cast<spi::SpiMemoryWindow*>(frmMain->launch(QString::fromLatin1(item)));
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Save As with a name and the filter entry chosen in the dialog (1 = bin ... 4 = csv).
    bool save(spi::SpiMemoryWindow* w, const QString& name, int filter)
    {
        services.saveNames.enqueue(name);
        services.saveFilters.enqueue(filter);
        return w->mnuSaveAsClick();
    }
    void load(spi::SpiMemoryWindow* w, const QString& name, int filter)
    {
        services.openNames.enqueue(name);
        services.openFilters.enqueue(filter);
        w->mnuOpenClick();
    }
};

const QString kFilter = QStringLiteral(
    "bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|mem files (*.mem)|*.mem|csv files (*.csv)|*.csv");
} // namespace

class TestSpiMemoryFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    // Each window saves each format and loads it back into a fresh window
    // unchanged; a name typed without an extension takes the chosen
    // filter's format and extension.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("suffix");
        for (const char* item : {"mnu1K", "mnu4K", "mnu16K"}) {
            int filter = 0;
            for (const char* suffix : {"bin", "hex", "mem", "csv"})
                QTest::addRow("%s %s", item, suffix) << QString::fromLatin1(item) << ++filter << QString::fromLatin1(suffix);
        }
    }
    void roundTrip()
    {
        QFETCH(QString, item);
        QFETCH(int, filter);
        QFETCH(QString, suffix);
        FileBench b;
        auto* w = b.open(item.toLatin1().constData());
        const int size = w->deviceSize();
        w->image().setImage(pattern(size));
        w->cmbPageSize->setCurrentText(QStringLiteral("64"));
        w->spnCycleTime->setValue(7);
        QVERIFY(b.save(w, b.path("image"), filter));
        const QString written = b.path("image.") + suffix;
        QVERIFY(QFile::exists(written));
        QCOMPARE(w->windowTitle(), written);
        QCOMPARE(b.services.saveDialogs[0].title, QStringLiteral("Save EEPROM Data As"));
        QCOMPARE(b.services.saveDialogs[0].defaultSuffix, QStringLiteral("hex"));
        QCOMPARE(b.services.saveDialogs[0].filter, kFilter);
        if (suffix == QStringLiteral("bin"))
            QCOMPARE(fileBytes(written), QByteArray(reinterpret_cast<const char*>(pattern(size).data()), size));

        auto* fresh = b.open(item.toLatin1().constData());
        b.load(fresh, written, filter);
        QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open EEPROM File"));
        QCOMPARE(b.services.openDialogs.last().defaultSuffix, QStringLiteral("hex"));
        QCOMPARE(fresh->image().imageCopy(), pattern(size));
        QCOMPARE(fresh->windowTitle(), written);
        // Only the .mem record carries the page size and write time.
        const bool mem = suffix == QStringLiteral("mem");
        QCOMPARE(fresh->cmbPageSize->currentText() == QStringLiteral("64"), mem);
        QCOMPARE(fresh->spnCycleTime->value(), mem ? 7 : 10);
        QVERIFY(b.services.messages.isEmpty());
    }

    // The dialog opens on "bin files": a bare name left under it is written
    // as a binary image named .bin, although the dialog's default suffix is
    // "hex" and the filter was never touched.
    void bareNameUnderTheFilterAsOpened()
    {
        FileBench b;
        auto* w = b.open("mnu16K");
        w->image().setImage(pattern(2048));
        b.services.saveNames.enqueue(b.path("image"));
        QVERIFY(w->mnuSaveAsClick());
        QVERIFY(!QFile::exists(b.path("image.hex")));
        QCOMPARE(w->windowTitle(), b.path("image.bin"));
        QCOMPARE(fileBytes(b.path("image.bin")), QByteArray(reinterpret_cast<const char*>(pattern(2048).data()), 2048));
        QCOMPARE(b.services.saveDialogs[0].defaultSuffix, QStringLiteral("hex"));
    }

    // A file whose extension the filter does not offer is read as the entry
    // chosen says, as Save As wrote it, although the open dialog defaults to
    // "hex": b.txt under "bin files" is a raw image both ways.
    void foreignExtensionFollowsTheChosenFilter()
    {
        FileBench b;
        auto* w = b.open("mnu16K");
        w->image().setImage(pattern(2048));
        QVERIFY(b.save(w, b.path("b.txt"), 1));
        QCOMPARE(fileBytes(b.path("b.txt")).left(3), QByteArray("\x11\x18\x1F"));
        auto* fresh = b.open("mnu16K");
        b.bar().setPanelText(kMessage, QString());
        b.load(fresh, b.path("b.txt"), 1);
        QCOMPARE(b.bar().panelText(kMessage), QString());
        QCOMPARE(fresh->image().byte(0), uint8_t(0x11));
        QCOMPARE(fresh->image().byte(1), uint8_t(0x18));
        QCOMPARE(fresh->image().byte(0x7FF), uint8_t(0x1F));
        QCOMPARE(fresh->image().imageCopy(), pattern(2048));
        QCOMPARE(fresh->windowTitle(), b.path("b.txt"));
    }

    // The one-address-byte window's record: signature by size, page size,
    // write time and size little-endian, then the bytes.
    void smallRecordBytes()
    {
        FileBench b;
        auto* w = b.open("mnu1K");
        w->image().setImage(pattern(128));
        QVERIFY(b.save(w, b.path("small.mem"), 1));
        const QByteArray file = fileBytes(b.path("small.mem"));
        QCOMPARE(file.size(), 152);
        QCOMPARE(file.left(18), QByteArray("DrumvaleSmallEE128"));
        QCOMPARE(file.mid(18, 6), QByteArray::fromHex("00100a008000"));
        QCOMPARE(file.mid(24, 3), QByteArray::fromHex("11181f"));
        auto* big = b.open("mnu4K");
        QVERIFY(b.save(big, b.path("big.mem"), 3));
        QCOMPARE(fileBytes(b.path("big.mem")).left(24),
                 QByteArray("DrumvaleSmallEE512") + QByteArray::fromHex("00100a000002"));
    }

    // The two-address-byte window's record: 64 KB stored as 0.
    void largeRecordBytes()
    {
        FileBench b;
        auto* w = b.open("mnu64Kx8");
        w->image().setImage(pattern(65536));
        QVERIFY(b.save(w, b.path("big.mem"), 3));
        const QByteArray file = fileBytes(b.path("big.mem"));
        QCOMPARE(file.size(), 65562);
        QCOMPARE(file.mid(20, 6), QByteArray::fromHex("0a0000000800"));
        QCOMPARE(file.mid(26, 2), QByteArray::fromHex("1118"));
        auto* small = b.open("mnu8K");
        QVERIFY(b.save(small, b.path("small.mem"), 3));
        QCOMPARE(fileBytes(b.path("small.mem")).mid(20, 6), QByteArray::fromHex("0a0000041000"));
    }

    // Records of other parts in a 32 KB window.
    void crossLoading()
    {
        FileBench b;
        auto* w64 = b.open("mnu64Kx8");
        w64->image().setImage(pattern(65536));
        QVERIFY(b.save(w64, b.path("spi64.mem"), 3));
        // The same record as the I²C program writes it: 64 KB stored as FFFF.
        QByteArray i2c = fileBytes(b.path("spi64.mem"));
        i2c[22] = char(0xFF);
        i2c[23] = char(0xFF);
        writeBytes(b.path("i2c64.mem"), i2c);
        const auto first = pattern(65536);
        const std::vector<uint8_t> half(first.begin(), first.begin() + 32768);

        auto* w = b.open("mnu32Kx8");
        b.services.clear();
        b.load(w, b.path("spi64.mem"), 3);
        QVERIFY(b.services.messages.isEmpty());
        QCOMPARE(w->image().imageCopy(), half);

        auto* other = b.open("mnu32Kx8");
        b.services.clear();
        b.load(other, b.path("i2c64.mem"), 3);
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("Data file too large")});
        QCOMPARE(other->image().imageCopy(), half);

        // A record of 512 bytes in a 128-byte window fills the window and no more.
        auto* s512 = b.open("mnu4K");
        s512->image().setImage(pattern(512));
        QVERIFY(b.save(s512, b.path("s512.mem"), 3));
        auto* s128 = b.open("mnu1K");
        b.load(s128, b.path("s512.mem"), 3);
        QCOMPARE(s128->image().imageCopy(), pattern(128));
        QCOMPARE(s128->deviceSize(), 128);
    }

    // Intel HEX: a row of zeros at 0x100 is one record with checksum EF,
    // rows of FF are left out.
    void hexBytes()
    {
        FileBench b;
        auto* w = b.open("mnu8K");
        w->image().modify([](std::span<uint8_t> bytes) { std::fill_n(bytes.begin() + 0x100, 16, uint8_t(0)); });
        QVERIFY(b.save(w, b.path("zeros.hex"), 2));
        QCOMPARE(fileBytes(b.path("zeros.hex")),
                 QByteArray(":10010000") + QByteArray(32, '0') + "EF\r\n:00000001FF\r\n");
    }

    // Files that cannot be taken leave the grid as it was.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("panel");    // the message panel's fragment afterwards
        QTest::addColumn<QString>("message");  // the message box, if any
        const QByteArray row = QByteArray("10000000") + QByteArray(32, '0') + "F0\r\n";
        QTest::newRow("HEX line without colon, two-byte window")
            << "mnu8K" << row << 2
            << "<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> Invalid Hex File</FONT>" << "";
        QTest::newRow("HEX record past the end, two-byte window")
            << "mnu8K" << QByteArray(":1003F800") + QByteArray(32, '0') + "F5\r\n:00000001FF\r\n" << 2
            << "<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> Invalid Hex File Address</FONT>"
            << "";
        // A record whose checksum is wrong names its line; an empty file
        // is no image. The one-byte window shows its refusals too.
        const QByteArray badSum = QByteArray(":10000000") + QByteArray(32, '0') + "F0\r\n:10001000" +
                                  QByteArray(32, '0') + "E1\r\n:00000001FF\r\n";
        QTest::newRow("HEX checksum wrong, two-byte window")
            << "mnu8K" << badSum << 2
            << "<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> Invalid Hex File (line 2)</FONT>"
            << "";
        QTest::newRow("empty HEX file, two-byte window")
            << "mnu8K" << QByteArray() << 2
            << "<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> Invalid Hex File</FONT>" << "";
        QTest::newRow("HEX checksum wrong, one-byte window")
            << "mnu4K" << badSum << 2 << "<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File (line 2)</FONT>"
            << "";
        QTest::newRow("empty HEX file, one-byte window")
            << "mnu4K" << QByteArray() << 2 << "<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File</FONT>" << "";
        QTest::newRow("HEX line without colon, one-byte window")
            << "mnu4K" << row << 2 << "<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File</FONT>" << "";
        QTest::newRow("HEX record past the end, one-byte window")
            << "mnu4K" << QByteArray(":1001F800") + QByteArray(32, '0') + "F7\r\n" << 2
            << "<P align=\"center\"><FONT color=\"clRed\">Invalid Hex File Address</FONT>" << "";
        // A record that says 512 bytes and holds 100.
        QByteArray shortSmall = QByteArray("DrumvaleSmallEE512") + QByteArray::fromHex("00100a000002");
        shortSmall += QByteArray(100, char(0x42));
        QTest::newRow("short .mem, one-byte window") << "mnu4K" << shortSmall << 3 << "" << "Read beyond end of file";
        QTest::newRow("header only, one-byte window")
            << "mnu4K" << QByteArray("DrumvaleSmall") << 3 << "" << "Read beyond end of file";
        // A record shorter than the window's size plus its header.
        QByteArray shortLarge(26 + 1000, char(0x42));
        shortLarge[22] = char(0x00);
        shortLarge[23] = char(0x04);
        QTest::newRow("short .mem, two-byte window") << "mnu8K" << shortLarge << 3 << "" << "Read beyond end of file";
    }
    void refusedFiles()
    {
        QFETCH(QString, item);
        QFETCH(QByteArray, file);
        QFETCH(int, filter);
        QFETCH(QString, panel);
        QFETCH(QString, message);
        FileBench b;
        auto* w = b.open(item.toLatin1().constData());
        const int size = w->deviceSize();
        w->image().setImage(pattern(size));
        const QString caption = w->windowTitle();
        b.bar().setPanelText(kMessage, QString());
        const char* names[] = {"", "f.bin", "f.hex", "f.mem", "f.csv"};
        writeBytes(b.path(names[filter]), file);
        b.load(w, b.path(names[filter]), filter);
        QCOMPARE(w->image().imageCopy(), pattern(size));
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(b.bar().panelText(kMessage), panel);
        QCOMPARE(b.services.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    }
};

QTEST_MAIN(TestSpiMemoryFiles)
#include "test_spi_memory_files.moc"
