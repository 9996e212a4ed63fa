// The PCA9556/PCA9557 and PCA8550-family windows end to end against their
// simulated chips: exact packets, chip registers, controls and status.

#include "chips/io/frm_pca8550.h"
#include "chips/io/frm_pca9556.h"
#include "chips/kit/hex_lamp_display.h"
#include "selector_bench.h"
#include "sim/agile_expanders.h"
#include "sim/nv_registers.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QLineEdit>

using i2c::TfrmPCA8550;
using i2c::TfrmPCA9556;
using Kind = sim::NvRegisterChip::Kind;

namespace {

// Exercises the PCA9556/PCA9557 and PCA8550-family windows on a SelectorBench with simulated
// chips, comparing exact packets, chip registers, control texts and the status panel. write9556
// and read9556 build one-byte register writes and reads for a given bus address, while the
// PCA8550-family packets are spelled out in hex. RefuseCommand wraps a RegisterChip and refuses
// one command byte, so a multi-register read can be made to fail part way. Pca9556Fixture puts a
// PCA9557 at 0x3E with inputs 0xC3 and selects that address in the window. Tests reset the bench's
// record between steps so each comparison sees only that step's packets.
Bytes write9556(uint8_t a, uint8_t r, uint8_t v) { return {0x01, 0x00, 0x00, 0x02, a, r, v}; }
Bytes read9556(uint8_t a, uint8_t r) { return {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, a, uint8_t(a | 1), r}; }

// Answers like the chip it wraps but refuses one command byte: a failure in
// the middle of Read All.
class RefuseCommand : public sim::I2cTarget {
public:
    RefuseCommand(std::shared_ptr<sim::RegisterChip> chip, uint8_t command) : m_chip(std::move(chip)), m_command(command) {}
    bool respondsTo(uint8_t a) const override { return m_chip->respondsTo(a); }
    bool start(uint8_t a) override
    {
        // A start with the low address bit clear (a write) arms m_first, so the next byte written
        // counts as the command byte; a read start disarms it.
        m_first = !(a & 1);
        return m_chip->start(a);
    }
    bool writeByte(uint8_t b) override
    {
        // Only the first byte after a write start is compared, so a later data byte equal to
        // m_command still passes.
        const bool command = m_first;
        m_first = false;
        // Returning false reports the byte as not acknowledged, and the wrapped chip never sees
        // it.
        if (refuse && command && b == m_command)
            return false;
        return m_chip->writeByte(b);
    }
    uint8_t readByte(bool acks) override { return m_chip->readByte(acks); }
    void stop() override { m_chip->stop(); }
    void restartedElsewhere() override { m_chip->restartedElsewhere(); }
    // Set to false to pass every byte through to the wrapped chip.
    bool refuse = true;

private:
    std::shared_ptr<sim::RegisterChip> m_chip;
    uint8_t m_command;
    bool m_first = false;
};

struct Pca9556Fixture {
    SelectorBench b;
    // Address 7 places the chip at 0x3E, which the constructor selects as combo item 7.
    std::shared_ptr<sim::RegisterChip> chip = sim::makePCA9557(7);   // 0x3E
    TfrmPCA9556* w = nullptr;

    Pca9556Fixture()
    {
        // The inputs 0xC3 show up in the Read All test through the polarity register.
        chip->setInputPins(0, 0xC3);
        b.attach(chip);
        w = b.open<TfrmPCA9556>(QStringLiteral("mnuPCA9557"), QStringLiteral("frmPCA9556"));
        choose(w, QStringLiteral("cmbAddress"), 7);
    }
};

} // namespace

class TestExpanderWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pca9556FreshWindowWritesItsDefaults()
    {
        SelectorBench b;
        auto chip = sim::makePCA9556(0);   // 0x30
        // The chip holds 5A and 00, yet the fresh window shows its own 00, F0 and FF, and XX for
        // the unread input.
        chip->setReg(1, 0x5A);
        chip->setReg(2, 0x00);
        b.attach(chip);
        auto* w = b.open<TfrmPCA9556>(QStringLiteral("mnuPCA9556"), QStringLiteral("frmPCA9556"));
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA9556 / PCA9557 I/O Expanders"));
        QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("0x30"));
        QCOMPARE(w->edit(0)->text(), QStringLiteral("XX"));
        QCOMPARE(w->edit(1)->text(), QStringLiteral("00"));
        QCOMPARE(w->edit(2)->text(), QStringLiteral("F0"));
        QCOMPARE(w->edit(3)->text(), QStringLiteral("FF"));
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(w->box(0, bit)->checkState(), Qt::PartiallyChecked);
            QCOMPARE(w->box(0, bit)->text(), QStringLiteral("Undefined"));
        }
        QCOMPARE(w->box(2, 7)->text(), QStringLiteral("Inverted"));
        QCOMPARE(w->box(2, 3)->text(), QStringLiteral("Not Inverted"));
        QCOMPARE(w->box(3, 0)->text(), QStringLiteral("Input"));

        // Write All sends the window's values for registers 1 to 3 in order, not the chip's, and
        // the chip ends holding them.
        click(w, QStringLiteral("btnWriteAll"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{write9556(0x30, 1, 0x00), write9556(0x30, 2, 0xF0),
                                               write9556(0x30, 3, 0xFF)}));
        QCOMPARE(chip->reg(1), uint8_t(0x00));
        QCOMPARE(chip->reg(2), uint8_t(0xF0));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
    }

    void pca9556TypingAndBoxes()
    {
        Pca9556Fixture f;
        // A lowercase digit is shown uppercase and sends nothing until the edit is left; it is
        // then padded to 0A and written, and bit 3 of 0x0A checks box 3 as High.
        type(f.w->edit(1), QStringLiteral("a"));
        QVERIFY(f.b.sent().empty());
        QCOMPARE(f.w->edit(1)->text(), QStringLiteral("A"));
        leave(f.w->edit(1));
        QCOMPARE(f.w->edit(1)->text(), QStringLiteral("0A"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{write9556(0x3E, 1, 0x0A)});
        QVERIFY(f.w->box(1, 3)->isChecked());
        QCOMPARE(f.w->box(1, 3)->text(), QStringLiteral("High"));

        f.b.reset();
        // The polarity edit writes as soon as it holds two digits, without being left.
        type(f.w->edit(2), QStringLiteral("70"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{write9556(0x3E, 2, 0x70)});
        // Each click flips bit 7 and writes the whole byte: 70 to F0, then back to 70.
        click(f.w, QStringLiteral("chbReg27"));
        QCOMPARE(f.w->edit(2)->text(), QStringLiteral("F0"));
        click(f.w, QStringLiteral("chbReg27"));
        QCOMPARE(f.w->edit(2)->text(), QStringLiteral("70"));
        QCOMPARE(f.w->box(2, 7)->text(), QStringLiteral("Not Inverted"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{write9556(0x3E, 2, 0x70), write9556(0x3E, 2, 0xF0),
                                                 write9556(0x3E, 2, 0x70)}));
        QCOMPARE(f.chip->reg(2), uint8_t(0x70));
    }

    void pca9556ReadAllWritesNothingBack()
    {
        Pca9556Fixture f;
        f.chip->setReg(1, 0x12);
        f.chip->setReg(2, 0x34);
        f.chip->setReg(3, 0xF0);
        click(f.w, QStringLiteral("btnReadAll"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{read9556(0x3E, 0), read9556(0x3E, 1), read9556(0x3E, 2),
                                                 read9556(0x3E, 3)}));
        // Pins 7..4 (inputs) C, pins 3..0 (outputs) 2, polarity 34.
        QCOMPARE(f.w->edit(0)->text(), QStringLiteral("F6"));
        QCOMPARE(f.w->edit(1)->text(), QStringLiteral("12"));
        QCOMPARE(f.w->edit(3)->text(), QStringLiteral("F0"));
        // Input nibble C and output nibble 2 give C2, and C2 XOR 34 is F6: bit 0 is 0, shown Low,
        // and bit 1 is 1, shown High.
        QCOMPARE(f.w->box(0, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(f.w->box(0, 0)->text(), QStringLiteral("Low"));
        QCOMPARE(f.w->box(0, 1)->checkState(), Qt::Checked);
        QCOMPARE(f.w->box(0, 1)->text(), QStringLiteral("High"));
        QVERIFY(f.w->chbAuto->isChecked());
        QCOMPARE(f.w->chbAuto->text(), QStringLiteral("Auto Write On"));

        // A single read of a changed register writes the value back once.
        f.chip->setReg(3, 0xE0);
        f.b.reset();
        // With Auto Write on, reading the changed 0xE0 sends the read and a write-back of 0xE0;
        // once the box turns it off, only the read goes out.
        click(f.w, QStringLiteral("btnReg3Read"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{read9556(0x3E, 3), write9556(0x3E, 3, 0xE0)}));
        click(f.w, QStringLiteral("chbAuto"));
        f.chip->setReg(3, 0xC0);
        f.b.reset();
        click(f.w, QStringLiteral("btnReg3Read"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{read9556(0x3E, 3)});
    }

    void pca9556ReadAllStopsAtTheFirstFailure()
    {
        SelectorBench b;
        auto chip = sim::makePCA9556(0);
        // Reading register 1 sends command 0x01, which the wrapper refuses, so Read All stops
        // after its second read with Data not acknowledged, and Auto Write stays on.
        auto refuser = std::make_shared<RefuseCommand>(chip, 0x01);
        b.attach(refuser);
        auto* w = b.open<TfrmPCA9556>(QStringLiteral("mnuPCA9556"), QStringLiteral("frmPCA9556"));
        click(w, QStringLiteral("btnReadAll"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{read9556(0x30, 0), read9556(0x30, 1)}));
        QCOMPARE(b.panel(0), QStringLiteral("Data not acknowledged"));
        QVERIFY(w->chbAuto->isChecked());
        refuser->refuse = false;
        b.reset();
        click(w, QStringLiteral("btnReadAll"));
        // With refusals off, all four reads go out.
        QCOMPARE(b.sent().size(), size_t(4));

        // Write All stops at the first failure too.
        b.reset();
        choose(w, QStringLiteral("cmbAddress"), 3);   // nobody at 0x36
        click(w, QStringLiteral("btnWriteAll"));
        // Write All stops after its first write with the address error, yet here Auto Write stays
        // on, unlike the PCAL windows' failed Write All.
        QCOMPARE(b.sent(), std::vector<Bytes>{write9556(0x36, 1, 0x00)});
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QVERIFY(w->chbAuto->isChecked());
    }

    void pca9556RefusesAnEmptyEdit()
    {
        Pca9556Fixture f;
        f.w->edit(3)->clear();
        // An empty edit refuses its write with one message and sends nothing; a box click on that
        // register is refused the same way and its box stays checked.
        click(f.w, QStringLiteral("btnReg3Write"));
        QVERIFY(f.b.sent().empty());
        QCOMPARE(f.b.services.messages.size(), 1);
        click(f.w, QStringLiteral("chbReg30"));
        QVERIFY(f.b.sent().empty());
        QCOMPARE(f.b.services.messages.size(), 2);
        QVERIFY(f.w->box(3, 0)->isChecked());
        // The refused Write gave its button back.
        f.w->edit(3)->setText(QStringLiteral("0F"));
        click(f.w, QStringLiteral("btnReg3Write"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{write9556(0x3E, 3, 0x0F)});
    }

    // ---- PCA8550 family -----------------------------------------------------------------------

    void pca8550BoxesBuildTheByte()
    {
        SelectorBench b;
        auto pca8550 = std::make_shared<sim::NvRegisterChip>(Kind::PCA8550);
        auto pca9559 = std::make_shared<sim::NvRegisterChip>(Kind::PCA9559, 1);   // 0x9A
        b.attach(pca8550);
        b.attach(pca9559);
        auto* w = b.open<TfrmPCA8550>(QStringLiteral("mnuPCA8550"), QStringLiteral("frmPCA8550"));
        QCOMPARE(w->windowTitle(), QStringLiteral("PCA8550 / PCA9559 / PCA9560 / PCA9561 Non-volatile Registers"));
        // The PCA8550 takes a bare data byte at 0x9C with no register byte: MuxDataC gives 04,
        // LatchA adds 10 for 14, and each click writes the whole byte, which lands in the chip's
        // EEPROM.
        click(w, QStringLiteral("chbMuxDataC"));
        click(w, QStringLiteral("chbLatchA"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{hexBytes("01 00 00 01 9C 04"), hexBytes("01 00 00 01 9C 14")}));
        QCOMPARE(w->edt8550Data->text(), QStringLiteral("14"));
        QCOMPARE(pca8550->eeprom(0), uint8_t(0x14));

        b.reset();
        // With the PCA9559's Auto Write off, boxes F and A build 0x21 in the edit without sending;
        // the write button then sends it to 0x9A, combo item 1.
        click(w, QStringLiteral("chb9559AutoWrite"));
        QCOMPARE(w->chb9559AutoWrite->text(), QStringLiteral("Auto Write Off"));
        click(w, QStringLiteral("chbPCA9559_F"));
        click(w, QStringLiteral("chbPCA9559_A"));
        QVERIFY(b.sent().empty());
        QCOMPARE(w->edt9559Data->text(), QStringLiteral("21"));
        choose(w, QStringLiteral("cmbPCA9559Address"), 1);
        click(w, QStringLiteral("AdvGlowButton1"));
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 9A 21")});
        QCOMPARE(pca9559->eeprom(0), uint8_t(0x21));
    }

    // A read sets the data byte as well as the boxes, so the next click
    // changes one bit of what was read.
    void pca8550ReadSetsTheDataByte()
    {
        SelectorBench b;
        auto pca8550 = std::make_shared<sim::NvRegisterChip>(Kind::PCA8550);
        pca8550->setEeprom(0, 0x1F);
        b.attach(pca8550);
        auto* w = b.open<TfrmPCA8550>(QStringLiteral("mnuPCA8550"), QStringLiteral("frmPCA8550"));
        // The read is a one-byte read from 0x9D with no command byte, and 1F checks every box in
        // the loop below.
        click(w, QStringLiteral("btn8550Read"));
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 20 00 01 9D")});
        QCOMPARE(w->edt8550Data->text(), QStringLiteral("1F"));
        for (QCheckBox* box : w->chb8550)
            QVERIFY(box->isChecked());
        b.reset();
        // MuxDataA clears bit 0 of the read value, so 1F becomes 1E and is written at once.
        click(w, QStringLiteral("chbMuxDataA"));
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 9C 1E")});
        QCOMPARE(w->edt8550Data->text(), QStringLiteral("1E"));
        QCOMPARE(pca8550->eeprom(0), uint8_t(0x1E));
    }

    void pca9561RegistersCommandsAndMux()
    {
        SelectorBench b;
        auto pca9561 = std::make_shared<sim::NvRegisterChip>(Kind::PCA9561, 3);   // 0x9E
        auto pca9560 = std::make_shared<sim::NvRegisterChip>(Kind::PCA9560, 0);   // 0x98
        pca9561->setMuxIn(0x2A);
        b.attach(pca9561);
        b.attach(pca9560);
        auto* w = b.open<TfrmPCA8550>(QStringLiteral("mnuPCA9561"), QStringLiteral("frmPCA8550"));
        // Item 3 selects the PCA9561 at 0x9E.
        choose(w, QStringLiteral("cmbPCA9561Address"), 3);
        type(w->edtEE[2], QStringLiteral("2C"));
        click(w, QStringLiteral("btnEEPROM2"));
        click(w, QStringLiteral("btnReadEEPROM1"));
        click(w, QStringLiteral("btnMuxIn"));
        choose(w, QStringLiteral("cmbSpecial"), 7);
        QCOMPARE(w->cmbSpecial->currentText(), QStringLiteral("MUX_SELECT overridden. Register 2"));
        click(w, QStringLiteral("btnPCA9561Write"));
        // The four packets are: 2C written to EEPROM register 2; command 01 with a one-byte read
        // for register 1; command FF with a read of the mux input, 2A; and command F8 from the
        // Special list, after which the mux outputs register 2's 2C.
        QCOMPARE(b.sent(), (std::vector<Bytes>{hexBytes("01 00 00 02 9E 02 2C"), hexBytes("01 40 00 01 00 01 9E 9F 01"),
                                               hexBytes("01 40 00 01 00 01 9E 9F FF"), hexBytes("01 00 00 01 9E F8")}));
        QCOMPARE(pca9561->eeprom(2), uint8_t(0x2C));
        QCOMPARE(w->edtEE[1]->text(), QStringLiteral("00"));
        QCOMPARE(w->edtMuxIn->text(), QStringLiteral("2A"));
        QCOMPARE(pca9561->command(), uint8_t(0xF8));
        QCOMPARE(pca9561->muxOut(), uint8_t(0x2C));
        QCOMPARE(w->PCA9560Address, uint8_t(0x98));

        // The PCA9560: Write All and Read All of both bytes, its command.
        b.reset();
        type(w->edt9560EE[0], QStringLiteral("12"));
        type(w->edt9560EE[1], QStringLiteral("34"));
        click(w, QStringLiteral("AdvGlowButton6"));
        // Write All sends both EEPROM bytes from register 0 in one packet; Read All writes command
        // 00 and reads two bytes.
        QCOMPARE(b.sent(), std::vector<Bytes>{hexBytes("01 00 00 03 98 00 12 34")});
        pca9560->setEeprom(1, 0x21);
        click(w, QStringLiteral("AdvGlowButton5"));
        QCOMPARE(b.sent().back(), hexBytes("01 40 00 01 00 02 98 99 00"));
        QCOMPARE(w->edt9560EE[0]->text(), QStringLiteral("12"));
        QCOMPARE(w->edt9560EE[1]->text(), QStringLiteral("21"));
        choose(w, QStringLiteral("cmbPCa9560Special"), 2);
        // Special item 2 sends command FE on its own.
        click(w, QStringLiteral("btnPCA9560Write"));
        QCOMPARE(b.sent().back(), hexBytes("01 00 00 01 98 FE"));
        QCOMPARE(pca9560->command(), uint8_t(0xFE));
    }

    void pca8550FailuresChangeNothing()
    {
        SelectorBench b;
        auto pca9560 = std::make_shared<sim::NvRegisterChip>(Kind::PCA9560, 0);
        b.attach(pca9560);
        auto* w = b.open<TfrmPCA8550>(QStringLiteral("mnuPCA9560"), QStringLiteral("frmPCA8550"));
        // An empty EEPROM edit is refused; nothing goes out.
        w->edt9560EE[1]->clear();
        click(w, QStringLiteral("AdvGlowButton6"));
        click(w, QStringLiteral("btn9560WEE1"));
        QVERIFY(b.sent().empty());
        QCOMPARE(b.services.messages.size(), 2);
        // A short reply to Read All shows nothing.
        b.adapter().injectFault(Fault::ShortReply, 2);
        click(w, QStringLiteral("AdvGlowButton5"));
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        QCOMPARE(w->edt9560EE[0]->text(), QStringLiteral("FF"));
        QVERIFY(w->edt9560EE[1]->text().isEmpty());
        // The PCA8550's Auto Write stays on after the failed read.
        QVERIFY(w->chb8550AutoWrite->isChecked());
    }
};

QTEST_MAIN(TestExpanderWindows)
#include "test_expander_windows.moc"
