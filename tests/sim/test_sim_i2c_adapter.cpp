// The simulated I2C adapter, byte for byte: command table, framing checks,
// reply packets, faults, pipes and the serial descriptor.

#include "sim/eeprom24.h"
#include "sim/register_chip.h"
#include "sim/sim_i2c_adapter.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;

namespace {

// Words are split on spaces with empty parts skipped, so "" yields no bytes, as the framing
// table's empty row needs; a word that is not hex ends the whole run through qFatal.
Bytes hex(const QString& text)
{
    Bytes out;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        out.push_back(uint8_t(word.toUInt(&ok, 16)));
        if (!ok)
            qFatal("bad hex in test: %s", qPrintable(word));
    }
    return out;
}

// Each byte becomes two upper-case hex digits joined by single spaces, the spelling of the tables'
// expected strings, so a failed comparison prints readable bytes; no bytes give "".
QString toHex(const Bytes& b)
{
    QStringList words;
    for (uint8_t v : b)
        words << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

// Reads everything queued, packet buffer by packet buffer.
Bytes drainReplies(SimI2cAdapter& a, uint8_t pipe = 0x82)
{
    Bytes all;
    // Each bulkIn gets at most 512 bytes and only t.count of them are kept.
    std::vector<uint8_t> buf(512);
    for (;;) {
        const Transfer t = a.bulkIn(pipe, buf);
        // The first outcome other than Ok ends the drain: Timeout once the queue is empty, or
        // Stall on a pipe the adapter lacks.
        if (t.outcome != Outcome::Ok)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + ptrdiff_t(t.count));
    }
    return all;
}

struct Bench {
    // The clock is declared before the adapter, whose initialiser takes it.
    VirtualClock clock;
    SimI2cAdapter adapter{clock};
    std::shared_ptr<RegisterChip> chip;

    Bench()
    {
        RegisterChip::Config c;
        c.address = 0x20; // 8-bit 0x40
        c.count = 8;
        // Registers 0..7 reset to 10..17, so each value in the tables names its register.
        c.resetValues = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
        chip = std::make_shared<RegisterChip>(c);
        adapter.attach(chip);
        // All GPIO pins read high; the "gpio read" row depends on it.
        adapter.setGpioPins(0xFF);
    }
    // Sends "a | b | c" one after the other; returns every reply byte.
    Bytes run(const QString& packets)
    {
        // Packets are split on '|' and sent one by one on pipe 0x02; replies are drained only
        // after the last send, so the result is every reply in order, and a refused send aborts
        // the run.
        for (const QString& p : packets.split(QLatin1Char('|')))
            if (adapter.bulkOut(0x02, hex(p)).outcome != Outcome::Ok)
                qFatal("send refused");
        return drainReplies(adapter);
    }
};

} // namespace

class TestSimI2cAdapter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commandTable_data();
    void commandTable();
    void framingErrors_data();
    void framingErrors();
    void replyPackets();
    void faults_data();
    void faults();
    void pipesByProductId_data();
    void pipesByProductId();
    void serialDescriptor();
    void busTime_data();
    void busTime();
    void slaveBufferFromExternalMaster();
    void transcript();
};

void TestSimI2cAdapter::commandTable_data()
{
    // Each packet is a count byte, a command code, then parameters; a write carries a 16-bit
    // big-endian length, the 8-bit address and that many bytes, the first being the chip's
    // register pointer.
    QTest::addColumn<QString>("packets");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("regs"); // chip registers afterwards, "" = unchecked

    // Chip at 0x40 holds 10..17; nothing answers 0x7E/0x7F.
    QTest::newRow("write") << "01 00 00 02 40 03 55" << "00" << "10 11 12 55 14 15 16 17";
    // Pointer 07 with two data bytes: AA lands in register 7 and BB wraps to register 0.
    QTest::newRow("write wraps in chip") << "01 00 00 03 40 07 AA BB" << "00" << "BB 11 12 13 14 15 16 AA";
    QTest::newRow("write no stop") << "01 01 00 02 40 01 99" << "00" << "10 99 12 13 14 15 16 17";
    // No chip answers 7E, so the status is 01 instead of 00.
    QTest::newRow("write absent") << "01 00 00 02 7E 00 01" << "01" << "";
    // An empty packets cell marks the case commandTable builds itself: a 2-byte write reply length
    // set on the adapter, then a write to 0x40, answered 00 00.
    QTest::newRow("write, 2-byte reply option") << "" << "00 00" << "";
    // The chip pointer is 0 after reset, so a 3-byte read from 0x41 gives registers 0..2.
    QTest::newRow("read from pointer") << "01 20 00 03 41" << "00 10 11 12" << "";
    QTest::newRow("read no stop") << "01 21 00 01 41" << "00 10" << "";
    QTest::newRow("read absent: status alone") << "01 20 00 03 7F" << "01" << "";
    // Write length 00 01, read length 00 02, write address 40, read address 41, then pointer 06;
    // registers 6 and 7 follow the 00 status.
    QTest::newRow("write-read") << "01 40 00 01 00 02 40 41 06" << "00 16 17" << "";
    QTest::newRow("write-read wraps") << "01 40 00 01 00 03 40 41 07" << "00 17 10 11" << "";
    QTest::newRow("write-read absent") << "01 40 00 01 00 02 7E 7F 00" << "01" << "";
    QTest::newRow("ignore ack on") << "01 43 01" << "00" << "";
    // The 43 command answers 00 itself; with acknowledges ignored an absent write answers 0B
    // instead of 01, and the next row's absent read still returns its two requested bytes as FF.
    QTest::newRow("ignore ack: write absent") << "01 43 01 | 01 00 00 01 7E 00" << "00 0B" << "";
    QTest::newRow("ignore ack: read absent") << "01 43 01 | 01 20 00 02 7F" << "00 0B FF FF" << "";
    QTest::newRow("ignore ack off again") << "01 43 01 | 01 43 00 | 01 20 00 02 7F" << "00 00 01" << "";
    QTest::newRow("slave enable") << "01 55 40" << "00" << "";
    QTest::newRow("master enable") << "01 56" << "00" << "";
    QTest::newRow("slave idle") << "01 57" << "00" << "";
    QTest::newRow("slave resume") << "01 58" << "00" << "";
    QTest::newRow("slave size") << "01 5A 01 2C" << "00" << "";
    QTest::newRow("slave fill, read") << "01 5B 7E | 01 59 00 03" << "00 7E 7E 7E" << "";
    // Length 01 02 is 258 bytes; the reply is 5B's 00 followed by 258 fill bytes.
    QTest::newRow("slave read beyond buffer") << "01 5B 11 | 01 59 01 02" << ("00 " + QString("11 ").repeated(258)).trimmed() << "";
    QTest::newRow("read input") << "01 83" << "01" << "";
    QTest::newRow("trigger: no reply") << "01 86 | 01 87" << "" << "";
    QTest::newRow("power: no reply") << "01 B1 | 01 B0 | 01 B5 | 01 B4" << "" << "";
    // The first four status bytes are the two 16-bit counts D0 sets (00 4B, 01 68 two rows down);
    // 01 2C is 300 for each at start.
    QTest::newRow("status at start") << "01 F7" << "01 2C 01 2C 00" << "";
    QTest::newRow("status after power on") << "01 B1 | 01 B5 | 01 F7" << "01 2C 01 2C 03" << "";
    // B1 and B5 each set one bit of the last status byte (03 with both); B0 after B1 clears B1's
    // bit, leaving 02.
    QTest::newRow("status after 5 V only") << "01 B5 | 01 B1 | 01 B0 | 01 F7" << "01 2C 01 2C 02" << "";
    QTest::newRow("bit rate, status") << "01 D0 00 4B 01 68 | 01 F7" << "00 00 4B 01 68 00" << "";
    QTest::newRow("gpio config") << "01 C0 0F" << "00 0F" << "";
    QTest::newRow("gpio write") << "01 C2 A5" << "00 A5" << "";
    // Config 0F, output A0, pins FF read F0: bits set in the config take the output (A0 & 0F =
    // 00), the others take the pins (FF & F0 = F0).
    QTest::newRow("gpio read mixes out and pins") << "01 C0 0F | 01 C2 A0 | 01 C1" << "00 0F 00 A0 F0" << "";
    // The firmware reply carries no leading status byte.
    QTest::newRow("firmware") << "01 F0" << "23 00" << "";
}

void TestSimI2cAdapter::commandTable()
{
    QFETCH(QString, packets);
    QFETCH(QString, reply);
    QFETCH(QString, regs);
    Bench b;
    // The reply length has to be set on the adapter before sending, which a table cell cannot
    // express, so the empty cell stands for it.
    if (packets.isEmpty()) {
        b.adapter.setWriteReplyLength(2);
        packets = QStringLiteral("01 00 00 02 40 00 00");
    }
    QCOMPARE(toHex(b.run(packets)), reply);
    // Every row must also leave the protocol error log empty.
    QCOMPARE(b.adapter.protocolErrors(), std::vector<std::string>{});
    if (!regs.isEmpty()) {
        Bytes now;
        // The registers are read straight from the model, so checking them adds no bus traffic.
        for (size_t i = 0; i < 8; ++i)
            now.push_back(b.chip->reg(i));
        QCOMPARE(toHex(now), regs);
    }
}

void TestSimI2cAdapter::framingErrors_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QString>("reply");

    const QString data60 = QString("00 ").repeated(60).trimmed();
    // 5 + 60 = 65 bytes span two packets.
    QTest::newRow("65 bytes, count 2") << "02 00 00 3C 40 " + data60 << 0 << "00";
    QTest::newRow("65 bytes, count 1") << "01 00 00 3C 40 " + data60 << 1 << "00";
    QTest::newRow("64 bytes, count 1") << "01 00 00 3B 40 " + QString("00 ").repeated(59).trimmed() << 0 << "00";
    // A count of 0 is logged but the status command still replies.
    QTest::newRow("count 0") << "00 F7" << 1 << "01 2C 01 2C 00";
    QTest::newRow("count 2 for 2 bytes") << "02 F0" << 1 << "23 00";
    // A length beyond the bytes present is logged and gives no reply at all.
    QTest::newRow("length past end") << "01 00 00 05 40 00" << 1 << "";
    QTest::newRow("write-read length past end") << "01 40 00 02 00 01 40 41 00" << 1 << "";
    QTest::newRow("bytes after length ignored") << "01 00 00 01 40 00 EE EE" << 0 << "00";
    // An address with bit 0 the wrong way round is logged but still used: the read in the next row
    // returns register 0's 10.
    QTest::newRow("write address bit 0 set") << "01 00 00 01 41 00" << 1 << "00";
    QTest::newRow("read address bit 0 clear") << "01 20 00 01 40" << 1 << "00 10";
    QTest::newRow("write-read read address clear") << "01 40 00 01 00 01 40 40 00" << 1 << "00 10";
    QTest::newRow("slave address bit 0 set") << "01 55 41" << 1 << "00";
    QTest::newRow("unknown command") << "01 99" << 1 << "";
    QTest::newRow("missing parameter") << "01 C0" << 1 << "";
    QTest::newRow("no command code") << "01" << 1 << "";
    QTest::newRow("empty") << "" << 1 << "";
}

void TestSimI2cAdapter::framingErrors()
{
    QFETCH(QString, packet);
    QFETCH(int, errors);
    QFETCH(QString, reply);
    Bench b;
    // The send's outcome is not checked, since an empty packet is one of the rows.
    b.adapter.bulkOut(0x02, hex(packet));
    QCOMPARE(toHex(drainReplies(b.adapter)), reply);
    QCOMPARE(int(b.adapter.protocolErrors().size()), errors);
}

void TestSimI2cAdapter::replyPackets()
{
    VirtualClock clock;
    SimI2cAdapter a(clock);
    // Every address holds its own number, so each byte read names the address it came from.
    auto ee = std::make_shared<Eeprom24>(Eeprom24::Config{"24C02", 256, 8, 1, 0x50, 5000, 0xA5}, clock);
    for (size_t i = 0; i < 256; ++i)
        ee->setByte(i, uint8_t(i));
    a.attach(ee);
    // Pointer 00 then a read of length 0x0100 = 256 from A1: status plus 256 data make 257 reply
    // bytes.
    const Bytes read256 = hex("01 40 00 01 01 00 A0 A1 00");

    // 257 bytes through a 320-byte buffer: one transfer, nothing left over.
    a.bulkOut(0x02, read256);
    std::vector<uint8_t> buf(320, 0xEE);
    Transfer t = a.bulkIn(0x82, buf);
    QCOMPARE(t.count, size_t(257));
    QCOMPARE(buf[0], uint8_t(0));
    QCOMPARE(buf[1], uint8_t(0));
    QCOMPARE(buf[256], uint8_t(255));
    // buf[257] keeps its 0xEE, so the transfer stops exactly at byte 257.
    QCOMPARE(buf[257], uint8_t(0xEE));
    QCOMPARE(a.pendingReplyBytes(), size_t(0));
    QCOMPARE(a.bulkIn(0x82, buf).outcome, Outcome::Timeout);

    // Through 64-byte buffers the same reply comes as 64, 64, 64, 64, 1.
    a.bulkOut(0x02, read256);
    std::vector<size_t> sizes;
    std::vector<uint8_t> small(64);
    // 257 = 4 × 64 + 1, hence the sizes below.
    while ((t = a.bulkIn(0x82, small)).outcome == Outcome::Ok)
        sizes.push_back(t.count);
    QCOMPARE(sizes, (std::vector<size_t>{64, 64, 64, 64, 1}));

    // A read smaller than the packet loses the packet's rest: the next
    // command's reply is its own.
    a.bulkOut(0x02, hex("01 F0"));
    std::vector<uint8_t> one(1);
    // The 1-byte read takes 23 and drops the 00 after it, so nothing is pending and the 83 reply
    // arrives alone.
    QCOMPARE(a.bulkIn(0x82, one).count, size_t(1));
    QCOMPARE(one[0], uint8_t(0x23));
    QCOMPARE(a.pendingReplyBytes(), size_t(0));
    a.bulkOut(0x02, hex("01 83"));
    QCOMPARE(toHex(drainReplies(a)), QStringLiteral("01"));

    // Two replies are never merged into one read.
    a.bulkOut(0x02, hex("01 F0"));
    a.bulkOut(0x02, hex("01 83"));
    // The buffer could hold both replies, yet only the 2-byte F0 reply comes; the 83 reply's 01
    // follows by itself.
    t = a.bulkIn(0x82, buf);
    QCOMPARE(t.count, size_t(2));
    QCOMPARE(toHex(drainReplies(a)), QStringLiteral("01"));
    QCOMPARE(a.protocolErrors(), std::vector<std::string>{});
}

void TestSimI2cAdapter::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("sendOutcome");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("readOutcome");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("reg3"); // chip register 3 afterwards

    using F = SimI2cAdapter::Fault;
    const int ok = int(Outcome::Ok), tmo = int(Outcome::Timeout), io = int(Outcome::Io);
    // The command under test: write 55 66 to registers 3, 4.
    QTest::newRow("failed send") << int(F::FailSend) << 0 << io << 0 << tmo << "" << 0x13;
    QTest::newRow("short send") << int(F::ShortSend) << 3 << tmo << 3 << tmo << "" << 0x13;
    // The chip is written in both reply faults; EmptyReply then times out, ShortReply reads Ok
    // with no bytes.
    QTest::newRow("empty reply") << int(F::EmptyReply) << 0 << ok << 8 << tmo << "" << 0x55;
    QTest::newRow("short reply") << int(F::ShortReply) << 0 << ok << 8 << ok << "" << 0x55;
    QTest::newRow("address nack") << int(F::NackAddress) << 0 << ok << 8 << ok << "01" << 0x13;
    // NackData counts from the pointer: n = 1 refuses 55 yet register 3 holds 0x55, n = 0 refuses
    // the pointer and register 3 keeps 0x13; both answer 02.
    QTest::newRow("data nack on 2nd byte") << int(F::NackData) << 1 << ok << 8 << ok << "02" << 0x55;
    QTest::newRow("data nack on pointer") << int(F::NackData) << 0 << ok << 8 << ok << "02" << 0x13;
}

void TestSimI2cAdapter::faults()
{
    QFETCH(int, fault);
    QFETCH(int, n);
    QFETCH(int, sendOutcome);
    QFETCH(int, sent);
    QFETCH(int, readOutcome);
    QFETCH(QString, reply);
    QFETCH(int, reg3);
    Bench b;
    // The fault is armed before the one command it applies to.
    b.adapter.injectFault(SimI2cAdapter::Fault(fault), size_t(n));
    const Transfer s = b.adapter.bulkOut(0x02, hex("01 00 00 03 40 03 55 66"));
    QCOMPARE(int(s.outcome), sendOutcome);
    QCOMPARE(int(s.count), sent);
    std::vector<uint8_t> buf(64);
    const Transfer r = b.adapter.bulkIn(0x82, buf);
    QCOMPARE(int(r.outcome), readOutcome);
    // The reply is cut at r.count, so a short or empty reply compares as "".
    QCOMPARE(toHex(Bytes(buf.begin(), buf.begin() + ptrdiff_t(r.count))), reply);
    QCOMPARE(int(b.chip->reg(3)), reg3);
    // One-shot: the next command goes through untouched.
    QCOMPARE(toHex(b.run("01 F7")), QStringLiteral("01 2C 01 2C 00"));
}

void TestSimI2cAdapter::pipesByProductId_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("clockHz");
    QTest::newRow("1000") << 0x1000 << 0x02 << 0x82 << 60000000;
    QTest::newRow("2001") << 0x2001 << 0x02 << 0x82 << 60000000;
    // 0 in out and in means neither pipe of either kind takes a transfer.
    QTest::newRow("2002") << 0x2002 << 0 << 0 << 60000000;
    QTest::newRow("2003") << 0x2003 << 0x03 << 0x83 << 60000000;
    QTest::newRow("2009") << 0x2009 << 0x03 << 0x83 << 60000000;
    QTest::newRow("200A") << 0x200A << 0 << 0 << 60000000;
    QTest::newRow("200C") << 0x200C << 0x03 << 0x83 << 72000000;
    QTest::newRow("F297") << 0xF297 << 0x02 << 0x82 << 60000000;
    QTest::newRow("F299") << 0xF299 << 0x02 << 0x82 << 60000000;
    QTest::newRow("F29A") << 0xF29A << 0 << 0 << 60000000;
    QTest::newRow("0FFF") << 0x0FFF << 0 << 0 << 60000000;
}

void TestSimI2cAdapter::pipesByProductId()
{
    QFETCH(int, pid);
    QFETCH(int, out);
    QFETCH(int, in);
    QFETCH(int, clockHz);
    VirtualClock clock;
    SimI2cAdapter a(clock, uint16_t(pid));
    // The bus frequency divides this clock: 60 MHz / (300 + 300) = 100 kHz, 72 MHz / 600 = 120
    // kHz.
    QCOMPARE(int(adapterClockHz(uint16_t(pid))), clockHz);
    const Bytes status = hex("01 F7");
    std::vector<uint8_t> buf(64);
    for (uint8_t pipe : {uint8_t(0x02), uint8_t(0x03)}) {
        const Transfer t = a.bulkOut(pipe, status);
        // Only the product's own out pipe may accept the packet; with out 0 both stall, and in is
        // 0 too, so no reply is then expected.
        QCOMPARE(t.outcome, pipe == out ? Outcome::Ok : Outcome::Stall);
    }
    for (uint8_t pipe : {uint8_t(0x82), uint8_t(0x83)}) {
        const Transfer t = a.bulkIn(pipe, buf);
        QCOMPARE(t.outcome, pipe == in ? Outcome::Ok : Outcome::Stall);
        if (pipe == in)
            QCOMPARE(t.count, size_t(5));
    }
    // 300 + 300 counts divide the peripheral clock.
    QCOMPARE(int(a.busFrequencyHz()), clockHz / 600);
}

void TestSimI2cAdapter::serialDescriptor()
{
    VirtualClock clock;
    SimI2cAdapter a(clock, 0x1000, "B7Q2");
    std::vector<uint8_t> buf(10, 0xEE);
    // The reply has the USB string descriptor form: length 0A = 2 + 4 characters × 2, type 03,
    // then each character of "B7Q2" as a UTF-16LE pair ('B' = 42 00).
    Transfer t = a.controlIn(kSerialDescriptorSetup, buf);
    QCOMPARE(t.outcome, Outcome::Ok);
    QCOMPARE(toHex(Bytes(buf.begin(), buf.begin() + ptrdiff_t(t.count))),
             QStringLiteral("0A 03 42 00 37 00 51 00 32 00"));

    // Anything but the exact request stalls and leaves the buffer alone.
    for (const char* setup : {"80 06 41 03 09 04 0A 00", "80 06 40 03 00 00 0A 00", "80 06 40 03 09 04 FF 00",
                              "C0 06 40 03 09 04 0A 00", "80 00 40 03 09 04 0A 00"}) {
        // Each setup alters one field of a GET_DESCRIPTOR request: string index, language, length,
        // request type or request code.
        const Bytes s = hex(QString::fromLatin1(setup));
        std::vector<uint8_t> other(10, 0xEE);
        t = a.controlIn(std::span<const uint8_t, 8>(s.data(), 8), other);
        QCOMPARE(t.outcome, Outcome::Stall);
        // A stalled request must leave the caller's buffer as it was.
        QCOMPARE(other, std::vector<uint8_t>(10, 0xEE));
    }
}

void TestSimI2cAdapter::busTime_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("packets");
    QTest::addColumn<int>("us");
    // 9 SCL periods per byte; 600 cycles per period.
    QTest::newRow("write byte, 60 MHz") << 0x1000 << "01 00 00 02 40 00 00" << 270;   // 3 bytes x 90 µs
    QTest::newRow("write byte, 72 MHz") << 0x200C << "01 00 00 02 40 00 00" << 225;   // 3 bytes x 75 µs
    // Address, pointer, read address and one data byte: 4 × 90 = 360 µs.
    QTest::newRow("read byte, 60 MHz") << 0x1000 << "01 40 00 01 00 01 40 41 00" << 360; // 4 bytes
    // D0 00 4B 00 4B gives 75 + 75 = 150 cycles, 2.5 µs per period, 22.5 µs per byte; 3 bytes make
    // 67.5, expected as the whole 67.
    QTest::newRow("400 kHz") << 0x1000 << "01 D0 00 4B 00 4B | 01 00 00 02 40 00 00" << 67; // 3 x 22.5 µs
    // With no chip only the address byte is clocked.
    QTest::newRow("absent: address only") << 0x1000 << "01 00 00 02 7E 00 00" << 90;
    // Status and power commands put nothing on the bus.
    QTest::newRow("no bus, no time") << 0x1000 << "01 F7 | 01 B1" << 0;
}

void TestSimI2cAdapter::busTime()
{
    QFETCH(int, pid);
    QFETCH(QString, packets);
    QFETCH(int, us);
    // A fresh clock starts at 0, so nowUs is the bus time of these packets alone.
    VirtualClock clock;
    SimI2cAdapter a(clock, uint16_t(pid));
    RegisterChip::Config c;
    c.address = 0x20;
    a.attach(std::make_shared<RegisterChip>(c));
    // Packets go to the product's own out pipe; no reply is read because only time is checked.
    const uint8_t out = adapterPipes(uint16_t(pid)).out;
    for (const QString& p : packets.split(QLatin1Char('|')))
        a.bulkOut(out, hex(p));
    QCOMPARE(int(clock.nowUs()), us);
}

void TestSimI2cAdapter::slaveBufferFromExternalMaster()
{
    Bench b;
    const Bytes incoming = hex("DE AD BE EF 01");
    // 7-bit 0x30 is 8-bit 0x60, the slave address the next line sets.
    QVERIFY(!b.adapter.externalMasterWrite(0x30, incoming)); // slave mode off
    // 55 60 enables slave mode at 0x60, 5A 00 04 sizes the buffer to 4 bytes and 5B 00 fills it
    // with 00.
    b.run("01 55 60 | 01 5A 00 04 | 01 5B 00");
    QVERIFY(!b.adapter.externalMasterWrite(0x31, incoming)); // other address
    b.run("01 57");
    QVERIFY(!b.adapter.externalMasterWrite(0x30, incoming)); // idle
    b.run("01 58");
    // Only after 58 resumes does the write land; five bytes into four put 01 over DE at index 0,
    // and the 6-byte read ends in 00 00, matching the 00 fill.
    QVERIFY(b.adapter.externalMasterWrite(0x30, incoming));
    // Size 4: the fifth byte wrapped onto the first.
    QCOMPARE(toHex(b.run("01 59 00 06")), QStringLiteral("01 AD BE EF 00 00"));
    // slaveAddress reports the 8-bit form as sent.
    QCOMPARE(int(b.adapter.slaveAddress()), 0x60);
    QCOMPARE(int(b.adapter.slaveSize()), 4);
    // 56 switches to master, which turns slave mode off.
    b.run("01 56");
    QVERIFY(!b.adapter.slaveEnabled());
}

void TestSimI2cAdapter::transcript()
{
    Bench b;
    b.adapter.bulkOut(0x02, hex("01 F0"));
    std::vector<uint8_t> buf(64);
    b.adapter.bulkIn(0x82, buf);
    // The second read finds the queue empty and is logged as a Timeout.
    b.adapter.bulkIn(0x82, buf);
    // Bench's adapter has no pipe 0x03, so this send stalls and is still logged.
    b.adapter.bulkOut(0x03, hex("01 F0"));
    const auto log = b.adapter.transcript();
    using D = SimI2cAdapter::Direction;
    QCOMPARE(log.size(), size_t(4));
    QCOMPARE(log[0].direction, D::Out);
    QCOMPARE(toHex(log[0].bytes), QStringLiteral("01 F0"));
    QCOMPARE(log[1].direction, D::In);
    QCOMPARE(int(log[1].pipe), 0x82);
    QCOMPARE(toHex(log[1].bytes), QStringLiteral("23 00"));
    QCOMPARE(log[2].outcome, Outcome::Timeout);
    QCOMPARE(log[3].outcome, Outcome::Stall);
    // sentPackets holds both sends, the stalled one included.
    QCOMPARE(b.adapter.sentPackets().size(), size_t(2));
    b.adapter.clearTranscript();
    QVERIFY(b.adapter.transcript().empty());
}

QTEST_GUILESS_MAIN(TestSimI2cAdapter)
#include "test_sim_i2c_adapter.moc"
