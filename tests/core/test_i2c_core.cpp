// Packets of the I²C command set, the status table and the frequency text.
#include "core/frequency.h"
#include "core/i2c_packets.h"
#include "core/status.h"

#include <QtTest>

using Bytes = std::vector<uint8_t>;
// Registers std::vector<uint8_t> so it can be used as a QTest column type and compared with
// QCOMPARE.
Q_DECLARE_METATYPE(Bytes)

namespace cmd = core::i2c;

class TestI2cCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packets_data()
    {
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<Bytes>("expected");
        // The first byte counts 64-byte USB packets. writeBytePacket clears bit 0 of the address
        // (0xA1 is sent as 0xA0), and bytes 2 and 3 give a big-endian length of 2: subaddress plus
        // data.
        QTest::newRow("write byte clears bit 0") << cmd::writeBytePacket(0xA1, 0x10, 0x55)
                                                 << Bytes{0x01, 0x00, 0x00, 0x02, 0xA0, 0x10, 0x55};
        // The write-read form carries a write length of 1, the read count as two bytes, then the
        // write address with bit 0 clear, the read address with bit 0 set, and the subaddress.
        // 0x40 and 0x41 give the same pair.
        QTest::newRow("read byte") << cmd::readArrayPacket(0x40, 3, 1)
                                   << Bytes{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, 0x40, 0x41, 0x03};
        // A count of 256 is encoded as the big-endian pair 0x01 0x00.
        QTest::newRow("read 256") << cmd::readArrayPacket(0x41, 0, 256)
                                  << Bytes{0x01, 0x40, 0x00, 0x01, 0x01, 0x00, 0x40, 0x41, 0x00};
        const uint8_t two[] = {0xAA, 0xBB};
        // numBytes counts the subaddress too, so 3 means two data bytes. With 1, only the
        // subaddress follows, and 0xA1 is kept as given.
        QTest::newRow("write array 3") << cmd::writeArrayPacket(0xA0, 0x05, 3, two)
                                       << Bytes{0x01, 0x00, 0x00, 0x03, 0xA0, 0x05, 0xAA, 0xBB};
        QTest::newRow("write array keeps address") << cmd::writeArrayPacket(0xA1, 0x05, 1, nullptr)
                                                   << Bytes{0x01, 0x00, 0x00, 0x01, 0xA1, 0x05};
        QTest::newRow("write array 0 sends nothing") << cmd::writeArrayPacket(0xA0, 0, 0, nullptr) << Bytes{};
        const std::vector<uint8_t> big(16316, 0);
        // The header is 5 bytes, so 16317 bytes make 16322 in all. That is more than 255*64 =
        // 16320, so the packet is empty.
        QTest::newRow("write array past 255 packets sends nothing")
            << cmd::writeArrayPacket(0xA0, 0, 16317, big.data()) << Bytes{};
        // The byte 0x4B is followed by 0x012C, sent big-endian.
        QTest::newRow("bit rate") << cmd::setBitRate(0x4B, 0x12C) << Bytes{0x01, 0xD0, 0x00, 0x4B, 0x01, 0x2C};
        QTest::newRow("status") << cmd::simple(cmd::cmdGetStatus) << Bytes{0x01, 0xF7};
        QTest::newRow("ignore ack") << cmd::withByte(cmd::cmdIgnoreAck, 1) << Bytes{0x01, 0x43, 0x01};
        // withWord sends the word big-endian: 300 becomes 0x01 0x2C.
        QTest::newRow("slave size") << cmd::withWord(cmd::cmdSlaveSize, 300) << Bytes{0x01, 0x5A, 0x01, 0x2C};
        QTest::newRow("read no stop") << cmd::read(0x41, 2, true) << Bytes{0x01, 0x21, 0x00, 0x02, 0x41};
        QTest::newRow("write-read 2-byte word address")
            << cmd::writeRead(0xA0, {0x12, 0x34}, 16)
            << Bytes{0x01, 0x40, 0x00, 0x02, 0x00, 0x10, 0xA0, 0xA1, 0x12, 0x34};
    }
    void packets()
    {
        QFETCH(Bytes, packet);
        QFETCH(Bytes, expected);
        QCOMPARE(packet, expected);
    }

    // The packet count spans whole 64-byte USB packets; the length field
    // counts subaddress plus data.
    void writeArraySizes_data()
    {
        // total is numBytes plus the 5 header bytes, and count is total divided by 64, rounded up.
        // 496 gives 501, which needs 8 packets; 16315 gives 16320, which fills exactly 255.
        QTest::addColumn<int>("numBytes");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("count");
        QTest::newRow("59") << 59 << 64 << 1;
        QTest::newRow("60") << 60 << 65 << 2;
        QTest::newRow("496") << 496 << 501 << 8;
        QTest::newRow("largest") << 16315 << 16320 << 255;
    }
    void writeArraySizes()
    {
        QFETCH(int, numBytes);
        QFETCH(int, total);
        QFETCH(int, count);
        // One byte fewer than numBytes, because the subaddress is part of the length. The last
        // byte being 0x5A shows the data was placed at the end.
        std::vector<uint8_t> data(size_t(numBytes - 1), 0x5A);
        const auto p = cmd::writeArrayPacket(0xA0, 0x00, uint16_t(numBytes), data.data());
        QCOMPARE(int(p.size()), total);
        QCOMPARE(int(p[0]), count);
        // The length field is read big-endian from bytes 2 and 3.
        QCOMPARE((p[2] << 8) | p[3], numBytes);
        QCOMPARE(int(p.back()), 0x5A);
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("html");
        // Builds the exact HTML expected for each code: centred paragraph, FONT colour name and
        // text, with no closing paragraph tag.
        const auto f = [](const char* t, const char* c) {
            return QStringLiteral("<P align=\"center\"><FONT color=\"%1\">%2</FONT>")
                .arg(QLatin1String(c), QString::fromUtf8(t));
        };
        // Every code of the table, text (blanks included) and colour as stated.
        QTest::newRow("0") << 0 << f("Transmission successful", "clGreen");
        QTest::newRow("1") << 1 << f("Address not acknowledged", "clRed");
        QTest::newRow("2") << 2 << f("Data not acknowledged", "clRed");
        QTest::newRow("3") << 3 << f("Read acknowledge corrupted", "clRed");
        QTest::newRow("4") << 4 << f("SCL/SDA stuck low", "clRed");
        QTest::newRow("7") << 7 << f("Arbitration Lost", "clRed");
        QTest::newRow("8") << 8 << f("I\u00B2C Time-Out", "clRed");
        QTest::newRow("9") << 9 << f("I\u00B2C Time-Out with no START", "clRed");
        QTest::newRow("11") << 11 << f("Message sent with no Ack", "clRed");
        QTest::newRow("64") << 64 << f("Write and Verify Successful", "clWhite");
        QTest::newRow("65") << 65 << f("Verification Successful", "clGreen");
        QTest::newRow("72") << 72 << f("Invalid Text File", "clRed");
        QTest::newRow("80") << 80 << f(" Data sent to GPIO ", "clGreen");
        QTest::newRow("81") << 81 << f(" GPIO Configured ", "clGreen");
        QTest::newRow("82") << 82 << f(" Data received from GPIO ", "clGreen");
        QTest::newRow("96") << 96 << f(" Slave Mode ", "clGreen");
        QTest::newRow("97") << 97 << f(" Master Mode ", "clGreen");
        QTest::newRow("98") << 98 << f(" Slave Mode - Idle ", "clGreen");
        QTest::newRow("99") << 99 << f(" Slave Size Set Successfully ", "clGreen");
        QTest::newRow("100") << 100 << f(" Slave Buffer Initialized ", "clGreen");
        QTest::newRow("101") << 101 << f(" Slave Read Complete ", "clGreen");
        QTest::newRow("114") << 114 << f("Device Driver not running", "clRed");
        QTest::newRow("117") << 117 << f("System Registry Error", "clRed");
        QTest::newRow("128") << 128 << f("Unsupported Function", "clRed");
        QTest::newRow("153") << 153 << f("Verification Error", "clRed");
        QTest::newRow("170") << 170 << f("No Hardware Connected", "clRed");
        QTest::newRow("255") << 255 << f("Hardware Not Detected", "clRed");
        // Codes missing from the table get "Unspecified error" in red. These probes sit next to
        // listed codes and at the ends of the range.
        for (int c : {5, 6, 10, 12, 63, 66, 102, 154, 169, 171, 200, 254})
            QTest::newRow(qPrintable(QString::number(c))) << c << f("Unspecified error", "clRed");
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, html);
        QCOMPARE(core::i2cStatusHtml(uint8_t(code)), html);
    }

    void replyStatus_data()
    {
        QTest::addColumn<Bytes>("reply");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("status");
        // A reply that starts with status 0 but has fewer than 1 + data bytes is reported as 255.
        // A non-zero status byte alone is passed through, as the failure row shows with 1.
        QTest::newRow("nothing arrived") << Bytes{0, 0} << 0 << 1 << 255;
        QTest::newRow("status alone on success") << Bytes{0, 0} << 1 << 1 << 255;
        QTest::newRow("full") << Bytes{0, 7} << 2 << 1 << 0;
        QTest::newRow("failure alone") << Bytes{1, 0} << 1 << 1 << 1;
        // A write expects no data bytes, so the status byte alone is a complete reply.
        QTest::newRow("write status") << Bytes{0} << 1 << 0 << 0;
    }
    void replyStatus()
    {
        QFETCH(Bytes, reply);
        QFETCH(int, received);
        QFETCH(int, data);
        QFETCH(int, status);
        QCOMPARE(int(core::replyStatus(reply.data(), received, data)), status);
    }

    void frequencyText_data()
    {
        QTest::addColumn<qint64>("hz");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("text");
        const QString p = QStringLiteral(".");
        // Below 1000 Hz the text is in Hz. From 1000 Hz up to 10000 Hz it is kHz with one decimal
        // rounded half up, so 1050 gives 1.1 and 9999 gives 10.0. Up to 1 MHz it is whole kHz, so
        // 999999 gives 1000.
        QTest::newRow("999") << qint64(999) << p << "999 Hz";
        QTest::newRow("1000") << qint64(1000) << p << "1.0 kHz";
        QTest::newRow("1050 half up") << qint64(1050) << p << "1.1 kHz";
        QTest::newRow("1149") << qint64(1149) << p << "1.1 kHz";
        QTest::newRow("9999") << qint64(9999) << p << "10.0 kHz";
        QTest::newRow("10000") << qint64(10000) << p << "10 kHz";
        QTest::newRow("100000") << qint64(100000) << p << "100 kHz";
        QTest::newRow("999999 no group separator") << qint64(999999) << p << "1000 kHz";
        // From 1 MHz the text is MHz with one decimal. Anything above 25000000 Hz gives an empty
        // string.
        QTest::newRow("1000000") << qint64(1000000) << p << "1.0 MHz";
        QTest::newRow("25000000") << qint64(25000000) << p << "25.0 MHz";
        QTest::newRow("25000001") << qint64(25000001) << p << "";
        // The decimal point is taken from the caller's argument rather than read from the locale.
        QTest::newRow("comma locale") << qint64(1500) << QStringLiteral(",") << "1,5 kHz";
        // 60000000 / 300 is 200000 Hz, which is shown in whole kHz.
        QTest::newRow("200 kHz from 150/150") << qint64(60000000 / 300) << p << "200 kHz";
    }
    void frequencyText()
    {
        QFETCH(qint64, hz);
        QFETCH(QString, point);
        QFETCH(QString, text);
        QCOMPARE(core::frequencyText(hz, point.at(0)), text);
    }
};

// Runs with a QCoreApplication and no GUI, because only packets and strings are built here.
QTEST_GUILESS_MAIN(TestI2cCore)
#include "test_i2c_core.moc"
