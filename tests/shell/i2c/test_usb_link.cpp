// The USB link as the user sees it: adapters appearing in the Options menu,
// the chosen adapter staying chosen, the status bar following, and every
// transfer going to the right adapter.
#include "main_bench.h"

#include "core/i2c_packets.h"
#include "sim/register_chip.h"

#include <QtTest>

#include <atomic>
#include <thread>

using Bytes = std::vector<uint8_t>;

namespace {
// Builds a simulated chip with 256 registers, all reset to `fill`. The tests talk to it as 0x40,
// which is its 7-bit address 0x20 shifted left one bit.
std::shared_ptr<sim::RegisterChip> registerChip(uint8_t address7, uint8_t fill)
{
    sim::RegisterChip::Config c;
    c.name = "regs";
    c.address = address7;
    c.count = 256;
    c.resetValues.assign(256, fill);
    return std::make_shared<sim::RegisterChip>(c);
}

// The vendor id is fixed and only the product id varies. The default 0x1000 is a row of the
// product table, with pipes 0x82/0x02 and a 60 MHz clock.
usbkit::DeviceInfo adapterInfo(uint16_t productId = 0x1000)
{
    usbkit::DeviceInfo info;
    info.vendorId = 0x18E4;
    info.productId = productId;
    return info;
}

// Returns the newest packet sent to the adapter, or an empty vector when none was sent. A missing
// transfer then fails the comparison instead of reading past an empty list.
Bytes lastOut(const sim::SimI2cAdapter& a)
{
    const auto p = a.sentPackets();
    return p.empty() ? Bytes{} : p.back();
}
} // namespace

// Each test builds its own MainBench. Adapters plugged into its kit show up in the Options menu,
// the status bar and the bus calls of frmMain.
class TestUsbLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before any test function, so every bench below starts from the same settings.
    void initTestCase() { MainBench::isolateSettings(); }

    // With nothing plugged in, the menu holds a single disabled placeholder and the hardware panel
    // is red.
    void noAdapter()
    {
        MainBench b;
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelHardware), QStringLiteral("clRed"));
        const auto items = b.adapterItems();
        QVERIFY(!items.isEmpty());
        QCOMPARE(items[0]->text(), QStringLiteral("No device connected"));
        QVERIFY(!items[0]->isEnabled());

        // A bus call with no adapter returns 255, the same failure value the failed-reply test
        // expects. It also raises exactly one message box.
        QCOMPARE(int(b.frmMain->bus().I2CWriteByte(0xA0, 0, 0x55)), 255);
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("No Hardware connected")});
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Hardware Not Detected"));
    }

    void firstAdapterAndStatusQuery()
    {
        MainBench b;
        // Built by hand rather than through b.plug, so its state can be primed before the program
        // first talks to it.
        auto a = std::make_shared<sim::SimI2cAdapter>(b.clock, 0x1000, "AB12");
        // The adapter reports 150/150 and the 3.3 V output on.
        a->bulkOut(0x02, std::vector<uint8_t>{1, 0xD0, 0, 150, 0, 150});
        a->bulkOut(0x02, std::vector<uint8_t>{1, 0xB1});
        // Drops the answers to the two priming commands, so the replies the program reads on plug
        // answer its own queries.
        a->clearReplies();
        b.kit.plug(a, adapterInfo());
        b.settle();

        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN AB12")});
        QVERIFY(b.adapterItems()[0]->isChecked());
        // One more than the seven actions left once the last adapter is gone in
        // lastAdapterGoneResetsEverything.
        QCOMPARE(b.frmMain->mnuOptions->actions().size(), 8);  // no designer item, no separator
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Detected"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelHardware), QStringLiteral("clGreen"));
        // The frequency comes from the adapter's clock over the two counts: 60 MHz / (150 + 150) =
        // 200 kHz. The bus clock state checked below agrees at 200000.
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("200 kHz"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("clBlue"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanel3V3), QStringLiteral("3.3V On"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanel3V3), QStringLiteral("clGreen"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanel5V), QStringLiteral("5.0V Off"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanel5V), QStringLiteral("clRed"));
        QVERIFY(b.frmMain->mnu3VPower->isChecked());
        QVERIFY(!b.frmMain->mnu5VPower->isChecked());
        QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 200000);
        QVERIFY(b.services.messages.isEmpty());
        QVERIFY(a->protocolErrors().empty());
    }

    // Picking the second adapter and then pulling the first must keep the pick, and the transfers,
    // on the second.
    void pickedAdapterSurvivesUnplugOfOther()
    {
        MainBench b;
        auto A = b.plug("AAAA");
        auto B = b.plug("BBBB");
        QCOMPARE(b.adapterCaptions(), (QStringList{"SN AAAA", "SN BBBB"}));
        QVERIFY(b.adapterItems()[0]->isChecked());

        b.adapterItems()[1]->trigger();
        QCOMPARE(b.frmMain->usbLink().SelectedDeviceCaption(), QStringLiteral("SN BBBB"));
        b.unplug(A.id);
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN BBBB")});
        QVERIFY(b.adapterItems()[0]->isChecked());
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), B.id);

        B.adapter->clearTranscript();
        b.frmMain->bus().I2CWriteByte(0x40, 1, 2);
        // Write packet layout: packet count 1, a zero command byte, big-endian length 0x0002
        // (register plus data), then address 0x40, register 1 and data 2.
        QCOMPARE(lastOut(*B.adapter), (Bytes{1, 0, 0, 2, 0x40, 1, 2}));
    }

    // With three listed, the pick moves up a row when one before it goes.
    void pickedAdapterKeptWhenOneBeforeItGoes()
    {
        MainBench b;
        auto A = b.plug("AAAA");
        auto B = b.plug("BBBB");
        auto C = b.plug("CCCC");
        b.adapterItems()[2]->trigger();
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), C.id);
        b.unplug(A.id);
        QCOMPARE(b.adapterCaptions(), (QStringList{"SN BBBB", "SN CCCC"}));
        // The check mark moves up a row with the adapter, because row 2 became row 1.
        QVERIFY(!b.adapterItems()[0]->isChecked());
        QVERIFY(b.adapterItems()[1]->isChecked());
        QCOMPARE(b.frmMain->usbLink().SelectedDeviceCaption(), QStringLiteral("SN CCCC"));
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), C.id);

        B.adapter->clearTranscript();
        C.adapter->clearTranscript();
        b.frmMain->bus().I2CWriteByte(0x40, 1, 2);
        QCOMPARE(lastOut(*C.adapter), (Bytes{1, 0, 0, 2, 0x40, 1, 2}));
        // The other adapter, now first in the list, must receive nothing.
        QVERIFY(B.adapter->sentPackets().empty());
    }

    // Pulling an adapter that was not picked leaves the first one active.
    void unpickedAdapterLeavesFirstActive()
    {
        MainBench b;
        auto A = b.plug("AAAA");
        auto B = b.plug("BBBB");
        b.unplug(B.id);
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN AAAA")});
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), A.id);
    }

    void lastAdapterGoneResetsEverything()
    {
        MainBench b;
        auto A = b.plug("AAAA");
        // Cleared so the two power clicks below switch both outputs without stopping at the power
        // warning.
        b.frmMain->ShowWarning = false;
        b.frmMain->mnu3VPowerClick();
        b.frmMain->mnu5VPowerClick();
        QVERIFY(b.frmMain->mnu3VPower->isChecked());
        QVERIFY(b.frmMain->mnu5VPower->isChecked());
        // Puts text in the message panel, so the check below shows that the unplug clears it.
        b.frmMain->ErrorMessage(0);
        b.unplug(A.id);

        QCOMPARE(b.frmMain->mnuOptions->actions().size(), 7);
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), usbkit::DeviceId(0));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QString());
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelHardware), QStringLiteral("clRed"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanel3V3), QStringLiteral("3.3V Off"));
        // Once disconnected, the power and frequency panels turn grey. With an adapter attached
        // they are red or green, and blue for frequency.
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanel3V3), QStringLiteral("clGray"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanel5V), QStringLiteral("5.0V Off"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanel5V), QStringLiteral("clGray"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("100 kHz"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("clGray"));
        QVERIFY(!b.frmMain->mnu3VPower->isChecked());
        QVERIFY(!b.frmMain->mnu5VPower->isChecked());
        QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 100000);
        // Back to the plain counts: 300 + 300 = 600, and 60 MHz / 600 = 100 kHz, the frequency
        // checked above.
        QCOMPARE(int(b.frmMain->bus().clockState().SCLH + b.frmMain->bus().clockState().SCLL), 600);
    }

    // Each product id maps to its in and out pipes and its I2C clock.
    void productIdTable_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<int>("inPipe");
        QTest::addColumn<int>("outPipe");
        QTest::addColumn<int>("clock");
        QTest::newRow("0x1000") << 0x1000 << 0x82 << 0x02 << 60000000;
        QTest::newRow("0x2001") << 0x2001 << 0x82 << 0x02 << 60000000;
        QTest::newRow("0x2003") << 0x2003 << 0x83 << 0x03 << 60000000;
        QTest::newRow("0x2009") << 0x2009 << 0x83 << 0x03 << 60000000;
        QTest::newRow("0x200C") << 0x200C << 0x83 << 0x03 << 72000000;
        QTest::newRow("0xF297") << 0xF297 << 0x82 << 0x02 << 60000000;
        QTest::newRow("0xF299") << 0xF299 << 0x82 << 0x02 << 60000000;
        // An id outside every range leaves the pipes as they were (none yet).
        QTest::newRow("0x2002 unknown") << 0x2002 << 0 << 0 << 60000000;
    }
    void productIdTable()
    {
        QFETCH(int, productId);
        QFETCH(int, inPipe);
        QFETCH(int, outPipe);
        QFETCH(int, clock);
        // A bench built with false leaves FormShow to the test, so the match is set before the
        // form is shown.
        MainBench b(false);
        b.frmMain->usbLink().setMatch({{0x18E4, uint16_t(productId)}});
        b.frmMain->FormShow();
        b.plug("PPPP", uint16_t(productId));
        auto& link = b.frmMain->usbLink();
        QCOMPARE(int(link.InPipe()), inPipe);
        QCOMPARE(int(link.OutPipe()), outPipe);
        QCOMPARE(link.I2CClock(), clock);
    }

    // Without a match of its own the kit reports every product id of the
    // program's table, and only those.
    void defaultMatchCoversTable()
    {
        MainBench b;
        // Captions are "ID" plus the id modulo 100, for example 0x1000 = 4096 gives "ID96". Only
        // the count is checked, so a repeated caption would not matter.
        for (const uint16_t id : {0x1000, 0x1800, 0x2001, 0x2003, 0x2009, 0x200C, 0xF297, 0xF299})
            b.plug("ID" + std::to_string(id % 100), id);
        // These three ids lie between listed ones (0x2002, 0x200B, 0xF296). The count of 8 proves
        // each of them is left out.
        b.plug("NONE", 0x2002);
        b.plug("NO0B", 0x200B);
        b.plug("NOF2", 0xF296);
        QCOMPARE(b.adapterCaptions().size(), 8);
        QVERIFY(!b.adapterCaptions().contains(QStringLiteral("SN NONE")));
    }

    // The clock follows the chosen adapter: a 72 MHz adapter must not leave
    // its clock behind for a 60 MHz one.
    void clockFollowsChosenAdapter()
    {
        MainBench b(false);
        b.frmMain->usbLink().setMatch({{0x18E4, 0x1000}, {0x18E4, 0x200C}});
        b.frmMain->FormShow();
        b.plug("AAAA", 0x1000);
        auto fast = b.plug("FFFF", 0x200C);
        b.adapterItems()[1]->trigger();
        QCOMPARE(b.frmMain->bus().I2CClock(), 72000000);
        QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 120000);  // 72 MHz over 300 + 300
        b.adapterItems()[0]->trigger();
        QCOMPARE(b.frmMain->bus().I2CClock(), 60000000);
        QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 100000);
        // Pulling the 72 MHz adapter while the 60 MHz one is chosen leaves the clock at 60 MHz.
        b.unplug(fast.id);
        QCOMPARE(b.frmMain->bus().I2CClock(), 60000000);
    }

    // An adapter of an unknown product id keeps the pipes of the one before;
    // its clock is the plain 60 MHz one.
    void unknownProductKeepsPipes()
    {
        MainBench b(false);
        b.frmMain->usbLink().setMatch({{0x18E4, 0x200C}, {0x18E4, 0x3000}});
        b.frmMain->FormShow();
        b.plug("FAST", 0x200C);
        QCOMPARE(int(b.frmMain->usbLink().InPipe()), 0x83);
        QCOMPARE(b.frmMain->bus().I2CClock(), 72000000);
        // 0x3000 appears in no row of the product table.
        b.plug("ODD0", 0x3000);
        b.adapterItems()[1]->trigger();
        // The pipes stay at 0x83/0x03 from the 0x200C adapter, even though the 0x3000 adapter is
        // now chosen.
        QCOMPARE(int(b.frmMain->usbLink().InPipe()), 0x83);
        QCOMPARE(int(b.frmMain->usbLink().OutPipe()), 0x03);
        QCOMPARE(b.frmMain->bus().I2CClock(), 60000000);
    }

    // The status query's counts become the frequency panel's text.
    void statusQueryFrequency_data()
    {
        // Each row works out as 60 MHz / (high + low). For example 30 + 30 = 60 gives 1.0 MHz, and
        // 300 + 300 gives 100 kHz.
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<QString>("text");
        QTest::newRow("300/300") << 300 << 300 << "100 kHz";
        QTest::newRow("150/150") << 150 << 150 << "200 kHz";
        QTest::newRow("30/30") << 30 << 30 << "1.0 MHz";
    }
    void statusQueryFrequency()
    {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(QString, text);
        MainBench b;
        auto a = std::make_shared<sim::SimI2cAdapter>(b.clock, 0x1000, "FREQ");
        // Each count is sent big-endian, high byte first, after the 0xD0 command.
        a->bulkOut(0x02, std::vector<uint8_t>{1, 0xD0, uint8_t(high >> 8), uint8_t(high), uint8_t(low >> 8), uint8_t(low)});
        a->clearReplies();
        b.kit.plug(a, adapterInfo());
        b.settle();
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), text);
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("clBlue"));
    }

    // With ignore-acknowledge the adapter answers a read with status 11 and
    // its data; the data that arrived reaches the caller.
    void readWithIgnoredAck()
    {
        MainBench b;
        auto A = b.plug();
        A.adapter->attach(registerChip(0x20, 0x77));
        b.frmMain->mnuIgnoreAckClick();
        A.adapter->injectFault(sim::SimI2cAdapter::Fault::NackData, 0);
        uint8_t buf[2] = {0xEE, 0xEE};
        // buf[0] receives the status byte and buf[1] the data byte.
        b.frmMain->bus().I2CReadByte(0x40, 0, buf);
        QCOMPARE(int(buf[0]), 11);
        QCOMPARE(int(buf[1]), 0x77);
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Message sent with no Ack"));
    }

    void busCallBytes()
    {
        MainBench b;
        auto A = b.plug();
        auto chip = registerChip(0x20, 0x00);
        for (int i = 0; i < 256; ++i)
            chip->setReg(size_t(i), uint8_t(i ^ 0x5A));
        A.adapter->attach(chip);
        A.adapter->clearTranscript();
        auto& m = *b.frmMain;

        // The caller passes 0x41, but the packet carries 0x40, with the low bit cleared.
        QCOMPARE(int(m.bus().I2CWriteByte(0x41, 0x10, 0x55)), 0);
        QCOMPARE(lastOut(*A.adapter), (Bytes{1, 0, 0, 2, 0x40, 0x10, 0x55}));
        QCOMPARE(int(chip->reg(0x10)), 0x55);

        uint8_t two[2] = {0xEE, 0xEE};
        m.bus().I2CReadByte(0x40, 3, two);
        // Read packet layout: count 1, command 0x40, write length 0x0001, read length 0x0001,
        // write address 0x40, read address 0x41, then register 3.
        QCOMPARE(lastOut(*A.adapter), (Bytes{1, 0x40, 0, 1, 0, 1, 0x40, 0x41, 3}));
        QCOMPARE(int(two[0]), 0);
        QCOMPARE(int(two[1]), 3 ^ 0x5A);

        // 257 bytes: one status byte followed by all 256 registers.
        std::vector<uint8_t> buf(257, 0xEE);
        m.bus().I2CReadArray(0x40, 0, 256, buf.data());
        // The read length is now 0x0100 (256), high byte first.
        QCOMPARE(lastOut(*A.adapter), (Bytes{1, 0x40, 0, 1, 1, 0, 0x40, 0x41, 0}));
        QCOMPARE(int(buf[0]), 0);
        QCOMPARE(int(buf[1 + 0x10]), 0x55);
        // Register 0x10 still holds the 0x55 written above, and register 255 holds 255 ^ 0x5A.
        QCOMPARE(int(buf[256]), 255 ^ 0x5A);

        // The packet is numBytes + 5 bytes long, and its first byte counts 64-byte packets. 59
        // gives 64 bytes and 1 packet, 60 gives 65 bytes and 2 packets, and 200 gives 205 bytes
        // and 4 packets.
        for (int numBytes : {59, 60, 200}) {
            std::vector<uint8_t> data(size_t(numBytes - 1));
            for (size_t i = 0; i < data.size(); ++i)
                data[i] = uint8_t(i + 1);
            QCOMPARE(int(m.bus().I2CWriteArray(0x40, 0x00, uint16_t(numBytes), data.data())), numBytes + 5);
            const Bytes out = lastOut(*A.adapter);
            QCOMPARE(int(out.size()), numBytes + 5);
            QCOMPARE(int(out[0]), (numBytes + 5 + 63) / 64);
            uint8_t status[1] = {0xEE};
            // The write leaves a one-byte status reply, read here directly; 0 means success.
            QCOMPARE(m.UsbBulkRead(1, status), 1);
            QCOMPARE(int(status[0]), 0);
            QCOMPARE(int(chip->reg(size_t(numBytes - 2))), numBytes - 1);
        }
        // A zero-length write returns 0 and needs no data pointer.
        QCOMPARE(int(m.bus().I2CWriteArray(0x40, 0, 0, nullptr)), 0);
        QVERIFY(A.adapter->protocolErrors().empty());
        QVERIFY(b.services.messages.isEmpty());
    }

    // A read whose reply never arrives must not look like the success
    // before it, and must not leave stale data in the caller's buffer.
    void failedRepliesAreFailures()
    {
        MainBench b;
        auto A = b.plug();
        A.adapter->attach(registerChip(0x20, 0x33));
        auto& m = *b.frmMain;
        uint8_t buf[2] = {0xEE, 0xEE};
        // The first read succeeds, giving status 0 and the chip's fill 0x33. The failures below
        // must not repeat it.
        m.bus().I2CReadByte(0x40, 0, buf);
        QCOMPARE(int(buf[0]), 0);
        QCOMPARE(int(buf[1]), 0x33);

        A.adapter->injectFault(sim::SimI2cAdapter::Fault::EmptyReply);
        // Reset so the next check shows whether the failed read touched the data byte.
        buf[1] = 0xEE;
        m.bus().I2CReadByte(0x40, 0, buf);
        // With no reply at all, the status is 255 and the message panel reports the hardware as
        // missing.
        QCOMPARE(int(buf[0]), 255);
        QCOMPARE(int(buf[1]), 0xEE);
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Hardware Not Detected"));

        A.adapter->injectFault(sim::SimI2cAdapter::Fault::ShortReply, 1);
        m.bus().I2CReadByte(0x40, 0, buf);
        QCOMPARE(int(buf[0]), 255);
        QCOMPARE(int(buf[1]), 0xEE);

        A.adapter->injectFault(sim::SimI2cAdapter::Fault::FailSend);
        QCOMPARE(int(m.bus().I2CWriteByte(0x40, 0, 1)), 255);

        // Absent chip: the adapter's own status, data untouched.
        m.bus().I2CReadByte(0x90, 0, buf);
        // 0x90 matches no attached chip, so the adapter's own status 1 comes back.
        QCOMPARE(int(buf[0]), 1);
        QCOMPARE(int(buf[1]), 0xEE);
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Address not acknowledged"));
    }

    // A status reply that is short or reports counts of zero is not used.
    void unusableStatusReply_data()
    {
        // The status reply is made unusable in one of two ways: cut short, or with both counts
        // zero.
        QTest::addColumn<bool>("zeroCounts");
        QTest::newRow("short reply") << false;
        QTest::newRow("counts 0/0") << true;
    }
    void unusableStatusReply()
    {
        QFETCH(bool, zeroCounts);
        MainBench b;
        auto a = std::make_shared<sim::SimI2cAdapter>(b.clock, 0x1000, "ZZZZ");
        // Zero counts are primed with the same 0xD0 command used in firstAdapterAndStatusQuery.
        if (zeroCounts) {
            a->bulkOut(0x02, std::vector<uint8_t>{1, 0xD0, 0, 0, 0, 0});
            a->clearReplies();
        }
        a->bulkOut(0x02, std::vector<uint8_t>{1, 0xB5});
        if (!zeroCounts)
            a->injectFault(sim::SimI2cAdapter::Fault::ShortReply, 2);
        b.kit.plug(a, adapterInfo());
        b.settle();
        // The adapter is still detected. The frequency falls back to the 100 kHz of 300/300
        // counts, but in the connected blue.
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelHardware), QStringLiteral("Hardware Detected"));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("100 kHz"));
        QCOMPARE(b.colour(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("clBlue"));
        QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 100000);
    }

    void serialCaptions()
    {
        MainBench b;
        auto a = b.plug("A&BC");
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN A&BC")});
        // Menu text doubles the ampersand, because Qt treats a single & as a shortcut marker. The
        // captions keep the serial as it is.
        QCOMPARE(b.adapterItems()[0]->text(), QStringLiteral("SN A&&BC"));
        b.adapterItems()[0]->trigger();
        QCOMPARE(b.frmMain->usbLink().SelectedDeviceCaption(), QStringLiteral("SN A&BC"));
        // A new adapter arriving does not move an existing pick.
        auto other = b.plug("XXXX");
        QVERIFY(b.adapterItems()[0]->isChecked());
        QCOMPARE(b.frmMain->usbLink().hActiveDevice(), a.id);
        (void)other;

        // An unreadable descriptor gives "SN ????", never garbage.
        QCOMPARE(usblink::UsbLink::serialCaption(nullptr, 0), QStringLiteral("SN ????"));
        const uint8_t partial[10] = {10, 3, 'A', 0, 'B', 0};
        QCOMPARE(usblink::UsbLink::serialCaption(partial, 6), QStringLiteral("SN ????"));
    }

    void unknownDetachIsIgnored()
    {
        MainBench b;
        b.plug("AAAA");
        // 987654 is an id the kit never reported, so the list must stay as it is.
        b.frmMain->usbLink().onDetach(987654);
        b.settle();
        QCOMPARE(b.frmMain->usbLink().DeviceCount(), 1u);
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN AAAA")});
    }

    // Plugging and pulling on the kit thread while bus calls run: nothing
    // crashes, and no reply ever answers another command.
    void stressPlugWhileTransferring()
    {
        MainBench b;
        auto steady = b.plug("STDY");
        steady.adapter->attach(registerChip(0x20, 0x5A));
        std::atomic<bool> stop{false};
        // Each temporary adapter lives about 300 µs before it is pulled. The thread stops at 60
        // adapters or when the reads end.
        std::thread plugger([&] {
            // Serials repeat every ten, so the same caption comes and goes many times.
            for (int i = 0; i < 60 && !stop; ++i) {
                auto a = std::make_shared<sim::SimI2cAdapter>(b.clock, 0x1000, "TMP" + std::to_string(i % 10));
                a->attach(registerChip(0x20, 0x5A));
                const auto id = b.kit.plug(a, adapterInfo());
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                b.kit.unplug(id);
            }
        });
        int good = 0;
        for (int i = 0; i < 400; ++i) {
            uint8_t buf[2] = {0, 0};
            b.frmMain->bus().I2CReadByte(0x40, 0, buf);
            // Every attached chip is filled with 0x5A, so any successful read must carry 0x5A.
            // Other data means a reply was matched to the wrong command.
            if (buf[0] == 0) {
                QCOMPARE(int(buf[1]), 0x5A);
                ++good;
            }
            // Lets the main thread handle the plug and unplug events queued by the other thread
            // while reads continue.
            QCoreApplication::processEvents();
        }
        stop = true;
        plugger.join();
        // After the thread ends, the remaining events are handled, and only the steady adapter
        // must remain.
        b.settle();
        QVERIFY(good > 0);
        QCOMPARE(b.frmMain->usbLink().DeviceCount(), 1u);
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN STDY")});
    }
};

// Creates the application and runs every private slot above in turn.
QTEST_MAIN(TestUsbLink)
#include "test_usb_link.moc"
