// The PCA24S08 and PCA34C02 windows against their chip models: the memory
// end to end, the PCA24S08's security registers (packing, reading,
// writing, Auto Write, access protection), the PCA34C02's protection
// states and command addresses.

#include "small_bench.h"

#include "core/i2c_packets.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>

using i2c::Tfrm24S08;
using i2c::TfrmPCA34C02;

namespace {
// The status text expected after each successful transfer.
const QString kOk = QStringLiteral("Transmission successful");
} // namespace

class TestSmallPca : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pca24s08Memory();
    void securityPacking_data();
    void securityPacking();
    void securityRegistersOnTheChip();
    void accessProtection();
    void pca34c02States_data();
    void pca34c02States();
    void pca34c02CommandAddresses_data();
    void pca34c02CommandAddresses();
    void pca34c02ShortRawFile();
};

void TestSmallPca::pca24s08Memory()
{
    SmallBench b;
    // Chip model from its default Config on the bench clock. Attaching it lets the window's
    // packets reach it.
    auto chip = std::make_shared<sim::Pca24s08>(sim::Pca24s08::Config{}, b.clock);
    b.sim().attach(chip);
    auto* w = b.openSmall<Tfrm24S08>(QStringLiteral("mnuPCA24S08"));
    QVERIFY(w);
    const Bytes image = MemoryBench::pattern(1024, 24);
    w->image().setImage(image);
    // Transcript and services are cleared so the counts below cover only Write All.
    b.sim().clearTranscript();
    b.services.clear();
    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    QCOMPARE(b.status(), kOk);
    QCOMPARE(chip->contents(), image);
    // 64 writes for 1024 bytes means 16 bytes per page, with one sleep after each page.
    QCOMPARE(int(b.packets(0x00).size()), 64);
    QCOMPARE(b.services.sleeps.size(), 64);
    // Packet 17 starts at 17 × 16 = 0x110, offset 0x10 in block 1. So byte 4 carries device
    // address A8 + 2 × 1 = AA and byte 5 carries word 0x10.
    QCOMPARE(b.packets(0x00)[17][4], uint8_t(0xAA));   // block 1, page 1
    QCOMPARE(b.packets(0x00)[17][5], uint8_t(0x10));

    w->image().fillAll(0);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnRead, Qt::LeftButton);
    QCOMPARE(w->image().imageCopy(), image);
    const auto reads = b.packets(0x40);
    // One read per 256-byte block. Bytes 4 and 5 give length 01 00, then write address A8 + 2k and
    // the same with bit 0 set, followed by two zero bytes.
    QCOMPARE(int(reads.size()), 4);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(reads[size_t(k)], SmallBench::bytes({1, 0x40, 0, 1, 1, 0, 0xA8 + 2 * k, 0xA9 + 2 * k, 0, 0}));
    // Verify reads the chip again and compares it with the window's image.
    QTest::mouseClick(w->btnVerify, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Verification Successful"));

    // Byte 0x2F5 is word F5 of the device at AC.
    w->grid().goTo(0x2F5);
    // Block 2 gives A8 + 2 × 2 = AC, the device in the packet below; the label shows the whole
    // image offset.
    QCOMPARE(w->lblWordAddress->text(), QStringLiteral("02F5"));
    w->image().setByte(0x2F5, 0x42);
    QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
    // Write One sends a single-byte write of the edited byte with the same block addressing.
    QCOMPARE(b.sim().sentPackets().back(), core::i2c::writeBytePacket(0xAC, 0xF5, 0x42));
    QCOMPARE(chip->byte(0x2F5), uint8_t(0x42));

    // The .mem record of the large windows with the part's fixed settings.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s08.mem"));
    // The queued name is what the save dialog returns.
    b.services.saveNames.enqueue(name);
    QVERIFY(w->mnuEESaveAs);
    w->mnuSaveAsClick();
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // This header is 26 bytes, two more than the small windows' record.
    QCOMPARE(file.size(), 26 + 1024);
    QCOMPARE(file.mid(18, 8), QByteArray::fromHex("a8000a0000041000"));
}

void TestSmallPca::securityPacking_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<int>("byte");
    // Each row gives a register and its packed byte. 0x32 is PB 2, RF 3 and 0x21 is PB 1, RF 2, so
    // PB sits in the low bits and RF from bit 4. SB is bit 7, as 0xB2 against 0x32 shows.
    QTest::newRow("reg 3: read only, no RFID limits, SB") << 3 << 0xB2;
    QTest::newRow("reg 3 without SB") << 3 << 0x32;
    QTest::newRow("reg 0 all clear") << 0 << 0x00;
    QTest::newRow("reg 7 PB 1 RF 2") << 7 << 0x21;
    // PBAP 3 in the low bits plus SBAP as bit 7 give 0x83.
    QTest::newRow("reg 8 PBAP 3 SBAP") << 8 << 0x83;
    // WPN7 is bit 7 and WPN0 bit 0; securityPacking checks that the first checkbox is WPN7.
    QTest::newRow("reg 9 WPN7 and WPN0") << 9 << 0x81;
    QTest::newRow("reg 9 all") << 9 << 0xFF;
    QTest::newRow("reg 10 DE and TAMPER") << 10 << 0x81;
    QTest::newRow("reg 10 DC") << 10 << 0x40;
}

void TestSmallPca::securityPacking()
{
    QFETCH(int, reg);
    QFETCH(int, byte);
    SmallBench b;
    auto* w = b.openSmall<Tfrm24S08>(QStringLiteral("mnuPCA24S08"));
    b.sim().clearTranscript();
    // Auto Write is on before loading. The empty transcript then shows that ReadSecurityFeature
    // sends nothing even with Auto Write on.
    w->chbAuto->setChecked(true);
    // ReadSecurityFeature unpacks the byte into the register's controls and SecurityFeature packs
    // them again. Equality checks both directions.
    w->ReadSecurityFeature(reg, uint8_t(byte));
    QCOMPARE(int(w->SecurityFeature(reg)), byte);
    // Set from code: nothing is written, and the other registers stay.
    QVERIFY(b.sim().sentPackets().empty());
    // Registers 0 to 10, eleven in all.
    for (int n = 0; n < 11; ++n)
        if (n != reg)
            QCOMPARE(int(w->SecurityFeature(n)), 0);
    if (reg == 3) {
        // 0xB2 and 0x32 both select entry 2 of PB and entry 3 of RF.
        QCOMPARE(w->cmbPB[3]->currentText(), QStringLiteral("2: Read only"));
        QCOMPARE(w->cmbRF[3]->currentText(), QStringLiteral("3: No RFID restrictions"));
        QCOMPARE(w->chbSB[3]->isChecked(), bool(byte & 0x80));
    }
    if (reg == 9)
        QCOMPARE(w->chbWriteProtectionItems[0]->text(), QStringLiteral("WPN7"));
}

void TestSmallPca::securityRegistersOnTheChip()
{
    SmallBench b;
    auto* w = b.openSmall<Tfrm24S08>(QStringLiteral("mnuPCA24S08"));
    // No part at B8: Write Security stops at register 0.
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWriteSecurity, Qt::LeftButton);
    // Only register 0 is sent. The unacknowledged address ends the loop before registers 1 to 10.
    QCOMPARE(b.sim().sentPackets().size(), size_t(1));
    QCOMPARE(b.status(), QStringLiteral("Address not acknowledged"));

    auto chip = std::make_shared<sim::Pca24s08>(sim::Pca24s08::Config{}, b.clock);
    b.sim().attach(chip);
    // The delivered state reads back into the controls.
    QTest::mouseClick(w->btnReadSecurity, Qt::LeftButton);
    QCOMPARE(b.status(), kOk);
    // Index 3 in PB[5], RF[5] and PBAP is the state the model's default Config holds.
    QCOMPARE(w->cmbPB[5]->currentIndex(), 3);
    QCOMPARE(w->cmbRF[5]->currentIndex(), 3);
    QCOMPARE(w->cmbPBAP->currentIndex(), 3);

    // Write Security writes all eleven as packed.
    w->ReadSecurityFeature(9, 0x81);
    w->ReadSecurityFeature(10, 0xC1);
    w->ReadSecurityFeature(2, 0x22);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWriteSecurity, Qt::LeftButton);
    QCOMPARE(b.sim().sentPackets().size(), size_t(11));
    // Register n is written at word n of device B8, so packet 9 carries register 9's packed value.
    QCOMPARE(b.sim().sentPackets()[9], core::i2c::writeBytePacket(0xB8, 9, 0x81));
    QCOMPARE(int(chip->securityRegister(9)), 0x81);
    QCOMPARE(int(chip->securityRegister(10)), 0xC1);
    QCOMPARE(int(chip->securityRegister(2)), 0x22);

    // Auto Write: a user choice writes its register at once; off, nothing.
    b.sim().clearTranscript();
    // activated is what a user choice signals, and setCurrentIndex does not emit it, hence the
    // explicit emit. With Auto Write off it sends nothing.
    w->cmbRF[5]->setCurrentIndex(1);
    Q_EMIT w->cmbRF[5]->activated(1);
    QVERIFY(b.sim().sentPackets().empty());
    w->chbAuto->setChecked(true);
    w->cmbRF[5]->setCurrentIndex(2);
    Q_EMIT w->cmbRF[5]->activated(2);
    // With Auto Write on, exactly one packet is sent, for the register this combo box belongs to.
    QCOMPARE(b.sim().sentPackets().size(), size_t(1));
    QCOMPARE(int(chip->securityRegister(5)), w->SecurityFeature(5));
    // Register 10 held 0xC1 after Write Security. Clicking item 1 clears bit 6 and writes 0x81, so
    // these items also count down from bit 7.
    w->chbDetectionItems[1]->click();
    QCOMPARE(b.sim().sentPackets().back(), core::i2c::writeBytePacket(0xB8, 10, 0x81));
    // Reading with Auto Write on writes nothing back.
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnReadSecurity, Qt::LeftButton);
    // Every packet carries 0x40 as its second byte, as all reads above do. Loading the controls
    // with Auto Write on therefore sends no writes.
    for (const Bytes& p : b.sim().sentPackets())
        QCOMPARE(p[1], uint8_t(0x40));
    // Index 2 comes back because the chip holds what Auto Write sent.
    QCOMPARE(w->cmbRF[5]->currentIndex(), 2);
}

void TestSmallPca::accessProtection()
{
    SmallBench b;
    auto chip = std::make_shared<sim::Pca24s08>(sim::Pca24s08::Config{}, b.clock);
    b.sim().attach(chip);
    // Byte 0x100 is taken before any write, to show later that the refused page left it alone.
    const uint8_t fresh = chip->byte(0x100);
    // Sector 2 (0x100 ... 0x17F) read only for the I²C port.
    chip->setSecurityRegister(2, 0x32);
    auto* w = b.openSmall<Tfrm24S08>(QStringLiteral("mnuPCA24S08"));
    w->image().fillAll(0x00);
    b.services.clear();
    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
    QCOMPARE(b.services.sleeps.size(), 16);   // blocks 0 written, the first page of sector 2 refused
    // Byte 0x0FF, the end of the sixteen pages written, holds the new 0; byte 0x100 is unchanged.
    QCOMPARE(chip->byte(0x0FF), uint8_t(0x00));
    QCOMPARE(chip->byte(0x100), fresh);
    // A locked register (SB) refuses a new value.
    chip->setSecurityRegister(4, 0xB3);
    QVERIFY(w->cmbPB[4]);
    // The controls ask for 0x30, which clears SB, while the chip's register is locked.
    w->ReadSecurityFeature(4, 0x30);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWriteSecurity, Qt::LeftButton);
    // Registers 0 to 4 are sent; the refusal at register 4 ends Write Security before 5 to 10.
    QCOMPARE(b.sim().sentPackets().size(), size_t(5));
    QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
    QCOMPARE(int(chip->securityRegister(4)), 0xB3);
}

void TestSmallPca::pca34c02States_data()
{
    QTest::addColumn<QStringList>("steps");   // buttons clicked in order
    QTest::addColumn<bool>("rwp");
    QTest::addColumn<bool>("pwp");
    QTest::addColumn<QString>("lastStatus");  // after the steps
    QTest::addColumn<bool>("lowerWritable");
    QTest::addColumn<QString>("rwpLabel");    // after Read RWP
    QTest::addColumn<QString>("pwpLabel");    // after Read PWP

    // After a read the label shows "00" when that protection is set and "FF" when not. An empty
    // lastStatus means no status is compared.
    QTest::newRow("delivered") << QStringList{} << false << false << "" << true << "FF" << "FF";
    QTest::newRow("RWP set") << QStringList{"btnWriteRWP"} << true << false << "Transmission successful" << false
                             << "00" << "FF";
    QTest::newRow("RWP set and cleared") << QStringList{"btnWriteRWP", "btnClearRWP"} << false << false
                                         << "Transmission successful" << true << "FF" << "FF";
    QTest::newRow("PWP set") << QStringList{"btnWritePWP"} << false << true << "Transmission successful" << false
                             << "FF" << "00";
    // Once PWP is set, Clear RWP's address gets no acknowledge and PWP stays; RWP cannot be set
    // afterwards either.
    QTest::newRow("PWP cannot be cleared") << QStringList{"btnWritePWP", "btnClearRWP"} << false << true
                                           << "Address not acknowledged" << false << "FF" << "00";
    QTest::newRow("no RWP after PWP") << QStringList{"btnWritePWP", "btnWriteRWP"} << false << true
                                      << "Address not acknowledged" << false << "FF" << "00";
}

void TestSmallPca::pca34c02States()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, rwp);
    QFETCH(bool, pwp);
    QFETCH(QString, lastStatus);
    QFETCH(bool, lowerWritable);
    QFETCH(QString, rwpLabel);
    QFETCH(QString, pwpLabel);

    SmallBench b;
    auto chip = std::make_shared<sim::Pca34c02>(sim::Pca34c02::Config{}, b.clock);   // pins 111: "AE"
    b.sim().attach(chip);
    auto* w = b.openSmall<TfrmPCA34C02>(QStringLiteral("mnuPCA34C02"));
    QVERIFY(w);
    QCOMPARE(w->cmbAddress->currentText(), QStringLiteral("AE"));
    for (const QString& step : steps) {
        // Buttons are found by object name, so each step string must match a QPushButton's
        // objectName.
        QTest::mouseClick(w->findChild<QPushButton*>(step), Qt::LeftButton);
        b.services.sleep(10);   // the command's write cycle
    }
    if (!lastStatus.isEmpty())
        QCOMPARE(b.status(), lastStatus);
    QCOMPARE(chip->reversibleProtection(), rwp);
    QCOMPARE(chip->permanentProtection(), pwp);

    // The state reads: the status bar keeps its text, only the label moves.
    const QString before = b.status();
    QTest::mouseClick(w->btnReadRWP, Qt::LeftButton);
    QTest::mouseClick(w->btnReadPWP, Qt::LeftButton);
    QCOMPARE(w->lblReadRWP->text(), rwpLabel);
    QCOMPARE(w->lblReadPWP->text(), pwpLabel);
    // The reads change only the labels; the status left by the steps stays.
    QCOMPARE(b.status(), before);

    // Write All: 16 pages of 16; a protected lower half refuses the first.
    const Bytes image = MemoryBench::pattern(256, 34);
    w->image().setImage(image);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWrite, Qt::LeftButton);
    if (lowerWritable) {
        QCOMPARE(b.status(), kOk);
        QCOMPARE(chip->memory().contents(), image);
        // 256 bytes at 16 per page make 16 writes, the last at word 0xF0 = 15 × 16.
        const auto writes = b.packets(0x00);
        QCOMPARE(int(writes.size()), 16);
        QCOMPARE(writes[15][5], uint8_t(0xF0));
        QCOMPARE(b.bar().progressPosition(), 100);
        QTest::mouseClick(w->btnVerify, Qt::LeftButton);
        QCOMPARE(b.status(), QStringLiteral("Verification Successful"));
    } else {
        QCOMPARE(b.status(), QStringLiteral("Data not acknowledged"));
        // Only the first page is sent; Write All stops at the refused write.
        QCOMPARE(int(b.packets(0x00).size()), 1);
        QVERIFY(chip->memory().byte(0) != image[0]);
        // The upper half stays writable.
        w->grid().goTo(0x90);
        // 0x90 lies above 0x7F, the end of the 128-byte lower half, so Write One is accepted.
        QTest::mouseClick(w->btnWriteOne, Qt::LeftButton);
        QCOMPARE(b.status(), kOk);
        QCOMPARE(chip->memory().byte(0x90), image[0x90]);
    }
}

void TestSmallPca::pca34c02CommandAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("pwpWrite");
    QTest::addColumn<int>("pwpRead");
    // pwpWrite is 0x60 plus the selected address's bits 1 to 3. AE & 0x0E = 0x0E gives 0x6E, and
    // A0 gives 0x60. pwpRead adds bit 0.
    QTest::newRow("AE") << "AE" << 0x6E << 0x6F;
    QTest::newRow("A6, the address Clear RWP uses") << "A6" << 0x66 << 0x67;
    QTest::newRow("A0") << "A0" << 0x60 << 0x61;
}

void TestSmallPca::pca34c02CommandAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, pwpWrite);
    QFETCH(int, pwpRead);
    SmallBench b;
    auto* w = b.openSmall<TfrmPCA34C02>(QStringLiteral("mnuPCA34C02"));
    // No chip is attached, so every command goes unanswered, yet all six are sent.
    SmallBench::select(w->cmbAddress, address);
    b.sim().clearTranscript();
    QTest::mouseClick(w->btnWriteRWP, Qt::LeftButton);
    QTest::mouseClick(w->btnClearRWP, Qt::LeftButton);
    QTest::mouseClick(w->btnWritePWP, Qt::LeftButton);
    QTest::mouseClick(w->btnReadRWP, Qt::LeftButton);
    QTest::mouseClick(w->btnReadCRWP, Qt::LeftButton);
    QTest::mouseClick(w->btnReadPWP, Qt::LeftButton);
    const auto sent = b.sim().sentPackets();
    QCOMPARE(int(sent.size()), 6);
    // Write RWP at 0x62 and Clear RWP at 0x66 ignore the selected address; only Write PWP follows
    // it.
    QCOMPARE(sent[0], core::i2c::writeBytePacket(0x62, 0, 0));
    QCOMPARE(sent[1], core::i2c::writeBytePacket(0x66, 0, 0));
    QCOMPARE(sent[2], core::i2c::writeBytePacket(uint8_t(pwpWrite), 0, 0));
    // Each state read is a five-byte packet with 0x20 as its second byte, naming only the command
    // address. It is 0x63 for RWP and 0x67 for Clear RWP whatever is selected.
    QCOMPARE(sent[3], SmallBench::bytes({0x01, 0x20, 0x00, 0x01, 0x63}));
    QCOMPARE(sent[4], SmallBench::bytes({0x01, 0x20, 0x00, 0x01, 0x67}));
    QCOMPARE(sent[5], SmallBench::bytes({0x01, 0x20, 0x00, 0x01, pwpRead}));
    // Nobody answered: the labels keep "00".
    QCOMPARE(w->lblReadRWP->text(), QStringLiteral("00"));
    QCOMPARE(w->lblReadPWP->text(), QStringLiteral("00"));
}

void TestSmallPca::pca34c02ShortRawFile()
{
    SmallBench b;
    QTemporaryDir dir;
    auto* w = b.openSmall<TfrmPCA34C02>(QStringLiteral("mnuPCA34C02"));
    // 0x11 marks the bytes the file must not reach.
    w->image().fillAll(0x11);
    const QString name = dir.filePath(QStringLiteral("short.bin"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // 100 bytes are six full 16-byte rows, 96 bytes, plus a four-byte remainder.
    f.write(QByteArray(100, '\x22'));
    f.close();
    b.services.openNames.enqueue(name);
    w->mnuOpenClick();
    // Rows 1 to 6 filled, the missing record reported.
    QCOMPARE(w->image().byte(95), uint8_t(0x22));
    QCOMPARE(w->image().byte(96), uint8_t(0x11));
    QCOMPARE(b.services.messages, QStringList{QStringLiteral("Read beyond end of file")});
    // No .mem in its dialogs.
    QVERIFY(!b.services.openDialogs.back().filter.contains(QStringLiteral("mem")));
}

// QTEST_MAIN creates the application object the windows need.
QTEST_MAIN(TestSmallPca)
#include "test_small_pca.moc"
