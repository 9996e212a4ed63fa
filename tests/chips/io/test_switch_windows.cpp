// The switch, multiplexer and master selector windows end to end: opened
// from the Device menu of a real main window, clicked, and checked against
// the simulated chips (and the chips behind their channels), the packets on
// the wire and the status panel.

#include "chips/io/frm_pca9541.h"
#include "chips/io/frm_pca9543.h"
#include "chips/io/frm_pca954x.h"
#include "chips/io/frm_pca9554.h"
#include "chips/kit/hex_lamp_display.h"
#include "selector_bench.h"
#include "sim/bus_switches.h"
#include "sim/io_expanders.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

using i2c::TfrmPCA9541;
using i2c::TfrmPCA9543;
using i2c::TfrmPCA954x;

namespace {

// Text of the named hex lamp display.
QString lamp(QObject* w, const QString& name)
{
    return child<kit::HexLampDisplay>(w, name)->text();
}

// Whether the named check box is ticked; the test uses this for both channel boxes and interrupt
// lamps.
bool checked(QObject* w, const QString& name)
{
    return child<QCheckBox>(w, name)->isChecked();
}

} // namespace

class TestSwitchWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs this before every test function; the stored switch control values are shared across
    // windows, so clearing them keeps results independent of test order.
    void init() { TfrmPCA9543::resetControlValues(); }

    // Selecting a channel makes the chip behind it answer; deselecting it
    // makes it vanish again.
    void switchChannelConnectsTheChipBehindIt()
    {
        SelectorBench b;
        // Switch addresses step by two from 0xE0, so index 5 gives 0xE0 + 2 × 5 = 0xEA.
        auto sw = sim::makeBusSwitch("PCA9548A", 5);   // 0xEA
        auto behind = sim::makePCA9554(6);            // 0x4C
        sim::setIoExpanderInputs(*behind, 0x96);
        // On channel 1 rather than the main bus, the expander is reachable only while bit 1 of the
        // switch control byte is set.
        sw->channel(1).attach(behind);
        b.attach(sw);

        auto* w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9548A"), QStringLiteral("frmPCA9543"));
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9543 / PCA9545 / PCA9546 / PCA9548 / PCA9549 Switches"));
        choose(w, QStringLiteral("cmbPCA9548Address"), 5);
        click(w, QStringLiteral("chb9548ch1"));
        // The packet ends with address 0xEA and control byte 0x02, bit 1 for channel 1;
        // connectedChannels returns the same bit mask.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 EA 02")});
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9548Control")), QStringLiteral("02"));
        QCOMPARE(sw->connectedChannels(), 2u);

        auto* expander = b.open<i2c::TfrmPCA9554>(QStringLiteral("mnuPCA9554"), QStringLiteral("frmPCA9554"));
        choose(expander, QStringLiteral("cmbAddress"), 6);   // 0x4C
        click(expander, QStringLiteral("btnReg0Read"));
        QCOMPARE(expander->edtRead->text(), QStringLiteral("96"));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));

        // A second click on the same box clears bit 1 of the remembered 0x02, so the switch
        // receives 0x00 and the expander drops off the bus.
        w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9548A"), QStringLiteral("frmPCA9543"));
        choose(w, QStringLiteral("cmbPCA9548Address"), 5);
        click(w, QStringLiteral("chb9548ch1"));
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 EA 00")});
        QCOMPARE(sw->connectedChannels(), 0u);
        b.reset();
        // With the channel closed, the expander's address now goes unanswered, and the last value
        // it displayed (96) stays in place.
        expander->btnReg0ReadClick();
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(expander->edtRead->text(), QStringLiteral("96"));
    }

    // The PCA9545A reads 0x35: channels 0 and 2, interrupt lamps 0 and 1;
    // the interrupt bits go back with the next channel click.
    void switchReadShowsChannelsAndInterrupts()
    {
        SelectorBench b;
        auto sw = sim::makeBusSwitch("PCA9545A", 0);   // 0xE0
        sw->setInterrupt(0, true);
        sw->setInterrupt(1, true);
        b.attach(sw);
        auto* w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9545A"), QStringLiteral("frmPCA9543"));
        // Each chip in the family has its own address combo with its own default, so opening from
        // the PCA9545A item leaves the PCA9543 combo at 0xE2.
        QCOMPARE(child<QComboBox>(w, QStringLiteral("cmbPCA9543Address"))->currentText(), QStringLiteral("0xE2"));
        QCOMPARE(child<QComboBox>(w, QStringLiteral("cmbPCA9545Address"))->currentText(), QStringLiteral("0xE0"));
        QCOMPARE(b.adapter().protocolErrors(), std::vector<std::string>{});
        // Put 0x05 into the chip from the window, with Auto Write off.
        click(w, QStringLiteral("chbPCA9545Auto"));
        QCOMPARE(child(w, QStringLiteral("chbPCA9545Auto"))->text(), QStringLiteral("Auto Write Off"));
        // With Auto Write off, channel clicks change only the window, so nothing goes on the wire
        // until Write is pressed.
        click(w, QStringLiteral("chb9545ch0"));
        click(w, QStringLiteral("chb9545ch2"));
        QVERIFY(b.sent().empty());
        click(w, QStringLiteral("btnPCA9545Write"));
        // The window wrote 0x05, but the chip reports its set interrupts in bits 4 and 5: 0x05 |
        // 0x10 | 0x20 = 0x35.
        QCOMPARE(sw->control(), uint8_t(0x35));
        b.reset();

        click(w, QStringLiteral("btnPCA9545Read"));
        // A read sends only the read address, 0xE0 | 1 = 0xE1, and no write.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 20 00 01 E1")});
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9545Control")), QStringLiteral("35"));
        // 0x35 splits into a low nibble of 0x5 (channels 0 and 2) and a high nibble of 0x3
        // (interrupt lamps 0 and 1).
        const bool channels[] = {true, false, true, false};
        const bool lamps[] = {true, true, false, false};
        for (int n = 0; n < 4; ++n) {
            QCOMPARE(checked(w, QStringLiteral("chb9545ch%1").arg(n)), channels[n]);
            QCOMPARE(checked(w, QStringLiteral("chb9545Int%1").arg(n)), lamps[n]);
        }
        // The lamps are on a disabled panel: the user cannot toggle them.
        QVERIFY(!child<QCheckBox>(w, QStringLiteral("chb9545Int0"))->isEnabledTo(w));

        click(w, QStringLiteral("chbPCA9545Auto"));
        click(w, QStringLiteral("chb9545ch1"));
        // Adding channel 1 to the read value gives 0x35 | 0x02 = 0x37, so the write carries the
        // interrupt bits as read.
        QCOMPARE(b.sent(), (std::vector<Bytes>{hexBytes("01 20 00 01 E1"), hexBytes("01 00 00 01 E0 37")}));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9545Control")), QStringLiteral("37"));
    }

    // Auto Write starts on, so each click sends the whole byte built so far: channel 7 gives 0x80,
    // then channel 0 gives 0x81. The PCA9549 menu item opens the same form, and the PCA9548 panel
    // addresses the switch at index 0 (0xE0).
    void switchAutoWriteSendsEachClick()
    {
        SelectorBench b;
        auto sw = sim::makeBusSwitch("PCA9548A", 0);
        b.attach(sw);
        auto* w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9549"), QStringLiteral("frmPCA9543"));
        click(w, QStringLiteral("chb9548ch7"));
        click(w, QStringLiteral("chb9548ch0"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{hexBytes("01 00 00 01 E0 80"), hexBytes("01 00 00 01 E0 81")}));
        QCOMPARE(sw->control(), uint8_t(0x81));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    // The control value belongs to the program: a new window shows "00" but
    // a channel click builds on the last value.
    void switchValueOutlivesTheWindow()
    {
        SelectorBench b;
        auto sw = sim::makeBusSwitch("PCA9546A", 1);   // 0xE2
        b.attach(sw);
        auto* w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9546A"), QStringLiteral("frmPCA9543"));
        choose(w, QStringLiteral("cmbPCA9546Address"), 1);
        click(w, QStringLiteral("chb9546ch3"));
        // Closes the window's container and then runs the pending deferred deletes, so the form
        // has really been destroyed when the lookup below checks for it.
        w->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b.frmMain->form(QStringLiteral("frmPCA9543")));

        w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9546A"), QStringLiteral("frmPCA9543"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9546Control")), QStringLiteral("00"));
        QVERIFY(!checked(w, QStringLiteral("chb9546ch3")));
        choose(w, QStringLiteral("cmbPCA9546Address"), 1);
        click(w, QStringLiteral("chb9546ch0"));
        // The remembered 0x08 (channel 3) plus bit 0 gives 0x09, even though the fresh window
        // displayed 00 and an unticked box.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 E2 09")});
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9546Control")), QStringLiteral("09"));
    }

    // A failed read shows nothing and remembers nothing, so no stale bits
    // are written back by the next click.
    void switchFailedReadKeepsEverything_data()
    {
        // n is passed to injectFault as its count, and status is the text the status panel must
        // show afterwards.
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("status");
        QTest::newRow("address NACK") << Fault::NackAddress << 0 << "Address not acknowledged";
        QTest::newRow("status without data") << Fault::ShortReply << 1 << "No Hardware Connected";
        QTest::newRow("no reply") << Fault::EmptyReply << 0 << "No Hardware Connected";
        QTest::newRow("short send") << Fault::ShortSend << 3 << "No Hardware Connected";
    }
    void switchFailedReadKeepsEverything()
    {
        QFETCH(Fault, fault);
        QFETCH(int, n);
        QFETCH(QString, status);
        SelectorBench b;
        auto sw = sim::makeBusSwitch("PCA9543A", 1);   // 0xE2
        b.attach(sw);
        auto* w = b.open<TfrmPCA9543>(QStringLiteral("mnuPCA9543"), QStringLiteral("frmPCA9543"));
        // Channel 1 gives 0x02; with interrupts 0 and 1 set, the chip reads back 0x32.
        click(w, QStringLiteral("chb9543ch1"));
        // An earlier reply whose data byte a stale buffer could show.
        sw->setInterrupt(0, true);
        sw->setInterrupt(1, true);
        click(w, QStringLiteral("btnPCA9543Read"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9543Control")), QStringLiteral("32"));
        // With the interrupts cleared, a good read would now return 0x02, so still seeing 32 after
        // the failed read shows that nothing from the failed attempt was displayed.
        sw->setInterrupt(0, false);
        sw->setInterrupt(1, false);
        b.reset();

        b.adapter().injectFault(fault, size_t(n));
        click(w, QStringLiteral("btnPCA9543Read"));
        QCOMPARE(b.panel(0), status);
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9543Control")), QStringLiteral("32"));
        QVERIFY(checked(w, QStringLiteral("chb9543Int1")));
        // The stored control value also stays at the last good reading, not at anything from the
        // failed reply.
        QCOMPARE(TfrmPCA9543::controlValue(0), uint8_t(0x32));
        // Removes the fault and any queued reply, so the next click goes through as normal.
        b.adapter().clearFaults();
        b.adapter().clearReplies();
        b.reset();
        click(w, QStringLiteral("chb9543ch0"));
        // 0x32 plus bit 0 gives 0x33: the click builds on the value kept from the last successful
        // read.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 E2 33")});
    }

    void multiplexerChannelsAndReads()
    {
        SelectorBench b;
        // Without an index, the PCA9540B sits at 0xE0.
        auto mux9540 = sim::makeBusSwitch("PCA9540B");       // 0xE0
        auto mux9544 = sim::makeBusSwitch("PCA9544A", 2);    // 0xE4
        auto mux9547 = sim::makeBusSwitch("PCA9547", 3);     // 0xE6
        mux9544->setInterrupt(2, true);
        for (const auto& m : {mux9540, mux9544, mux9547})
            b.attach(m);
        auto* w = b.open<TfrmPCA954x>(QStringLiteral("mnuPCA9544"), QStringLiteral("frmPCA954x"));
        // The expected title starts with a space, and QCOMPARE checks it exactly.
        QCOMPARE(w->windowTitle(), QStringLiteral(" PCA9540B / PCA9542A / PCA9544A / PCA9547 I\u00B2C Multiplexers"));
        QCOMPARE(child<QLabel>(w, QStringLiteral("txtAddress"))->text(), QStringLiteral("0xE0"));
        choose(w, QStringLiteral("cmbPCA9544Address"), 2);
        choose(w, QStringLiteral("cmbPCA9547ddress"), 3);

        // These multiplexers enable a channel with bit 2 (bit 3 on the PCA9547) plus the channel
        // number: channel 2 → 0x06, channel 7 → 0x0F, channel 1 → 0x05.
        click(w, QStringLiteral("rdg9544ChannelSelectItem3"));   // "Channel 2"
        click(w, QStringLiteral("rdgPCA9547Item8"));             // "Channel 7"
        click(w, QStringLiteral("rdg9540ChannelSelectItem2"));   // "Channel 1"
        QCOMPARE(b.sent(), (std::vector<Bytes>{hexBytes("01 00 00 01 E4 06"), hexBytes("01 00 00 01 E6 0F"),
                                               hexBytes("01 00 00 01 E0 05")}));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9540Control")), QStringLiteral("05"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9544Control")), QStringLiteral("06"));
        // connectedChannels is a one-bit-per-channel mask: channel 2 → 4, channel 7 → 0x80,
        // channel 1 → 2.
        QCOMPARE(mux9544->connectedChannels(), 4u);
        QCOMPARE(mux9547->connectedChannels(), 0x80u);
        QCOMPARE(mux9540->connectedChannels(), 2u);

        // Reads select the radio item and light the lamps; nothing is written.
        b.reset();
        // Panel 2 is the PCA9544A, and its item 4 is channel 3, so this click writes 0x07; the
        // read below adds interrupt 2 in bit 6, giving 0x47.
        QTest::mouseClick(w->radio(2, 4), Qt::LeftButton);   // channel 3: 0x07
        click(w, QStringLiteral("btnPCA9544Read"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9544Control")), QStringLiteral("47"));
        QVERIFY(w->radio(2, 4)->isChecked());
        QVERIFY(checked(w, QStringLiteral("chbPCA9544Int2")));
        QVERIFY(!checked(w, QStringLiteral("chbPCA9544Int0")));
        // Two packets: the radio click's write and the read; the read itself writes nothing back.
        QCOMPARE(b.sent().size(), size_t(2));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    void multiplexerDecodesWhatItReads_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("control");   // what the chip holds
        QTest::addColumn<int>("item");
        QTest::newRow("9540B 6: no channel") << "PCA9540B" << 0 << 0x06 << 0;
        QTest::newRow("9540B 7: no channel") << "PCA9540B" << 0 << 0x07 << 0;
        QTest::newRow("9540B 5") << "PCA9540B" << 0 << 0x05 << 2;
        QTest::newRow("9542A 4") << "PCA9542A" << 1 << 0x04 << 1;
        QTest::newRow("9544A 3: off") << "PCA9544A" << 2 << 0x03 << 0;
        QTest::newRow("9547 5: bit 3 clear") << "PCA9547" << 3 << 0x05 << 0;
        QTest::newRow("9547 0C") << "PCA9547" << 3 << 0x0C << 5;
    }
    // Items are 0 for no channel and channel + 1 otherwise. For example, 0x0C on the PCA9547 has
    // bit 3 set and channel 4, so item 5; 0x05 has bit 3 clear, so item 0.
    void multiplexerDecodesWhatItReads()
    {
        QFETCH(QString, part);
        QFETCH(int, panel);
        QFETCH(int, control);
        QFETCH(int, item);
        SelectorBench b;
        auto mux = sim::makeBusSwitch(part.toStdString(), 0);   // 0xE0
        b.attach(mux);
        // All four multiplexer panels live on one form, so opening it from any of these menu items
        // reaches every panel.
        auto* w = b.open<TfrmPCA954x>(QStringLiteral("mnuPCA9540B"), QStringLiteral("frmPCA954x"));
        // The chip is loaded through the window's own write; reset then clears that packet, so
        // only the read is counted.
        w->WriteByte(0xE0, uint8_t(control));
        b.reset();
        w->btnPCA954xReadClick(panel);
        QVERIFY(w->radio(panel, item)->isChecked());
        // The lamp shows the raw byte even when it decodes to no channel.
        QCOMPARE(w->panel(panel).control->value(), uint8_t(control));
        QCOMPARE(b.sent().size(), size_t(1));
    }

    void multiplexerFailedReadShowsNothing()
    {
        SelectorBench b;
        b.attach(sim::makeBusSwitch("PCA9542A", 0));
        auto* w = b.open<TfrmPCA954x>(QStringLiteral("mnuPCA9542A"), QStringLiteral("frmPCA954x"));
        click(w, QStringLiteral("rdg9542ChannelSelectItem2"));   // 0x05
        // Count 1 lets only the status byte arrive, so the lamp keeps 05 and the channel 1 radio
        // stays selected.
        b.adapter().injectFault(Fault::ShortReply, 1);
        click(w, QStringLiteral("btnPCA9542Read"));
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9542Control")), QStringLiteral("05"));
        QVERIFY(w->radio(1, 2)->isChecked());
        // Index 7 gives 0xE0 + 2 × 7 = 0xEE, where nothing is attached.
        choose(w, QStringLiteral("cmbPCA9542Address"), 7);   // nobody at 0xEE
        b.adapter().clearReplies();
        b.reset();
        click(w, QStringLiteral("btnPCA9542Read"));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(lamp(w, QStringLiteral("edtPCA9542Control")), QStringLiteral("05"));
        click(w, QStringLiteral("btnPCA9542Write"));
        // Write still sends the displayed 05, now to 0xEE, because the failed reads left the lamp
        // unchanged.
        QCOMPARE(b.sent().back(), hexBytes("01 00 00 01 EE 05"));
    }

    // The master selector: ownership through the control lamps, the chip
    // behind it, and reads that never write.
    void masterSelectorTakesTheBus()
    {
        SelectorBench b;
        // Index 3 puts the selector at 0xE6, and the expander behind channel 0 at 0x40.
        auto sel = std::make_shared<sim::MasterSelector>(3);   // 0xE6
        auto behind = sim::makePCA9554(0);                     // 0x40
        sel->channel(0).attach(behind);
        sel->setInterruptInput(true);
        b.attach(sel);
        auto* w = b.open<TfrmPCA9541>(QStringLiteral("mnuPCA9541"), QStringLiteral("frmPCA9541"));
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9541 2-to-1 Master Selector"));
        QCOMPARE(w->cmbAddress->count(), 16);
        QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0xE0"));
        choose(w, QStringLiteral("cmbAddress"), 3);

        click(w, QStringLiteral("chbMyOnOff"));   // BUSON
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 02 E6 01 04")});
        QCOMPARE(lamp(w, QStringLiteral("edtReg1")), QStringLiteral("04"));
        QCOMPARE(sel->connectedChannels(), 1u);
        // Once the bus is connected, the expander at 8-bit address 0x40 answers to 7-bit address
        // 0x20 on the bus.
        QVERIFY(b.adapter().bus().targets().front()->respondsTo(0x20));

        b.reset();
        click(w, QStringLiteral("btnReadReg2"));
        // Reading register 2 takes a single packet with the write address E6, the register 02 and
        // the read address E7; nothing else is sent.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 01 E6 E7 02")});
        QCOMPARE(lamp(w, QStringLiteral("edtReg2")), QStringLiteral("05"));
        QVERIFY(checked(w, QStringLiteral("chbBusOK")));
        QVERIFY(checked(w, QStringLiteral("chbIntIn")));
        QVERIFY(!checked(w, QStringLiteral("chbBusLost")));
        // The status lamps cannot be toggled by the user, like the PCA9545 interrupt lamps.
        QVERIFY(!child<QCheckBox>(w, QStringLiteral("chbBusOK"))->isEnabledTo(w));

        // Master 1 takes the bus; reading register 1 with Auto Write on
        // shows it and writes nothing.
        sel->setOtherMaster(true, false);
        b.reset();
        click(w, QStringLiteral("btnReadReg1"));
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(lamp(w, QStringLiteral("edtReg1")), QStringLiteral("06"));
        const char* lampsOn[] = {"chbNMyGrab", "chbMyOnOff"};
        const char* lampsOff[] = {"chbMyGrab", "chbNMyOnOff", "chbBusInit", "chbMyTestOn", "chbNMyTestOn"};
        for (const char* l : lampsOn)
            QVERIFY2(checked(w, QString::fromLatin1(l)), l);
        for (const char* l : lampsOff)
            QVERIFY2(!checked(w, QString::fromLatin1(l)), l);
        QCOMPARE(sel->connectedChannels(), 0u);
        QVERIFY(!b.adapter().bus().targets().front()->respondsTo(0x20));
    }

    void masterSelectorRegisterZeroReadWritesNothing()
    {
        SelectorBench b;
        auto sel = std::make_shared<sim::MasterSelector>(0);
        b.attach(sel);
        auto* w = b.open<TfrmPCA9541>(QStringLiteral("mnuPCA9541"), QStringLiteral("frmPCA9541"));
        // Turning Auto Write off directly, so the mask click below changes only the display and
        // the explicit Write sends register 0 as 0x01.
        w->chbAutoWrite->setAutoWrite(false);
        click(w, QStringLiteral("chbIntMsk"));
        QVERIFY(b.sent().empty());
        click(w, QStringLiteral("btnWriteReg0"));
        QCOMPARE(sel->reg(0), uint8_t(0x01));
        w->chbAutoWrite->setAutoWrite(true);
        click(w, QStringLiteral("chbIntMsk"));   // display 00 again, written
        QCOMPARE(sel->reg(0), uint8_t(0x00));
        QVERIFY(!checked(w, QStringLiteral("chbIntMsk")));
        // The chip holds INTINMSK again (written from outside the window).
        w->WriteByte(0, 0x01);
        b.reset();
        click(w, QStringLiteral("btnReadReg0"));
        // One packet: with Auto Write on, the read updates the mask box without writing it back.
        QCOMPARE(b.sent().size(), size_t(1));
        QVERIFY(checked(w, QStringLiteral("chbIntMsk")));
        QCOMPARE(lamp(w, QStringLiteral("edtReg0")), QStringLiteral("01"));
    }

    // A failed write turns Auto Write off; without an adapter the transport
    // says so and the status is 170.
    void masterSelectorFailedWriteTurnsAutoWriteOff()
    {
        SelectorBench b;
        auto* w = b.open<TfrmPCA9541>(QStringLiteral("mnuPCA9541"), QStringLiteral("frmPCA9541"));
        // No selector is attached, so this auto write is refused, and the refusal switches Auto
        // Write off.
        click(w, QStringLiteral("chbMyGrab"));   // nobody at 0xE0
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        // With Auto Write now off, this click sends nothing, yet the lamp shows both grab bits as
        // 03.
        click(w, QStringLiteral("chbNMyGrab"));
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(lamp(w, QStringLiteral("edtReg1")), QStringLiteral("03"));

        // Without an adapter, the next write fails in the transport; the user sees a message, the
        // reply status is 170, and Auto Write turns off again.
        b.unplug(b.plugged.id);
        b.reset();
        click(w, QStringLiteral("chbAutoWrite"));
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write On"));
        click(w, QStringLiteral("chbMyTestOn"));
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("No Hardware connected")});
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->replyStatus(), uint8_t(170));
    }
};

QTEST_MAIN(TestSwitchWindows)
#include "test_switch_windows.moc"
