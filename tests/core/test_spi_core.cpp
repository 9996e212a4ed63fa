// Packets of the SPI command set, the SPI program's status table and the
// clock and mode texts of its status bar.
#include "core/spi_clock.h"
#include "core/spi_packets.h"
#include "core/status.h"

#include <QtTest>

using Bytes = std::vector<uint8_t>;
// Registers the byte vector with Qt's meta-type system, so QTest data columns and QFETCH can carry
// it.
Q_DECLARE_METATYPE(Bytes)

namespace spi = core::spi;

namespace {

// Turns space-separated hex words into bytes, so expected packets can be written as they read. For
// example, "01 A4 C7 3C" gives {0x01, 0xA4, 0xC7, 0x3C}, and runs of spaces are skipped.
Bytes hex(const char* text)
{
    Bytes out;
    for (const QString& word : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.push_back(uint8_t(word.toUInt(nullptr, 16)));
    return out;
}

// Gives n bytes counting up from the start value, wrapping past 0xFF through the uint8_t cast.
// ramp(16, 0x30) gives 0x30 to 0x3F, which is why the two-byte page write below carries 30 31.
Bytes ramp(size_t n, uint8_t from)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(from + i);
    return b;
}

// Takes the left side by value, so a header literal is extended in its own copy and then followed
// by a page.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

class TestSpiCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a built packet with its expected bytes. Byte 0 counts 64-byte USB packets,
    // and byte 1 is the command with the SSN in its low nibble (0x70, 0x71 or 0x72 for SSN0 to
    // SSN2). Bytes 2 and 3 hold a big-endian length field, and the payload follows. A refused
    // packet comes back as an empty vector.
    void packets_data()
    {
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<Bytes>("expected");
        const Bytes two = hex("01 00");
        // A plain write announces exactly the bytes it carries: 2 gives 00 02.
        QTest::newRow("SPI_Write of 01 00 on SSN0") << spi::writePacket(0, 2, two.data()) << hex("01 60 00 02 01 00");
        // An array read announces its length plus two, so 16 gives 0x12.
        QTest::newRow("SPI_ReadArray 16 at 10 on SSN1")
            << spi::readArrayPacket(1, 0x03, 0x10, 16) << hex("01 71 00 12 03 10");
        const Bytes page = ramp(16, 0x30);
        // The page write follows the same rule: 16 data bytes announce 0x12, and the page follows
        // the opcode and address bytes.
        QTest::newRow("SPI_WriteArrayOC 16-byte page")
            << spi::writeArrayOCPacket(0, 0x06, 0x02, 0x20, 16, page.data()) << hex("01 90 00 12 06 02 20") + page;
        QTest::newRow("SPI_WriteArrayOC on SSN2")
            << spi::writeArrayOCPacket(2, 0x06, 0x02, 0x01, 2, page.data()) << hex("01 92 00 04 06 02 01 30 31");
        // A byte write has a fixed length field of 3 and carries the opcode, address and data byte
        // as given.
        QTest::newRow("SPI_WriteByteOC on SSN1")
            << spi::writeByteOCPacket(1, 0x06, 0x0A, 0x7F, 0xA5) << hex("01 91 00 03 06 0A 7F A5");
        // The read length 1024 sits after the length field as 04 00. The length field 3 counts the
        // opcode and the two address bytes that are written.
        QTest::newRow("SPI_ReadArrayDB on SSN2")
            << spi::readArrayDBPacket(2, 0x03, 0x12, 0x34, 2, 1024) << hex("01 82 00 03 04 00 03 12 34");
        QTest::newRow("SPI_ReadArrayTB address 012345")
            << spi::readArrayTBPacket(0, 0x03, 0x012345, 3, 256) << hex("01 80 00 04 01 00 03 01 23 45");
        // 0x7FFFF00 keeps only its low 24 bits, FF FF 00, and the read length 1 shows as 00 01.
        QTest::newRow("SPI_ReadArrayTB keeps 24 address bits")
            << spi::readArrayTBPacket(1, 0x03, 0x7FFFF00, 3, 1) << hex("01 81 00 04 00 01 03 FF FF 00");
        // 256 + 2 = 258 needs the high length byte, giving 01 02.
        QTest::newRow("SPI_ReadArray 256 announces 258")
            << spi::readArrayPacket(0, 0x03, 0x00, 256) << hex("01 70 01 02 03 00");
        // Built like SPI_ReadArray of two: the opcode followed by a filler FF.
        QTest::newRow("status register read") << spi::readStatusRegister(1, 0x05) << hex("01 71 00 02 05 FF");
        // The length field states the 5 bytes clocked, while only 9F is carried.
        QTest::newRow("transfer carries less than it clocks")
            << spi::transfer(2, 5, hex("9F")) << hex("01 72 00 05 9F");
        // Shares the ReadArrayTB frame: 3 bytes written, read length 00 04, then the written
        // bytes.
        QTest::newRow("write then read") << spi::writeThenRead(0, hex("03 00 10"), 4)
                                         << hex("01 80 00 03 00 04 03 00 10");
        // With one address byte only the low byte of 0x1F0 is sent. The length field is data plus
        // address bytes plus one: 2 + 1 + 1 = 4.
        QTest::newRow("page write, one address byte")
            << spi::pageWrite(0, 0x06, 0x0A, 0x1F0, 1, hex("AA BB")) << hex("01 90 00 04 06 0A F0 AA BB");
        QTest::newRow("page write, two address bytes")
            << spi::pageWrite(1, 0x06, 0x02, 0x1234, 2, hex("AA")) << hex("01 91 00 04 06 02 12 34 AA");
        // Three address bytes and two data bytes give 2 + 3 + 1 = 6.
        QTest::newRow("page write, three address bytes")
            << spi::pageWrite(0, 0x06, 0x02, 0x012300, 3, hex("AA BB")) << hex("01 90 00 06 06 02 01 23 00 AA BB");
        // Carries SCR then CPSDVSR as raw bytes after the command (199 = C7, 60 = 3C), with no
        // length field.
        QTest::newRow("set clock 5 kHz") << spi::setClock(199, 60) << hex("01 A4 C7 3C");
        QTest::newRow("set mode 2") << spi::setMode(0x47) << hex("01 A5 47");
        QTest::newRow("read configuration") << spi::simple(spi::cmdSpiReadConfig) << hex("01 A6");
        QTest::newRow("3.3 V off") << spi::simple(spi::cmdPower3V3Off) << hex("01 B0");
        QTest::newRow("3.3 V on") << spi::simple(spi::cmdPower3V3On) << hex("01 B1");
        QTest::newRow("5 V off") << spi::simple(spi::cmdPower5VOff) << hex("01 B4");
        QTest::newRow("5 V on") << spi::simple(spi::cmdPower5VOn) << hex("01 B5");
        // GPIO writes carry one value byte after 0xC2.
        QTest::newRow("trigger high") << spi::gpioWrite(spi::kTriggerHigh) << hex("01 C2 3F");
        QTest::newRow("trigger low") << spi::gpioWrite(spi::kTriggerLow) << hex("01 C2 2F");
        QTest::newRow("read input") << spi::simple(spi::cmdReadInput) << hex("01 83");
        QTest::newRow("firmware") << spi::simple(spi::cmdFirmwareRevision) << hex("01 F0");
        QTest::newRow("status") << spi::simple(spi::cmdGetStatus) << hex("01 F7");
        // Refused: more carried than clocked, length fields that overflow,
        // packets beyond 255 USB packets, an address width the windows never use.
        QTest::newRow("transfer carrying too much") << spi::transfer(0, 1, hex("05 FF")) << Bytes{};
        // 65534 + 2 no longer fits the 16-bit length field.
        QTest::newRow("read array length overflow") << spi::readArrayPacket(0, 0x03, 0, 65534) << Bytes{};
        QTest::newRow("read DB write length overflow")
            << spi::readArrayDBPacket(0, 0x03, 0, 0, 0xFFFF, 1) << Bytes{};
        // 16317 data bytes plus the 4-byte header would need 16321 bytes, past 255 × 64 = 16320.
        QTest::newRow("write past 255 packets") << spi::write(0, Bytes(16317)) << Bytes{};
        QTest::newRow("page write with 4 address bytes") << spi::pageWrite(0, 6, 2, 0, 4, hex("AA")) << Bytes{};
    }
    void packets()
    {
        QFETCH(Bytes, packet);
        QFETCH(Bytes, expected);
        QCOMPARE(packet, expected);
    }

    // The count byte and the length field of long packets: flash pages of
    // the programming window (T = 9 + n) and EEPROM pages (P + 8).
    void packetFrames_data()
    {
        // The columns check the whole size, the USB packet count in byte 0 and the big-endian
        // length in bytes 2 and 3.
        QTest::addColumn<Bytes>("packet");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("lengthField");
        // 60 bytes plus the 4-byte header fill exactly 64. The next row's extra byte needs a
        // second USB packet.
        QTest::newRow("64 bytes, one USB packet") << spi::write(0, Bytes(60, 0x11)) << 64 << 1 << 60;
        QTest::newRow("65 bytes, two") << spi::write(0, Bytes(61, 0x11)) << 65 << 2 << 61;
        // 232 data bytes plus 9 make 241, which needs 4 USB packets since 3 × 64 = 192. With three
        // address bytes the length field is 232 + 4 = 236 = 0xEC.
        QTest::newRow("flash last page of 1000 at 256")
            << spi::pageWrite(0, 0x06, 0x02, 768, 3, Bytes(232, 0x22)) << 241 << 4 << 0xEC;
        QTest::newRow("flash 64-byte page") << spi::pageWrite(0, 0x06, 0x02, 0, 3, Bytes(64, 0x22)) << 73 << 2 << 0x44;
        // 1024 + 9 = 1033 spills one byte past 16 × 64 = 1024 into a 17th packet.
        QTest::newRow("flash 1024-byte page")
            << spi::pageWrite(0, 0x06, 0x02, 0, 3, Bytes(1024, 0x22)) << 1033 << 17 << 0x404;
        // With two address bytes the total is 256 + 8 = 264 in 5 packets, and the length field is
        // 256 + 3 = 0x103.
        QTest::newRow("EEPROM 256-byte page") << spi::pageWrite(0, 0x06, 0x02, 0, 2, Bytes(256, 0x22)) << 264 << 5
                                              << 0x103;
        // 16316 + 4 = 16320 is exactly 255 full USB packets, the largest write accepted.
        QTest::newRow("255 USB packets") << spi::write(0, Bytes(16316, 0x33)) << 16320 << 255 << 16316;
    }
    void packetFrames()
    {
        QFETCH(Bytes, packet);
        QFETCH(int, total);
        QFETCH(int, count);
        QFETCH(int, lengthField);
        QCOMPARE(int(packet.size()), total);
        QCOMPARE(int(packet[0]), count);
        // Rebuilds the length from its high byte at index 2 and its low byte at index 3.
        QCOMPARE((packet[2] << 8) | packet[3], lengthField);
    }

    // The reply to an array read is two bytes longer than the data read, matching the length field
    // of the request.
    void readArrayReplyLength()
    {
        QCOMPARE(spi::readArrayReplyLength(1), 3);
        QCOMPARE(spi::readArrayReplyLength(256), 258);
    }

    void statusTable_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colour");
        // Codes 0, 64, 65 and 74 are the only green entries in the rows; every other listed code
        // is red.
        QTest::newRow("0") << 0 << "Transmission successful" << "clGreen";
        QTest::newRow("1") << 1 << "Address not acknowledged" << "clRed";
        QTest::newRow("2") << 2 << "Data not acknowledged" << "clRed";
        QTest::newRow("3") << 3 << "Read acknowledge corrupted" << "clRed";
        QTest::newRow("4") << 4 << "SCL/SDA stuck low" << "clRed";
        QTest::newRow("7") << 7 << "Arbitration Lost" << "clRed";
        // The superscript two is built with fromUtf8, so the comparison with the table's UTF-8
        // text holds.
        QTest::newRow("8") << 8 << QString::fromUtf8("I\u00B2C Time-Out") << "clRed";
        QTest::newRow("64") << 64 << "Write and Verify Successful" << "clGreen";
        QTest::newRow("65") << 65 << "Verification Successful" << "clGreen";
        QTest::newRow("72") << 72 << "Invalid Text File" << "clRed";
        QTest::newRow("73") << 73 << "Verification not completed" << "clRed";
        QTest::newRow("74") << 74 << "SPI Transmission Complete" << "clGreen";
        QTest::newRow("114") << 114 << "Device Driver not running" << "clRed";
        QTest::newRow("117") << 117 << "System Registry Error" << "clRed";
        QTest::newRow("128") << 128 << "SCL stuck low" << "clRed";
        QTest::newRow("153") << 153 << "Verification Error" << "clRed";
        QTest::newRow("170") << 170 << "No Hardware Connected" << "clRed";
        QTest::newRow("255") << 255 << "Hardware Not Detected" << "clRed";
        // Not in the table: no text, the panel keeps what it shows.
        for (int code : {5, 6, 9, 11, 63, 66, 75, 80, 82, 96, 101, 127, 152, 254})
            QTest::newRow(qPrintable(QStringLiteral("%1 absent").arg(code))) << code << QString() << QString();
    }
    // A code absent from the table gives a null entry and a null HTML string. The null check tells
    // this apart from an empty text, so callers can leave the panel unchanged.
    void statusTable()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, colour);
        const core::StatusEntry* e = core::spiStatus(uint8_t(code));
        const QString html = core::spiStatusHtml(uint8_t(code));
        if (text.isNull()) {
            QVERIFY(!e);
            QVERIFY(html.isNull());
            return;
        }
        QVERIFY(e);
        QCOMPARE(QString::fromUtf8(e->text), text);
        QCOMPARE(QString::fromLatin1(e->colour), colour);
        // The HTML wraps the text in a centred paragraph and a FONT tag naming the colour; the
        // paragraph is not closed.
        QCOMPARE(html, QStringLiteral("<P align=\"center\"><FONT color=\"%1\">%2</FONT>").arg(colour, text));
    }

    void clockAndMode_data()
    {
        // Every row agrees with 60000 / (CPSDVSR × (SCR + 1)) kHz rounded down. For example, 6 and
        // 2 give 60000 / 14 = 4285.7, which becomes 4285, and 255 and 254 give less than 1, which
        // becomes 0.
        QTest::addColumn<int>("scr");
        QTest::addColumn<int>("cpsdvsr");
        QTest::addColumn<int>("kHz");
        QTest::addColumn<QString>("text");
        QTest::newRow("30 MHz") << 0 << 2 << 30000 << "30.0 MHz";
        QTest::newRow("15 MHz") << 1 << 2 << 15000 << "15.0 MHz";
        QTest::newRow("10 MHz") << 2 << 2 << 10000 << "10.0 MHz";
        QTest::newRow("7.5 MHz") << 3 << 2 << 7500 << "7.5 MHz";
        QTest::newRow("6 MHz") << 4 << 2 << 6000 << "6.0 MHz";
        // From 1000 kHz up the text is MHz with one decimal, so 4285 shows as 4.3.
        QTest::newRow("4285 kHz") << 6 << 2 << 4285 << "4.3 MHz";
        // 3.75 rounds up to 3.8, away from zero.
        QTest::newRow("3750 kHz, half away from zero") << 7 << 2 << 3750 << "3.8 MHz";
        QTest::newRow("1875 kHz") << 15 << 2 << 1875 << "1.9 MHz";
        QTest::newRow("1 MHz") << 29 << 2 << 1000 << "1.0 MHz";
        // Below 1000 kHz the text is whole kHz with no decimal.
        QTest::newRow("967 kHz") << 30 << 2 << 967 << "967 kHz";
        QTest::newRow("500 kHz") << 59 << 2 << 500 << "500 kHz";
        QTest::newRow("100 kHz") << 99 << 6 << 100 << "100 kHz";
        QTest::newRow("50 kHz") << 199 << 6 << 50 << "50 kHz";
        QTest::newRow("5 kHz") << 199 << 60 << 5 << "5 kHz";
        QTest::newRow("slowest") << 255 << 254 << 0 << "0 kHz";
    }
    void clockAndMode()
    {
        QFETCH(int, scr);
        QFETCH(int, cpsdvsr);
        QFETCH(int, kHz);
        QFETCH(QString, text);
        QCOMPARE(spi::frequencyKHz(uint8_t(scr), uint8_t(cpsdvsr)), kHz);
        QCOMPARE(spi::clockText(kHz, QLatin1Char('.')), text);
        // The comma text is the dot text with its separator swapped. kHz texts have no dot, so
        // they compare unchanged.
        QString comma = text;
        comma.replace(QLatin1Char('.'), QLatin1Char(','));
        QCOMPARE(spi::clockText(kHz, QLatin1Char(',')), comma);
    }

    void clockEdges()
    {
        // 9949 rounds down to 9.9 while 9950 rounds up to 10.0. 999 stays in kHz, and a zero
        // CPSDVSR yields 0 instead of dividing.
        QCOMPARE(spi::clockText(9949, QLatin1Char('.')), QStringLiteral("9.9 MHz"));
        QCOMPARE(spi::clockText(9950, QLatin1Char('.')), QStringLiteral("10.0 MHz"));
        QCOMPARE(spi::clockText(999, QLatin1Char('.')), QStringLiteral("999 kHz"));
        QCOMPARE(spi::frequencyKHz(29, 0), 0);
    }

    void modes()
    {
        // Only bits 7 and 6 of CR0 decide the mode: bit 7 adds 1 and bit 6 adds 2. So 0xBF gives 1
        // and 0x7F gives 2, whatever the low six bits hold.
        const std::pair<int, int> cases[] = {{0x07, 0}, {0x87, 1}, {0x47, 2}, {0xC7, 3},
                                             {0x00, 0}, {0xBF, 1}, {0x7F, 2}, {0xFF, 3}};
        for (auto [cr0, mode] : cases)
            QCOMPARE(spi::modeFromCr0(uint8_t(cr0)), mode);
        // The reverse sets the two mode bits over a low part of 0x07.
        QCOMPARE(int(spi::cr0ForMode(0)), 0x07);
        QCOMPARE(int(spi::cr0ForMode(1)), 0x87);
        QCOMPARE(int(spi::cr0ForMode(2)), 0x47);
        QCOMPARE(int(spi::cr0ForMode(3)), 0xC7);
        QCOMPARE(spi::modeText(2), QStringLiteral("MODE 2"));
    }

    // The configuration reply counts only whole and with a non-zero divisor.
    void configurationReply()
    {
        // The reply bytes are CR0, SCR and CPSDVSR, in that order.
        const Bytes reply = hex("87 00 02");
        auto c = spi::parseConfiguration(reply.data(), 3);
        QVERIFY(c);
        QCOMPARE(int(c->cr0), 0x87);
        QCOMPARE(int(c->scr), 0);
        QCOMPARE(int(c->cpsdvsr), 2);
        QVERIFY(!spi::parseConfiguration(reply.data(), 2));
        QVERIFY(!spi::parseConfiguration(reply.data(), 0));
        // A zero CPSDVSR is refused even when all three bytes are present, since the clock text
        // would divide by it.
        const Bytes zero = hex("07 1D 00");
        QVERIFY(!spi::parseConfiguration(zero.data(), 3));
    }
};

// Runs the slots without constructing an application object.
QTEST_APPLESS_MAIN(TestSpiCore)
#include "test_spi_core.moc"
