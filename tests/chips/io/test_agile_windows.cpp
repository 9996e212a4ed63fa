// The agile I/O expander windows (PCAL9538A, PCAL9555A and PCAL6524
// families) end to end against the simulated PCAL chips: exact packets,
// the chips' registers, the controls and the status panel.

#include "chips/kit/bit_view.h"
#include "chips/io/frm_pcal6524.h"
#include "chips/io/frm_pcal9538a.h"
#include "chips/io/frm_pcal9555a.h"
#include "selector_bench.h"
#include "sim/agile_expanders.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>

using i2c::TfrmPCAL6524;
using i2c::TfrmPCAL9538A;
using i2c::TfrmPCAL9555A;

namespace {

// Drives the PCAL I/O expander windows on a SelectorBench wired to simulated AgileExpander chips,
// and checks the exact packets sent, the chip's registers afterwards, the controls' texts and
// states and the status panel. The helpers build the expected packets. In wr and word, the fourth
// byte counts the bytes after the address: 2 for a register and value, 3 for a register and two
// values. In rd, the sixth byte is the number of bytes read, and it is followed by the write
// address, the read address with its low bit set, and the register. Each fixture attaches its chip
// unless told not to, then opens the window through its menu item. A test clicks, types or picks
// controls and compares f.b.sent() with helper-built packets, calling f.b.reset() between steps so
// each comparison sees only that step's packets.
Bytes wr(uint8_t a, uint8_t r, uint8_t v) { return {0x01, 0x00, 0x00, 0x02, a, r, v}; }
Bytes rd(uint8_t a, uint8_t r, uint8_t n = 1) { return {0x01, 0x40, 0x00, 0x01, 0x00, n, a, uint8_t(a | 1), r}; }

Bytes word(uint8_t a, uint8_t r, uint8_t v0, uint8_t v1) { return {0x01, 0x00, 0x00, 0x03, a, r, v0, v1}; }

struct Pcal9555Fixture {
    SelectorBench b;
    // Address 0 gives the 0x40 bus address that the 9555 tests' packets carry.
    std::shared_ptr<sim::AgileExpander> chip = sim::makeAgileExpander("PCAL9555A", 0);   // 0x40
    TfrmPCAL9555A* w = nullptr;
    // Passing false opens the window with nothing attached, so transfers to 0x40 go unanswered, as
    // the absent-chip tests check.
    explicit Pcal9555Fixture(bool attach = true)
    {
        if (attach)
            b.attach(chip);
        w = b.open<TfrmPCAL9555A>(QStringLiteral("mnuPCAL9555A"), QStringLiteral("frmPCAL9555A"));
    }
};

struct Pcal6524Fixture {
    SelectorBench b;
    std::shared_ptr<sim::AgileExpander> chip = sim::makeAgileExpander("PCAL6524", 0);   // 0x40
    TfrmPCAL6524* w = nullptr;
    Pcal6524Fixture()
    {
        b.attach(chip);
        w = b.open<TfrmPCAL6524>(QStringLiteral("mnuPCAL6524"), QStringLiteral("frmPCAL6524"));
    }
};

struct Pcal9538Fixture {
    SelectorBench b;
    // This family sits at 0xE0 rather than 0x40, and its packets use that address.
    std::shared_ptr<sim::AgileExpander> chip = sim::makeAgileExpander("PCAL9538A", 0);   // 0xE0
    TfrmPCAL9538A* w = nullptr;
    explicit Pcal9538Fixture(bool attach = true)
    {
        if (attach)
            b.attach(chip);
        w = b.open<TfrmPCAL9538A>(QStringLiteral("mnuPCAL9538"), QStringLiteral("frmPCAL9538A"));
    }
};

} // namespace

class TestAgileWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pcal9538aWritesAndReadsBack()
    {
        Pcal9538Fixture f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("PCAL6408A/PCAL9538/PCAL9554 8-bit Low Voltage I/O Expander"));
        // A fresh window shows an empty input edit and partially checked pin boxes until a read
        // fills them.
        QCOMPARE(f.w->edit(0x00)->text(), QString());
        QCOMPARE(f.w->box(0x00, 0)->checkState(), Qt::PartiallyChecked);
        click(f.w, QStringLiteral("btnReg3Write"));
        // The write button sends the window's starting value for register 3, 0xFF.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0xE0, 0x03, 0xFF)});

        // A single read writes a changed value back while Auto Write is on.
        f.chip->setReg(0x01, 0x3C);
        f.b.reset();
        click(f.w, QStringLiteral("btnReg1Read"));
        // With Auto Write on, reading 0x3C is followed by a write of the same value to the same
        // register; 0x3C has bit 2 set and bit 1 clear, hence High and Low.
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{rd(0xE0, 0x01), wr(0xE0, 0x01, 0x3C)}));
        QCOMPARE(f.w->box(0x01, 2)->text(), QStringLiteral("High"));
        QCOMPARE(f.w->box(0x01, 1)->text(), QStringLiteral("Low"));
        // This click turns Auto Write off, so the next read sends only the read packet while the
        // edit still shows the new value 3D.
        click(f.w, QStringLiteral("chbAuto"));
        f.chip->setReg(0x01, 0x3D);
        f.b.reset();
        click(f.w, QStringLiteral("btnReg1Read"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{rd(0xE0, 0x01)});
        QCOMPARE(f.w->edit(0x01)->text(), QStringLiteral("3D"));
    }

    void pcal9538aDriveStrength()
    {
        Pcal9538Fixture f;
        f.chip->setReg(0x41, 0x55);
        click(f.w, QStringLiteral("btnReg40Read"));
        // The 40h button reads both drive-strength registers, 0x40 then 0x41, as two one-byte
        // reads.
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{rd(0xE0, 0x40), rd(0xE0, 0x41)}));
        QCOMPARE(f.w->edit(0x41)->text(), QStringLiteral("55"));
        // Two bits per pin: 0x41 = 01 01 01 01, and combo 4 takes the lowest two bits of 0x41, 01,
        // shown as 0.50.
        QCOMPARE(f.w->cmbCC(4)->currentText(), QStringLiteral("0.50"));
        QVERIFY(f.w->chbAuto->isChecked());

        f.chip->setReg(0x41, 0xFF);
        click(f.w, QStringLiteral("btnReg40Read"));
        f.b.reset();
        // Index 1 puts 01 into pin 5's bits 3..2 of 0xFF, giving 1111 0111 = 0xF7; both drive
        // registers are written, 0x40 first with its unchanged 0xFF.
        pick(f.w->cmbCC(5), 1);   // "0.50"
        QCOMPARE(f.w->edit(0x41)->text(), QStringLiteral("F7"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{wr(0xE0, 0x40, 0xFF), wr(0xE0, 0x41, 0xF7)}));
        QCOMPARE(f.chip->reg(0x41), uint8_t(0xF7));
    }

    void pcal9538aBoxesAndExit()
    {
        Pcal9538Fixture f;
        // Checking the open-drain box for bit 0 writes 0x01 to 0x4F at once.
        click(f.w, QStringLiteral("chbODEN0"));
        QCOMPARE(f.w->edit(0x4F)->text(), QStringLiteral("01"));
        QCOMPARE(f.w->box(0x4F, 0)->text(), QStringLiteral("Open-Drain"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0xE0, 0x4F, 0x01)});

        f.b.reset();
        // A typed digit sends nothing; leaving the edit pads it to 05 and writes it, and bits 0
        // and 2 of 0x05 set box 2 to Enabled and box 1 to Disabled.
        type(f.w->edit(0x43), QStringLiteral("5"));
        QVERIFY(f.b.sent().empty());
        leave(f.w->edit(0x43));
        QCOMPARE(f.w->edit(0x43)->text(), QStringLiteral("05"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0xE0, 0x43, 0x05)});
        QCOMPARE(f.w->box(0x43, 2)->text(), QStringLiteral("Enabled"));
        QCOMPARE(f.w->box(0x43, 1)->text(), QStringLiteral("Disabled"));

        // A box click while the edit is empty is refused and sends nothing.
        f.b.reset();
        f.w->edit(0x45)->clear();
        click(f.w, QStringLiteral("chbM3"));
        QVERIFY(f.b.sent().empty());
        QCOMPARE(f.b.services.messages.size(), 1);
        // The box is left checked even though nothing was written.
        QVERIFY(f.w->box(0x45, 3)->isChecked());
    }

    // Read All with Auto Write on writes nothing; the interrupt status
    // shows a pin that changed.
    void pcal9538aReadAll()
    {
        Pcal9538Fixture f;
        // Pin 0 is low when the input is first read, then rises after the mask 0xFE is set, so the
        // chip has a change on pin 0 to report.
        f.chip->drivePins(0, 0xFF, 0x00);
        click(f.w, QStringLiteral("btnReg0Read"));
        f.chip->setReg(0x45, 0xFE);
        f.chip->drivePins(0, 0xFF, 0x01);
        f.b.reset();
        click(f.w, QStringLiteral("btnReadAll"));
        // Read All reads each register once in this order, twelve one-byte reads with no
        // write-back though Auto Write is on.
        std::vector<Bytes> expected;
        for (uint8_t r : {0x00, 0x01, 0x02, 0x03, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x4F})
            expected.push_back(rd(0xE0, r));
        QCOMPARE(f.b.sent(), expected);
        QCOMPARE(f.w->edit(0x00)->text(), QStringLiteral("01"));
        QCOMPARE(f.w->box(0x00, 0)->text(), QStringLiteral("High"));
        QCOMPARE(f.w->box(0x00, 1)->checkState(), Qt::Unchecked);
        QCOMPARE(f.w->edit(0x45)->text(), QStringLiteral("FE"));
        // Reading the input cleared the interrupt before its status was read.
        QCOMPARE(f.w->edit(0x46)->text(), QStringLiteral("00"));
        QVERIFY(f.w->chbAuto->isChecked());
        // Pin 0 falls again; reading 0x46 alone now shows the interrupt bit, and the record grows
        // by just that read, so the status read is not written back.
        f.chip->drivePins(0, 0xFF, 0x00);
        click(f.w, QStringLiteral("btnReg46Read"));
        QCOMPARE(f.w->edit(0x46)->text(), QStringLiteral("01"));
        QCOMPARE(f.w->box(0x46, 0)->text(), QStringLiteral("Int."));
        QCOMPARE(f.b.sent().size(), expected.size() + 1);
    }

    void pcal9538aChipAbsent()
    {
        Pcal9538Fixture f(false);
        click(f.w, QStringLiteral("btnReadAll"));
        // Read All stops after its first unanswered read, the edits keep their values such as FF
        // in 0x01, and a failed read leaves Auto Write on.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{rd(0xE0, 0x00)});
        QCOMPARE(f.b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(f.w->edit(0x01)->text(), QStringLiteral("FF"));
        QVERIFY(f.w->chbAuto->isChecked());
        f.b.reset();
        click(f.w, QStringLiteral("btnWriteAll"));
        // Write All also stops after its first write, but a failed write turns Auto Write off and
        // changes its label.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0xE0, 0x01, 0xFF)});
        QVERIFY(!f.w->chbAuto->isChecked());
        QCOMPARE(f.w->chbAuto->text(), QStringLiteral("Auto Write Off"));
    }

    // ---- PCAL9555A family ---------------------------------------------------------------------

    void pcal9555aEditsWriteAsTheyShould()
    {
        Pcal9555Fixture f;
        QCOMPARE(f.w->windowTitle(),
                 QStringLiteral("PCAL6416A/PCAL9535A/PCAL9555A/PCAL9539A 16-bit Low Voltage I/O Expanders"));
        QCOMPARE(f.w->cmbAddress->count(), 12);
        QCOMPARE(f.w->cmbAddress->itemText(11), QStringLiteral("0xEE"));
        click(f.w, QStringLiteral("btnWriteReg2"));
        // The port pair is written as one word, both bytes FF.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{word(0x40, 0x02, 0xFF, 0xFF)});

        f.b.reset();
        type(f.w->edit(0x02), QStringLiteral("A"));
        QVERIFY(f.b.sent().empty());
        // Leaving pads A to 0A and sends a one-byte write to 0x02 alone, not a word; the check
        // boxes follow the edit and are named by port and bit.
        leave(f.w->edit(0x02));
        QCOMPARE(f.w->edit(0x02)->text(), QStringLiteral("0A"));
        QCOMPARE(f.w->checkGroup(0x02)->value(), 0x0Au);
        QCOMPARE(f.w->checkGroup(0x02)->box(3)->text(), QStringLiteral("O0.3"));
        QCOMPARE(f.w->checkGroup(0x03)->box(7)->text(), QStringLiteral("O1.7"));

        // The pull selection edits write at the first digit.
        type(f.w->edit(0x48), QStringLiteral("A"));
        type(f.w->edit(0x48), QStringLiteral("A5"));
        // Besides the 0x02 write, 0x48 gets 0x0A from the first call and 0x0A then 0xA5 from the
        // second, and the chip ends at 0xA5.
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{wr(0x40, 0x02, 0x0A), wr(0x40, 0x48, 0x0A), wr(0x40, 0x48, 0x0A),
                                                 wr(0x40, 0x48, 0xA5)}));
        QCOMPARE(f.chip->reg(0x48), uint8_t(0xA5));
    }

    void pcal9555aReadAllThenOneBit()
    {
        Pcal9555Fixture f;
        f.chip->setReg(0x02, 0x5A);
        f.chip->setReg(0x40, 0x34);
        f.chip->setReg(0x41, 0x12);
        f.chip->drivePins(0, 0xFF, 0x81);
        click(f.w, QStringLiteral("btnReadAll"));
        std::vector<Bytes> expected;
        // Read All reads each even register as a two-byte pair, then 0x4F alone as one byte.
        for (uint8_t r : {0x00, 0x02, 0x04, 0x06, 0x40, 0x42, 0x44, 0x46, 0x48, 0x4A, 0x4C})
            expected.push_back(rd(0x40, r, 2));
        expected.push_back(rd(0x40, 0x4F));
        QCOMPARE(f.b.sent(), expected);
        QCOMPARE(f.w->edit(0x00)->text(), QStringLiteral("81"));
        QCOMPARE(f.w->checkGroup(0x00)->value(), 0x81u);
        QCOMPARE(f.w->edit(0x02)->text(), QStringLiteral("5A"));
        // The drive word is shown high byte first: 0x41 = 12 and 0x40 = 34 give 1234.
        QCOMPARE(f.w->edit(0x40)->text(), QStringLiteral("1234"));
        // Two bits per pin from 0x1234: pin 7 takes bits 15..14 = 00 (0.25), pin 0 bits 1..0 = 00
        // (0.25), pin 1 bits 3..2 = 01 (0.50), pin 2 bits 5..4 = 11 (1.00).
        QCOMPARE(f.w->driveCombo(0, 7)->currentText(), QStringLiteral("0.25"));
        QCOMPARE(f.w->driveCombo(0, 0)->currentText(), QStringLiteral("0.25"));
        QCOMPARE(f.w->driveCombo(0, 1)->currentText(), QStringLiteral("0.50"));
        QCOMPARE(f.w->driveCombo(0, 2)->currentText(), QStringLiteral("1.00"));

        f.b.reset();
        // Setting bit 7 of 0x5A gives 0xDA, written as one byte to 0x02.
        click(f.w, QStringLiteral("chb0x02_7"));   // "O0.7"
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0x40, 0x02, 0xDA)});
        f.b.reset();
        // Index 3 sets pin 7's bits 15..14 to 11, so 0x1234 becomes 0xD234, sent low byte first as
        // 34 D2; pin 6 keeps 01.
        pick(f.w->driveCombo(0, 7), 3);   // "1.00"
        QCOMPARE(f.w->edit(0x40)->text(), QStringLiteral("D234"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{word(0x40, 0x40, 0x34, 0xD2)});
        QCOMPARE(f.chip->reg(0x41), uint8_t(0xD2));
        QCOMPARE(f.w->driveCombo(0, 6)->currentText(), QStringLiteral("0.50"));

        f.b.reset();
        // The 40h button writes both drive words, 0x40 and then 0x42 with its starting FFFF.
        click(f.w, QStringLiteral("btnWriteReg40"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{word(0x40, 0x40, 0x34, 0xD2), word(0x40, 0x42, 0xFF, 0xFF)}));
    }

    // Display-only boxes cannot be toggled; reading the inputs writes nothing.
    void pcal9555aStatusBoxesAreDisplayOnly()
    {
        Pcal9555Fixture f;
        kit::BitView* status = f.w->checkGroup(0x4C);
        QTest::mouseClick(status->box(0), Qt::LeftButton);
        QVERIFY(!status->box(0)->isChecked());
        QCOMPARE(f.w->edit(0x4C)->text(), QStringLiteral("00"));
        click(f.w, QStringLiteral("btnReadReg0"));
        click(f.w, QStringLiteral("btnReadReg4C"));
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{rd(0x40, 0x00, 2), rd(0x40, 0x4C, 2)}));
    }

    // A drive word is written whole or not at all.
    void pcal9555aDriveWordIsPaddedOrRefused()
    {
        Pcal9555Fixture f;
        // Two typed digits make only half a drive word, so the 40h button writes 0x40, refuses
        // 0x42 and shows one message.
        type(f.w->edit(0x42), QStringLiteral("FF"));
        click(f.w, QStringLiteral("btnWriteReg40"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{word(0x40, 0x40, 0xFF, 0xFF)});
        QCOMPARE(f.b.services.messages.size(), 1);
        f.b.reset();
        // Leaving pads FF to 00FF and sends it low byte first; pin 4 of port 1 takes bits 9..8 =
        // 00 (0.25) and pin 3 bits 7..6 = 11 (1.00).
        leave(f.w->edit(0x42));
        QCOMPARE(f.w->edit(0x42)->text(), QStringLiteral("00FF"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{word(0x40, 0x42, 0xFF, 0x00)});
        QCOMPARE(f.w->driveCombo(1, 4)->currentText(), QStringLiteral("0.25"));
        QCOMPARE(f.w->driveCombo(1, 3)->currentText(), QStringLiteral("1.00"));
    }

    // The drive strength read reports its first failure even when the
    // second port reads fine, and Read All stops there.
    void pcal9555aDriveReadReportsTheFirstFailure()
    {
        Pcal9555Fixture f;
        // ReadRegister40 still reads the second port after the first fails, returns 1, and the
        // panel keeps the first read's error; the edit keeps FFFF.
        f.b.adapter().injectFault(Fault::NackAddress);
        QCOMPARE(f.w->ReadRegister40(), uint8_t(1));
        QCOMPARE(f.b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(f.b.sent().size(), size_t(2));
        QCOMPARE(f.w->edit(0x40)->text(), QStringLiteral("FFFF"));
    }

    void pcal9555aWriteAllWithoutTheChip()
    {
        Pcal9555Fixture f(false);
        // Without a chip, Write All stops after its first packet, the 0x02 word, and turns Auto
        // Write off.
        click(f.w, QStringLiteral("btnWriteAll"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{word(0x40, 0x02, 0xFF, 0xFF)});
        QCOMPARE(f.b.panel(0), QStringLiteral("Address not acknowledged"));
        QVERIFY(!f.w->chbAutoWrite->isChecked());
        QCOMPARE(f.w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
    }

    void pcal9555aHelp()
    {
        Pcal9555Fixture f;
        QString title;
        // The handler records the dialog's title and returns Accepted.
        f.b.services.dialogHandler = [&title](QDialog& d) {
            title = d.windowTitle();
            return int(QDialog::Accepted);
        };
        click(f.w, QStringLiteral("btnHelpReg4A"));
        // A help button opens the register dialog titled for its pair and sends nothing on the
        // bus.
        QCOMPARE(f.b.services.dialogs, QStringList{QStringLiteral("dlgOutputRegisters")});
        QCOMPARE(title, QStringLiteral("Interrupt mask register pair (4Ah, 4Bh)"));
        QVERIFY(f.b.sent().empty());
    }

    // ---- PCAL6524 -------------------------------------------------------------------------------

    void pcal6524GroupWritesSetTheAutoIncrementFlag()
    {
        Pcal6524Fixture f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("PCAL6524 Ultra low-voltage translating 24-bit IO Expander"));
        // There are six register pages, the fifth covering 70h-76h.
        QCOMPARE(f.w->pagRegisters->count(), 6);
        QCOMPARE(f.w->pagRegisters->tabText(4), QStringLiteral("        70h-76h"));
        type(f.w->edit(0x05), QStringLiteral("00"));
        type(f.w->edit(0x06), QStringLiteral("5A"));
        f.b.reset();
        click(f.w, QStringLiteral("btnWriteReg04"));
        // A group write ORs 0x80 into the starting register, 0x04 becoming 0x84, and sends 04..06
        // in one packet: FF, 00, 5A.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 00 00 04 40 84 FF 00 5A")});
        QCOMPARE(f.chip->reg(0x06), uint8_t(0x5A));

        f.b.reset();
        type(f.w->edit(0x75), QStringLiteral("03"));
        f.chip->setReg(0x76, 0x21);
        f.b.reset();
        click(f.w, QStringLiteral("btnWriteReg74"));
        // The 74h group covers 0x74 and 0x75 only, so the packet carries 0xF4 with 00 and 03 and
        // nothing for 0x76.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 00 00 03 40 F4 00 03")});
        f.chip->setReg(0x74, 0x11);
        f.b.reset();
        // This click turns Auto Write off, so the three-byte read from 0xF4 sends no write-back.
        click(f.w, QStringLiteral("chbAutoWrite"));
        click(f.w, QStringLiteral("btnReadRegister74"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 03 40 41 F4")});
        QCOMPARE(f.w->edit(0x74)->text(), QStringLiteral("11"));
        QCOMPARE(f.w->edit(0x76)->text(), QStringLiteral("00"));
    }

    void pcal6524CombosWriteOneRegister()
    {
        Pcal6524Fixture f;
        // Two bits per pin: index 1 puts 01 in pin 1's bits 3..2, giving 0x04, written as one byte
        // without the 0x80 flag.
        pick(f.w->combo(0x60, 1), 1);   // "rising edge"
        QCOMPARE(f.w->edit(0x60)->text(), QStringLiteral("04"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0x40, 0x60, 0x04)});

        f.chip->setReg(0x40, 0x1B);
        f.b.reset();
        click(f.w, QStringLiteral("btnReadReg40"));
        // The six drive registers from 0x40 come in one read flagged 0xC0, and no write-back
        // follows.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 06 40 41 C0")});
        // 0x1B = 00 01 10 11: pin 0's 11 shows 1.00, pin 1's 10 shows 0.75, pin 2's 01 shows 0.50
        // and pin 3's 00 shows 0.25.
        const char* shown[] = {"1.00", "0.75", "0.50", "0.25"};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(f.w->combo(0x40, k)->currentText(), QString::fromLatin1(shown[k]));
        QCOMPARE(f.w->edit(0x40)->text(), QStringLiteral("1B"));
        QCOMPARE(f.b.sent().size(), size_t(1));
    }

    // Reading a writing group with Auto Write on writes the changed values
    // back; the interrupt status never.
    void pcal6524ReadsAndWriteBacks()
    {
        Pcal6524Fixture f;
        f.chip->setReg(0x04, 0x12);
        f.chip->setReg(0x05, 0x34);
        f.chip->setReg(0x06, 0x56);
        click(f.w, QStringLiteral("btnReadRegister04"));
        // The group is read in one packet from 0x84; with Auto Write on, each of the three values
        // is then written back in its own packet.
        QCOMPARE(f.b.sent(), (std::vector<Bytes>{hexBytes("01 40 00 01 00 03 40 41 84"), wr(0x40, 0x04, 0x12),
                                                 wr(0x40, 0x05, 0x34), wr(0x40, 0x06, 0x56)}));
        QCOMPARE(f.w->checkGroup(0x05)->value(), 0x34u);
        QCOMPARE(f.w->RegisterShadow[0x06], uint8_t(0x56));

        f.b.reset();
        f.chip->setReg(0x54, 0xFE);
        f.chip->drivePins(0, 0xFF, 0x00);   // pin 0.0 falls from its floating high
        // With 0x54 = 0xFE and pin 0.0 falling, the status read from 0xD8 shows 01 and writes
        // nothing back.
        click(f.w, QStringLiteral("btnReadReg58"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 03 40 41 D8")});
        QCOMPARE(f.w->edit(0x58)->text(), QStringLiteral("01"));

        // Interrupt Clear: box 0.0 writes 0x01 to register 0x68.
        f.b.reset();
        click(f.w, QStringLiteral("chb0x68_0"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{wr(0x40, 0x68, 0x01)});
        QCOMPARE(f.chip->reg(0x58), uint8_t(0x00));
    }

    void pcal6524ReadAllInOrder()
    {
        Pcal6524Fixture f;
        // This click turns Auto Write off, so the list holds reads only.
        click(f.w, QStringLiteral("chbAutoWrite"));
        click(f.w, QStringLiteral("btnReadAll"));
        // Groups are read with the 0x80 flag and their byte counts; 0x5C and 0x76 are read alone,
        // one byte without the flag.
        const std::vector<Bytes> expected{
            hexBytes("01 40 00 01 00 03 40 41 80"), hexBytes("01 40 00 01 00 03 40 41 84"),
            hexBytes("01 40 00 01 00 03 40 41 88"), hexBytes("01 40 00 01 00 03 40 41 8C"),
            hexBytes("01 40 00 01 00 06 40 41 C0"), hexBytes("01 40 00 01 00 03 40 41 C8"),
            hexBytes("01 40 00 01 00 03 40 41 CC"), hexBytes("01 40 00 01 00 03 40 41 D0"),
            hexBytes("01 40 00 01 00 03 40 41 D4"), hexBytes("01 40 00 01 00 03 40 41 D8"),
            hexBytes("01 40 00 01 00 01 40 41 5C"), hexBytes("01 40 00 01 00 06 40 41 E0"),
            hexBytes("01 40 00 01 00 03 40 41 EC"), hexBytes("01 40 00 01 00 03 40 41 F0"),
            hexBytes("01 40 00 01 00 03 40 41 F4"), hexBytes("01 40 00 01 00 01 40 41 76")};
        QCOMPARE(f.b.sent(), expected);
        QCOMPARE(f.w->edit(0x00)->text(), QStringLiteral("FF"));
        QCOMPARE(f.w->edit(0x6C)->text(), QStringLiteral("FF"));
        QCOMPARE(f.b.panel(0), QStringLiteral("Transmission successful"));
    }

    void pcal6524DeviceIdAndReset()
    {
        Pcal6524Fixture f;
        click(f.w, QStringLiteral("btnReadDeviceID"));
        // The ID read sends one byte to 0xF8, the chip's address with its low bit set (41 for
        // 0x40, 43 later for 0x42), and reads three bytes back.
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 03 F8 F9 41")});
        QCOMPARE(f.w->DeviceID[1]->text(), QStringLiteral("08"));
        QCOMPARE(f.w->lblManufacturer->text(), QStringLiteral("Manufacturer ID : 0x000"));
        QCOMPARE(f.w->lblPartID->text(), QStringLiteral("Part ID : 0x106"));
        QCOMPARE(f.w->lblRev->text(), QStringLiteral("Revision : 0x0"));

        // A chip at 0x42 whose ID is 12 34 56.
        sim::RegisterChip::Config c;
        // The 7-bit address 0x21 is 0x42 on the bus.
        c.address = 0x21;
        c.deviceId = std::array<uint8_t, 3>{0x12, 0x34, 0x56};
        f.b.attach(std::make_shared<sim::RegisterChip>(c));
        choose(f.w, QStringLiteral("cmbAddress"), 1);
        f.b.reset();
        click(f.w, QStringLiteral("btnReadDeviceID"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 40 00 01 00 03 F8 F9 43")});
        QCOMPARE(f.w->DeviceID[0]->text(), QStringLiteral("12"));
        QCOMPARE(f.w->DeviceID[2]->text(), QStringLiteral("56"));
        // From 12 34 56: the manufacturer is the first 12 bits, 0x123; the part ID is the next 9
        // bits, 0100 01010 = 0x08A; the revision is the last 3 bits, 110 = 6.
        QCOMPARE(f.w->lblManufacturer->text(), QStringLiteral("Manufacturer ID : 0x123"));
        QCOMPARE(f.w->lblPartID->text(), QStringLiteral("Part ID : 0x08A"));
        QCOMPARE(f.w->lblRev->text(), QStringLiteral("Revision : 0x6"));

        // Another address: nobody answers, the texts stay.
        choose(f.w, QStringLiteral("cmbAddress"), 2);
        click(f.w, QStringLiteral("btnReadDeviceID"));
        // A failed ID read leaves the labels as they were.
        QCOMPARE(f.b.panel(0), QStringLiteral("Data not acknowledged"));
        QCOMPARE(f.w->lblRev->text(), QStringLiteral("Revision : 0x6"));

        f.chip->setReg(0x04, 0x00);
        f.b.reset();
        // Reset is byte 0x06 sent to the general-call address 0x00, and it brings register 0x04
        // from the 0x00 set above back to 0xFF.
        click(f.w, QStringLiteral("btnReset"));
        QCOMPARE(f.b.sent(), std::vector<Bytes>{hexBytes("01 00 00 01 00 06")});
        QCOMPARE(f.chip->reg(0x04), uint8_t(0xFF));
        QCOMPARE(f.b.panel(0), QStringLiteral("Transmission successful"));
    }
};

QTEST_MAIN(TestAgileWindows)
#include "test_agile_windows.moc"
