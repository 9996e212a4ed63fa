// The SPI bus calls against the simulated adapter: the exact packets, what
// is read back, the results, and the failure values with no adapter or a
// short reply.
#include "spi_bench.h"

#include "bus/spi/spi_bus.h"
#include "widgets/html_status_bar.h"

#include <QtTest>

#include <functional>

namespace {
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;

// One row of the table: a bus call and what the simulated adapter must see and return for it. name
// doubles as the failure text of each QVERIFY2, out is the packet expected on the wire, in is the
// reply the adapter gives back, and result is the value the call must return.
struct Call {
    const char* name;
    std::function<int(spi::SpiBus&, uint8_t* rx)> run;
    Bytes out;
    Bytes in;
    int result;
    // False for the SPI_Write rows, whose call ignores the buffer, so their reply is checked only
    // in the transcript and not in rx.
    bool fillsBuffer = true;
};

// Counting bytes from first, wrapping past 0xFF as uint8_t does; seq(0x40, 16) gives 0x40 to 0x4F,
// so a byte out of place in a packet shows up.
Bytes seq(uint8_t first, size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(first + i);
    return b;
}

// Takes a by value so a header literal can be extended in place and returned; cat({0x01, 0x61,
// 0x00, 0x3C}, sixty) is 64 bytes.
Bytes cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// On SSN1, where a loopback slave answers every byte with the one sent.
const std::vector<Call>& calls()
{
    // Static so the capture-less lambdas below can use them and their data() pointers stay valid
    // whenever a row runs.
    static const Bytes page = seq(0x40, 16);
    static const Bytes sixty = seq(0x10, 60);
    static const Bytes sixtyOne = seq(0x10, 61);
    // In the 0x71 reads the length is the command bytes plus the read count, 0x0012 = 2 + 16 and
    // 0x0102 = 2 + 256, and the expected reply repeats the two command bytes followed by 0xFF for
    // each byte read.
    static const std::vector<Call> table{
        {"SPI_Write two bytes", [](spi::SpiBus& bus, uint8_t*) {
             const uint8_t d[2] = {0x01, 0x00};
             return int(bus.SPI_Write(2, d));
         },
         {0x01, 0x61, 0x00, 0x02, 0x01, 0x00}, {0x00}, 0, false},
        {"SPI_Write 64-byte packet", [](spi::SpiBus& bus, uint8_t*) { return int(bus.SPI_Write(60, sixty.data())); },
         cat({0x01, 0x61, 0x00, 0x3C}, sixty), {0x00}, 0, false},
        {"SPI_Write 65-byte packet", [](spi::SpiBus& bus, uint8_t*) {
             // 61 data bytes plus the 4 header bytes make 65, and the expected first byte goes
             // from 0x01 to 0x02; 60 bytes (0x3C) make exactly 64 with 0x01.
             return int(bus.SPI_Write(61, sixtyOne.data()));
         },
         cat({0x02, 0x61, 0x00, 0x3D}, sixtyOne), {0x00}, 0, false},
        {"SPI_WriteByteOC", [](spi::SpiBus& bus, uint8_t* rx) {
             return int(bus.SPI_WriteByteOC(0x06, 0x02, 0x10, 0x55, rx));
         },
         {0x01, 0x91, 0x00, 0x03, 0x06, 0x02, 0x10, 0x55}, {0x00, 0x00}, 0},
        {"SPI_WriteArrayOC page", [](spi::SpiBus& bus, uint8_t* rx) {
             // The length field 0x12 is 18: the 0x02, the address and the 16 page bytes, without
             // the leading 0x06, just as 0x03 counts 0x02, 0x10, 0x55 in the single-byte row. This
             // call must return 23 where that one returns 0.
             return int(bus.SPI_WriteArrayOC(0x06, 0x02, 0x20, 16, page.data(), rx));
         },
         cat({0x01, 0x91, 0x00, 0x12, 0x06, 0x02, 0x20}, page), {0x00, 0x00}, 23},
        {"SPI_ReadArray 16", [](spi::SpiBus& bus, uint8_t* rx) { return int(bus.SPI_ReadArray(0x03, 0x10, 16, rx)); },
         {0x01, 0x71, 0x00, 0x12, 0x03, 0x10}, cat({0x03, 0x10}, Bytes(16, 0xFF)), 0},
        {"SPI_ReadArray 256", [](spi::SpiBus& bus, uint8_t* rx) { return int(bus.SPI_ReadArray(0x03, 0x00, 256, rx)); },
         {0x01, 0x71, 0x01, 0x02, 0x03, 0x00}, cat({0x03, 0x00}, Bytes(256, 0xFF)), 0},
        {"SPI_ReadArrayDB", [](spi::SpiBus& bus, uint8_t* rx) {
             // 0x81 packets carry two lengths, 0x0003 command bytes (0x03, 0x01, 0x02) and 0x0004
             // bytes to read, and the reply holds only the four bytes read, with no echo of the
             // command.
             return int(bus.SPI_ReadArrayDB(0x03, 0x01, 0x02, 2, 4, rx));
         },
         {0x01, 0x81, 0x00, 0x03, 0x00, 0x04, 0x03, 0x01, 0x02}, Bytes(4, 0xFF), 9},
        {"SPI_ReadArrayTB", [](spi::SpiBus& bus, uint8_t* rx) {
             // The address 0x012345 goes out high byte first as 0x01, 0x23, 0x45, which makes the
             // command length 0x0004.
             return int(bus.SPI_ReadArrayTB(0x03, 0x012345, 3, 4, rx));
         },
         {0x01, 0x81, 0x00, 0x04, 0x00, 0x04, 0x03, 0x01, 0x23, 0x45}, Bytes(4, 0xFF), 0},
    };
    return table;
}
} // namespace

class TestSpiBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the test slots, so no SpiBench is built before it.
    void initTestCase() { SpiBench::isolateSettings(); }

    void packetsRepliesAndResults()
    {
        SpiBench b;
        auto p = b.plug("BUS1", 0x1000,
                        [](sim::SimSpiAdapter& a) { a.attach(1, std::make_shared<sim::LoopbackSlave>()); });
        auto& bus = b.frmMain->bus();
        bus.SlaveSelect = 1;
        for (const Call& c : calls()) {
            // Cleared before each row so the transcript holds only that call's exchange.
            p.adapter->clearTranscript();
            // 300 bytes of 0x5A: room for the 258-byte reply of the largest read, and a marker
            // that shows any byte the call did not write.
            Bytes rx(300, 0x5A);
            const int result = c.run(bus, rx.data());
            const auto t = p.adapter->transcript();
            // Exactly one packet out and one reply in per call, even for the 65-byte write.
            QVERIFY2(t.size() == 2, c.name);
            QVERIFY2(t[0].bytes == c.out, c.name);
            QVERIFY2(t[1].direction == sim::SimAdapter::Direction::In && t[1].bytes == c.in, c.name);
            QVERIFY2(result == c.result, c.name);
            // The reply lands in the caller's buffer from index 0.
            if (c.fillsBuffer)
                QVERIFY2(std::equal(c.in.begin(), c.in.end(), rx.begin()), c.name);
        }
        // Across all rows the simulated adapter logged no protocol error for any packet.
        QCOMPARE(p.adapter->protocolErrors(), std::vector<std::string>{});
        // The message panel ends on the text of a successful transfer.
        QCOMPARE(b.panel(kMessage), QStringLiteral("SPI Transmission Complete"));
    }

    // With no adapter every call takes its failure value and reads nothing.
    void failureValuesWithoutAdapter()
    {
        // Nothing is plugged in, so every call below meets no adapter.
        SpiBench b;
        auto& bus = b.frmMain->bus();
        Bytes rx(300, 0x5A);
        const uint8_t d[2] = {0x06, 0x00};
        // The failure values differ per call: 255 here and for SPI_ReadArray, 0 for
        // SPI_ReadArrayDB, 170 for SPI_ReadArrayTB.
        QCOMPARE(bus.SPI_Write(1, d), uint8_t(255));
        QCOMPARE(bus.SPI_ReadArray(0x03, 0x00, 16, rx.data()), uint8_t(255));
        QCOMPARE(bus.SPI_ReadArrayDB(0x03, 0x00, 0x00, 2, 16, rx.data()), uint8_t(0));
        QCOMPARE(bus.SPI_ReadArrayTB(0x03, 0, 3, 16, rx.data()), uint8_t(170));
        QCOMPARE(rx, Bytes(300, 0x5A));  // no stale or partial data
        // Cleared so the red text checked below can only come from SPI_WriteArrayOC.
        b.bar().setPanelText(kMessage, QString());
        // The return value is not checked here; the test looks for failure in the first byte of
        // the buffer.
        bus.SPI_WriteArrayOC(0x06, 0x02, 0x00, 2, d, rx.data());
        QCOMPARE(rx[0], uint8_t(255));
        QCOMPARE(b.bar().panelText(kMessage),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>"));
        // Reset because SPI_WriteArrayOC already left 255 there; the next check then proves that
        // SPI_WriteByteOC writes it too.
        rx[0] = 0;
        bus.SPI_WriteByteOC(0x06, 0x02, 0x00, 0x11, rx.data());
        QCOMPARE(rx[0], uint8_t(255));
        // One message per failing call: six calls, six messages.
        QCOMPARE(b.services.messages, QStringList(6, QStringLiteral("No Hardware connected")));
    }

    // A reply shorter than asked is a failure, never data.
    void shortRepliesFail()
    {
        SpiBench b;
        auto p = b.plug("BUS2", 0x1000,
                        [](sim::SimSpiAdapter& a) { a.attach(0, std::make_shared<sim::LoopbackSlave>()); });
        auto& bus = b.frmMain->bus();
        Bytes rx(300, 0x5A);
        // 2 bytes come back where the read asks for 16.
        p.adapter->injectFault(sim::SimSpiAdapter::Fault::ShortReply, 2);
        QCOMPARE(bus.SPI_ReadArrayDB(0x03, 0x00, 0x00, 2, 16, rx.data()), uint8_t(0));
        p.adapter->clearReplies();
        // 200 bytes come back where 256 are asked for.
        p.adapter->injectFault(sim::SimSpiAdapter::Fault::ShortReply, 200);
        QCOMPARE(bus.SPI_ReadArrayTB(0x03, 0, 3, 256, rx.data()), uint8_t(170));
        p.adapter->clearReplies();
        p.adapter->injectFault(sim::SimSpiAdapter::Fault::EmptyReply);
        QCOMPARE(bus.SPI_ReadArray(0x03, 0x00, 16, rx.data()), uint8_t(255));
        p.adapter->clearReplies();
        // None of the three failed reads wrote to the buffer, not even the partial bytes.
        QCOMPARE(rx, Bytes(300, 0x5A));
        p.adapter->injectFault(sim::SimSpiAdapter::Fault::EmptyReply);
        const uint8_t d[1] = {0x06};
        // A plain write fails with 255 as well when no reply comes back, though it reads no data.
        QCOMPARE(bus.SPI_Write(1, d), uint8_t(255));
    }
};

// Generates main for this class; the .moc include that follows is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(TestSpiBus)
#include "test_spi_bus.moc"
