// The simulated SPI adapter, byte for byte: the command table against the
// packet builders, framing checks, reply packets, faults, pipes, the serial
// descriptor, bus time, and an unplug in the middle through the kit.

#include "core/spi_packets.h"
#include "sim/sim_spi_adapter.h"
#include "sim/spi_memories.h"
#include "usbkit/sim_kit.h"

#include <QtTest>

using namespace sim;
using Bytes = std::vector<uint8_t>;
namespace spi = core::spi;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(Bytes)

namespace {

// Splits on runs of spaces and reads each word as a hex byte, so "01 00" gives {0x01, 0x00} and an
// empty string gives no bytes. A word that does not parse stops the whole run through qFatal.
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

// Inverse of hex(): two upper-case digits per byte, joined by single spaces, so {0x0A, 0x03} gives
// "0A 03". An empty vector gives "", which is how the tables write "no reply".
QString toHex(const Bytes& b)
{
    QStringList words;
    for (uint8_t v : b)
        words << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

// Logs what each selection carried on MOSI ("|" between selections) and
// answers A0, A1, ... within a selection.
struct RecordingSlave : SpiTarget {
    // One hex string per finished selection, added only at deselect.
    QStringList selections;
    Bytes current;
    // Clearing here keeps each selection's log and its A0-based answers separate.
    void select() override { current.clear(); }
    uint8_t exchange(uint8_t mosi) override
    {
        current.push_back(mosi);
        // The answer depends only on the position within the selection. The fourth byte gets A3,
        // which is why a 4-byte transfer on SSN2 expects "A0 A1 A2 A3".
        return uint8_t(0xA0 + current.size() - 1);
    }
    void deselect() override { selections << toHex(current); }
    // With no selection this is "". With two selections, as after a pre-opcode, it reads "06 | 02
    // 12 AA".
    QString log() const { return selections.join(QLatin1String(" | ")); }
};

// Reads everything queued, reply by reply.
Bytes drainReplies(SimSpiAdapter& a)
{
    Bytes all;
    std::vector<uint8_t> buf(1024);
    for (;;) {
        // Reads until the first outcome other than Ok. An empty queue answers Timeout, as
        // replyPackets shows.
        const Transfer t = a.bulkIn(0x82, buf);
        if (t.outcome != Outcome::Ok)
            break;
        // Only the first t.count bytes of the buffer belong to this reply.
        all.insert(all.end(), buf.begin(), buf.begin() + ptrdiff_t(t.count));
    }
    return all;
}

// A fresh bench per test row. The adapter runs on its own virtual clock, with the loopback on
// slave select 0, nothing on 1 and the recorder on 2.
struct Bench {
    VirtualClock clock;
    SimSpiAdapter adapter{clock};
    std::shared_ptr<LoopbackSlave> loopback = std::make_shared<LoopbackSlave>();
    std::shared_ptr<RecordingSlave> recorder = std::make_shared<RecordingSlave>();

    Bench()
    {
        adapter.attach(0, loopback);
        adapter.attach(2, recorder);  // SSN1 stays empty
    }
    // Sends every packet before reading anything, so the replies of all packets come back
    // concatenated. Setting clock, setting mode and reading the config gives "00" + "00" + "C7 C7
    // 3C".
    Bytes run(const std::vector<Bytes>& packets)
    {
        for (const Bytes& p : packets)
            if (adapter.bulkOut(0x02, p).outcome != Outcome::Ok)
                qFatal("send refused");
        return drainReplies(adapter);
    }
};

} // namespace

class TestSimSpiAdapter : public QObject {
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
    void adapterState();
    void busTime();
    void unplugInTheMiddle();
};

// Each row gives the packets sent, the concatenated reply in hex, and the recorder's log of what
// SSN2 saw.
void TestSimSpiAdapter::commandTable_data()
{
    QTest::addColumn<std::vector<Bytes>>("packets");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("ssn2");  // what the chip on SSN2 saw

    using V = std::vector<Bytes>;
    QTest::newRow("SPI write on SSN2") << V{spi::write(2, hex("01 00"))} << "00" << "01 00";
    QTest::newRow("full duplex, adapter fills FF")
        << V{spi::transfer(2, 4, hex("9F"))} << "A0 A1 A2 A3" << "9F FF FF FF";
    QTest::newRow("full duplex on the loopback")
        << V{spi::readArrayPacket(0, 0x03, 0x10, 2)} << "03 10 FF FF" << "";
    QTest::newRow("full duplex on an empty line") << V{spi::transfer(1, 2, hex("05 FF"))} << "FF FF" << "";
    // The bus carries the three write bytes plus two FF. The reply holds only the answers at
    // positions 4 and 5, A3 and A4.
    QTest::newRow("write then read: the read bytes only")
        << V{spi::writeThenRead(2, hex("03 00 10"), 2)} << "A3 A4" << "03 00 10 FF FF";
    QTest::newRow("read DB packet") << V{spi::readArrayDBPacket(2, 0x03, 0x12, 0x34, 2, 3)} << "A3 A4 A5"
                                    << "03 12 34 FF FF FF";
    // Opcode, three address bytes and one FF cross the bus. Only the answer to the fifth byte, A4,
    // comes back.
    QTest::newRow("read TB packet") << V{spi::readArrayTBPacket(2, 0x0B, 0x012345, 3, 1)} << "A4"
                                    << "0B 01 23 45 FF";
    QTest::newRow("pre-opcode: two selections")
        << V{spi::writeByteOCPacket(2, 0x06, 0x02, 0x12, 0xAA)} << "00 00" << "06 | 02 12 AA";
    QTest::newRow("page write with pre-opcode")
        << V{spi::pageWrite(2, 0x06, 0x02, 0x0100, 2, hex("11 22"))} << "00 00" << "06 | 02 01 00 11 22";
    // The three config bytes are CR0 0x07, SCR 29 (0x1D) and prescaler 2. Through 60 MHz / (2 ×
    // (29 + 1)) that is the 1 MHz the bus-time test assumes.
    QTest::newRow("read configuration at power-up") << V{spi::simple(spi::cmdSpiReadConfig)} << "07 1D 02" << "";
    // setClock(199, 60) sets the second and third config bytes to 0xC7 and 0x3C. setMode(0xC7)
    // sets the first to C7. Each setter answers 00.
    QTest::newRow("set clock, mode, read back")
        << V{spi::setClock(199, 60), spi::setMode(0xC7), spi::simple(spi::cmdSpiReadConfig)}
        << "00 00 C7 C7 3C" << "";
    // With only 5 V left on, the status byte reads 02. The next row shows it falls to 00 once 5 V
    // is off too.
    QTest::newRow("power and status")
        << V{spi::simple(spi::cmdPower3V3On), spi::simple(spi::cmdPower5VOn), spi::simple(spi::cmdPower3V3Off),
             spi::simple(spi::cmdGetStatus)}
        << "00 00 00 00 02" << "";
    QTest::newRow("5 V off") << V{spi::simple(spi::cmdPower5VOn), spi::simple(spi::cmdPower5VOff),
                                  spi::simple(spi::cmdGetStatus)}
                             << "00 00 00 00 00" << "";
    QTest::newRow("trigger output") << V{spi::gpioWrite(spi::kTriggerHigh)} << "00" << "";
    QTest::newRow("trigger input idles high") << V{spi::simple(spi::cmdReadInput)} << "01" << "";
    QTest::newRow("firmware") << V{spi::simple(spi::cmdFirmwareRevision)} << "23 00" << "";
}

// Beyond the reply and the SSN2 log, a clean command must leave no protocol error and no unread
// reply bytes.
void TestSimSpiAdapter::commandTable()
{
    QFETCH(std::vector<Bytes>, packets);
    QFETCH(QString, reply);
    QFETCH(QString, ssn2);
    Bench b;
    QCOMPARE(toHex(b.run(packets)), reply);
    QCOMPARE(b.recorder->log(), ssn2);
    QCOMPARE(b.adapter.protocolErrors(), std::vector<std::string>{});
    QCOMPARE(b.adapter.pendingReplyBytes(), size_t(0));
}

void TestSimSpiAdapter::serialDescriptor()
{
    VirtualClock clock;
    // The string descriptor is 10 bytes: length 0x0A, type 0x03, then "K7Q2" as four 16-bit
    // little-endian characters.
    SimSpiAdapter a(clock, 0x1000, "K7Q2");
    uint8_t buf[10] = {};
    const Transfer t = a.controlIn(kSerialDescriptorSetup, buf);
    QCOMPARE(t.count, size_t(10));
    QCOMPARE(toHex(Bytes(buf, buf + 10)), QStringLiteral("0A 03 4B 00 37 00 51 00 32 00"));
    std::array<uint8_t, 8> other = kSerialDescriptorSetup;
    // Changing byte 2 of the setup packet makes the request one the adapter refuses with a stall.
    other[2] = 0x41;
    QCOMPARE(a.controlIn(other, buf).outcome, Outcome::Stall);
}

// Mode, clock, trigger and input as the host and the bench left them.
void TestSimSpiAdapter::adapterState()
{
    Bench b;
    // setClock(3, 2) gives 60 MHz / (2 × (3 + 1)) = 7.5 MHz.
    b.run({spi::setClock(3, 2), spi::setMode(0x87), spi::gpioWrite(spi::kTriggerHigh)});
    QCOMPARE(b.adapter.spiClockHz(), 7'500'000u);
    // CR0 0x87 reads back as SPI mode 1.
    QCOMPARE(b.adapter.spiMode(), 1);
    QVERIFY(b.adapter.triggerHigh());
    b.run({spi::gpioWrite(spi::kTriggerLow)});
    QVERIFY(!b.adapter.triggerHigh());
    QCOMPARE(int(b.adapter.triggerOutput()), 0x2F);
    // The input pin is set from the bench side, not by a host command; the read then answers 00
    // instead of the idle 01.
    b.adapter.setInputPin(false);
    QCOMPARE(toHex(b.run({spi::simple(spi::cmdReadInput)})), QStringLiteral("00"));
    // Long runs can leave the transcript off.
    b.adapter.clearTranscript();
    b.adapter.setTranscriptEnabled(false);
    b.run({spi::simple(spi::cmdFirmwareRevision)});
    QVERIFY(b.adapter.transcript().empty());
    b.adapter.setTranscriptEnabled(true);
    // With a prescaler of 0 the config still reads back as set. The clock reports 0 Hz, as the
    // next check shows.
    b.adapter.setConfiguration(0x07, 29, 0);
    QCOMPARE(toHex(b.run({spi::simple(spi::cmdSpiReadConfig)})), QStringLiteral("07 1D 00"));
    QCOMPARE(b.adapter.spiClockHz(), 0u);
}

// An empty error column means no protocol error is expected. An empty reply column means the
// packet was dropped without an answer.
void TestSimSpiAdapter::framingErrors_data()
{
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("ssn2");

    // The first byte counts the 64-byte packets in the transfer, and a 2-byte transfer needs 1.
    // The mismatch is logged but the config read still runs and answers.
    QTest::newRow("count byte wrong, still executed") << "02 A6" << "07 1D 02"
                                                     << "packet count 2, expected 1 for 2 bytes" << "";
    QTest::newRow("no command code") << "01" << "" << "packet without command code" << "";
    QTest::newRow("write length past the transfer")
        << "01 62 00 05 01 02" << "" << "command 0x62: length 5 exceeds the 6-byte transfer" << "";
    QTest::newRow("write then read, write length past the transfer")
        << "01 82 00 05 00 01 03" << "" << "command 0x82: write length 5 exceeds the 7-byte transfer" << "";
    QTest::newRow("pre-opcode write length past the transfer")
        << "01 92 00 03 06 02 00" << "" << "command 0x92: length 3 exceeds the 7-byte transfer" << "";
    QTest::newRow("transfer without its length") << "01 72 00" << "" << "command 0x72: 3 bytes, needs 4" << "";
    // The transfer command for slave select 2 is 0x72, and 0x73 is not in the table at all.
    QTest::newRow("slave select 3 does not exist") << "01 73 00 01 05" << "" << "unknown command 0x73" << "";
    // A bad prescaler still gets the 00 reply, so only the error list shows the refusal.
    QTest::newRow("odd prescaler") << "01 A4 00 03" << "00" << "command 0xA4: prescaler 3 is not an even number from 2"
                                   << "";
    QTest::newRow("prescaler 0") << "01 A4 00 00" << "00" << "command 0xA4: prescaler 0 is not an even number from 2"
                                 << "";
    QTest::newRow("CR0 not an 8-bit frame")
        << "01 A5 80" << "00" << "command 0xA5: CR0 0x80 is not an 8-bit SPI frame (low bits 000111)" << "";
    QTest::newRow("unknown command") << "01 D0 00 4B 00 4B" << "" << "unknown command 0xD0" << "";
    // The length byte says 1, so only 06 reaches SSN2. The trailing 07 causes no error.
    QTest::newRow("extra bytes are ignored") << "01 62 00 01 06 07" << "00" << "" << "06";
}

void TestSimSpiAdapter::framingErrors()
{
    QFETCH(QString, packet);
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(QString, ssn2);
    Bench b;
    QCOMPARE(toHex(b.run({hex(packet)})), reply);
    const auto errors = b.adapter.protocolErrors();
    // Any expected error must be the only one logged.
    if (error.isEmpty())
        QCOMPARE(errors, std::vector<std::string>{});
    else
        QCOMPARE(errors, std::vector<std::string>{error.toStdString()});
    QCOMPARE(b.recorder->log(), ssn2);
}

// Replies come in 64-byte packets; one IN transfer never runs on into the
// next reply.
void TestSimSpiAdapter::replyPackets()
{
    Bench b;
    // A 200-byte transfer on the loopback queues a 200-byte reply ahead of the 2-byte firmware
    // reply.
    b.adapter.bulkOut(0x02, spi::transfer(0, 200, {}));
    b.adapter.bulkOut(0x02, spi::simple(spi::cmdFirmwareRevision));
    std::vector<uint8_t> small(64);
    QCOMPARE(b.adapter.bulkIn(0x82, small).count, size_t(64));
    std::vector<uint8_t> big(1024);
    // After the first 64 bytes, a large buffer gets the remaining 136 but stops at the reply
    // boundary, not taking the firmware bytes.
    QCOMPARE(b.adapter.bulkIn(0x82, big).count, size_t(136));
    QCOMPARE(b.adapter.bulkIn(0x82, big).count, size_t(2));
    QCOMPARE(toHex(Bytes(big.begin(), big.begin() + 2)), QStringLiteral("23 00"));
    QCOMPARE(b.adapter.bulkIn(0x82, big).outcome, Outcome::Timeout);
    // A buffer that ends inside a packet loses that packet's rest.
    b.adapter.bulkOut(0x02, spi::transfer(0, 100, {}));
    // 70 bytes take one whole packet and 6 bytes of the second. The other 30 are dropped, so
    // nothing stays pending.
    std::vector<uint8_t> odd(70);
    QCOMPARE(b.adapter.bulkIn(0x82, odd).count, size_t(70));
    QCOMPARE(b.adapter.pendingReplyBytes(), size_t(0));
}

// Each row sends the same 7-byte packet with one fault armed. n is the byte count the fault uses.
void TestSimSpiAdapter::faults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("sendOutcome");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("ssn2");
    using F = SimSpiAdapter::Fault;
    // The packet: a 4-byte transfer on SSN2.
    QTest::newRow("failed send") << int(F::FailSend) << 0 << int(Outcome::Io) << 0 << "" << "";
    // Only 5 of the 7 bytes arrive, so the command never reaches SSN2.
    QTest::newRow("short send") << int(F::ShortSend) << 5 << int(Outcome::Timeout) << 5 << "" << "";
    QTest::newRow("empty reply") << int(F::EmptyReply) << 0 << int(Outcome::Ok) << 7 << "" << "05 00 00 FF";
    // The command runs in full on the bus, but only the first 2 of its 4 reply bytes are queued.
    QTest::newRow("short reply") << int(F::ShortReply) << 2 << int(Outcome::Ok) << 7 << "A0 A1" << "05 00 00 FF";
}

void TestSimSpiAdapter::faults()
{
    QFETCH(int, fault);
    QFETCH(int, n);
    QFETCH(int, sendOutcome);
    QFETCH(int, sent);
    QFETCH(QString, reply);
    QFETCH(QString, ssn2);
    Bench b;
    // The fault is armed before the send, and the firmware query afterwards shows it is used up by
    // one transfer.
    b.adapter.injectFault(SimSpiAdapter::Fault(fault), size_t(n));
    const Transfer t = b.adapter.bulkOut(0x02, spi::transfer(2, 4, hex("05 00 00")));
    QCOMPARE(int(t.outcome), sendOutcome);
    QCOMPARE(int(t.count), sent);
    QCOMPARE(toHex(drainReplies(b.adapter)), reply);
    QCOMPARE(b.recorder->log(), ssn2);
    // One-shot: the next command goes through whole.
    QCOMPARE(toHex(b.run({spi::simple(spi::cmdFirmwareRevision)})), QStringLiteral("23 00"));
    // The transcript shows what arrived.
    const auto transcript = b.adapter.transcript();
    // The first transcript entry is the faulted send, with its outcome and the bytes that actually
    // arrived.
    QCOMPARE(int(transcript.front().outcome), sendOutcome);
    QCOMPARE(int(transcript.front().bytes.size()), sent);
}

// out and in of 0 mean the product has no SPI pipes.
void TestSimSpiAdapter::pipesByProductId_data()
{
    QTest::addColumn<int>("pid");
    QTest::addColumn<int>("out");
    QTest::addColumn<int>("in");
    QTest::newRow("1000") << 0x1000 << 0x02 << 0x82;
    QTest::newRow("2001") << 0x2001 << 0x02 << 0x82;
    QTest::newRow("2002 none") << 0x2002 << 0 << 0;
    QTest::newRow("2003") << 0x2003 << 0x03 << 0x83;
    QTest::newRow("2005") << 0x2005 << 0x03 << 0x83;
    QTest::newRow("2006 none (I2C only)") << 0x2006 << 0 << 0;
    QTest::newRow("200C") << 0x200C << 0x03 << 0x83;
    QTest::newRow("F297") << 0xF297 << 0x02 << 0x82;
    QTest::newRow("F299") << 0xF299 << 0x02 << 0x82;
    QTest::newRow("F29A none") << 0xF29A << 0 << 0;
}

void TestSimSpiAdapter::pipesByProductId()
{
    QFETCH(int, pid);
    QFETCH(int, out);
    QFETCH(int, in);
    VirtualClock clock;
    SimSpiAdapter a(clock, uint16_t(pid));
    QCOMPARE(int(a.pipes().out), out);
    QCOMPARE(int(a.pipes().in), in);
    const Bytes query = spi::simple(spi::cmdFirmwareRevision);
    // Only the product's own OUT endpoint accepts a packet. A product without pipes stalls on
    // both.
    QCOMPARE(a.bulkOut(0x02, query).outcome, out == 0x02 ? Outcome::Ok : Outcome::Stall);
    QCOMPARE(a.bulkOut(0x03, query).outcome, out == 0x03 ? Outcome::Ok : Outcome::Stall);
}

// Every byte on the bus takes 8 periods of 60 MHz / (CPSDVSR x (SCR + 1)).
void TestSimSpiAdapter::busTime()
{
    Bench b;
    // 1 MHz at power-up: 1000 bytes take 8 ms.
    b.adapter.bulkOut(0x02, spi::transfer(0, 1000, {}));
    // At 1 MHz a byte's 8 bits take 8 µs, so 1000 bytes move the clock 8000 µs.
    QCOMPARE(b.clock.nowUs(), uint64_t(8000));
    // 7.5 MHz: 15 bytes take 16 µs, in two transfers of 7 and 8 bytes.
    b.run({spi::setClock(3, 2)});
    const uint64_t before = b.clock.nowUs();
    b.adapter.bulkOut(0x02, spi::transfer(0, 7, {}));
    b.adapter.bulkOut(0x02, spi::transfer(0, 8, {}));
    // One byte takes 8 / 7.5 µs. 7 and 8 bytes apart still add to 16 µs, so no fraction is lost
    // between transfers.
    QCOMPARE(b.clock.nowUs() - before, uint64_t(16));

    // With USB timing on: 500 µs per transfer and 50 µs per 64-byte
    // packet; a 70-byte packet is two, its 1-byte reply one.
    b.adapter.clearReplies();
    b.adapter.setUsbTiming(500, 50);
    const uint64_t start = b.clock.nowUs();
    b.adapter.bulkOut(0x02, spi::write(0, Bytes(66, 0x00)));
    // The 66-byte write packet is 70 bytes long, so two USB packets. The bus time is 66 × 8 / 7.5
    // = 70.4, counted as 70 µs.
    QCOMPARE(b.clock.nowUs() - start, uint64_t(500 + 2 * 50 + 70));  // + 66 bytes at 7.5 MHz
    std::vector<uint8_t> reply(64);
    QCOMPARE(b.adapter.bulkIn(0x82, reply).count, size_t(1));
    // The IN transfer adds its own 500 µs and one 50 µs packet.
    QCOMPARE(b.clock.nowUs() - start, uint64_t(500 + 2 * 50 + 70 + 500 + 50));
}

// Unplugged after the page packet went out: the page is written, its reply
// never arrives, and the kit reports the device gone.
void TestSimSpiAdapter::unplugInTheMiddle()
{
    // Accepts every device and ignores detach and errors, so the test reads the result only from
    // the kit's status codes.
    struct Quiet : usbkit::Listener {
        bool onAttach(usbkit::DeviceId, const usbkit::DeviceInfo&) override { return true; }
        void onDetach(usbkit::DeviceId) override {}
        void onError(const std::string&) override {}
    } listener;
    VirtualClock clock;
    auto adapter = std::make_shared<SimSpiAdapter>(clock);
    auto flash = makeSpiMemory("M25P16", clock);
    adapter->attach(0, flash);
    usbkit::SimKit kit;
    kit.start({{0x18E4, 0x1000}}, listener);
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = 0x1000;
    const usbkit::DeviceId id = kit.plug(adapter, info);
    // Lets the kit finish the plug before transfers start.
    kit.drain();

    // The unplug happens after one transfer, so the page write still goes out and the following
    // read finds no device.
    kit.unplugAfterTransfers(id, 1);
    const Bytes page = spi::pageWrite(0, 0x06, 0x02, 0x000100, 3, hex("12 34"));
    QCOMPARE(kit.bulkWrite(id, 0x02, page, 4000ms).status, usbkit::Status::Ok);
    uint8_t reply[2] = {};
    QCOMPARE(kit.bulkRead(id, 0x82, reply, 4000ms).status, usbkit::Status::NoDevice);
    // The write opcode carried its address and data in the same packet, so both data bytes land at
    // 0x100 and 0x101.
    QCOMPARE(int(flash->byte(0x100)), 0x12);
    QCOMPARE(int(flash->byte(0x101)), 0x34);
    kit.stop();
}

// Builds main without a QApplication, since these tests need no event loop.
QTEST_APPLESS_MAIN(TestSimSpiAdapter)
#include "test_sim_spi_adapter.moc"
