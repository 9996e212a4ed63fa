// The simulated SPI memories, driven selection by selection as the adapter
// drives them: write enable latch, status register and block protection,
// reads that wrap, page writes that wrap inside the page, the write cycle,
// flash programming that only clears bits, erases, the JEDEC id; and the
// part tables themselves.

#include "sim/spi_memories.h"

#include <QtTest>

#include <set>

using namespace sim;
using Bytes = std::vector<uint8_t>;

namespace {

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

QString toHex(const Bytes& b)
{
    QStringList words;
    for (uint8_t v : b)
        words << QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
    return words.join(QLatin1Char(' '));
}

struct Chip {
    VirtualClock clock;
    std::shared_ptr<SpiMemory> chip;

    explicit Chip(const char* part) : chip(makeSpiMemory(part, clock))
    {
        if (!chip)
            qFatal("no part %s", part);
    }
    // One selection: the bytes out on MOSI, what came back on MISO.
    QString operator()(const QString& mosi)
    {
        Bytes miso;
        chip->select();
        for (uint8_t b : hex(mosi))
            miso.push_back(chip->exchange(b));
        chip->deselect();
        return toHex(miso);
    }
    QString status() { return (*this)("05 FF").mid(3); }
    void waitMs(uint64_t ms) { clock.advanceMs(ms); }
};

} // namespace

class TestSpiMemories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eepromLatchAndStatus();
    void eepromWriteCycle();
    void eepromPageWrap();
    void eepromNinthAddressBit();
    void eepromAddressWidths();
    void eepromBlockProtection();
    void eepromChipErase();
    void flashId();
    void flashProgramClearsBitsOnly();
    void flashPageWrapAndReadWrap();
    void flashErases();
    void flashProtection();
    void partTables();
};

void TestSpiMemories::eepromLatchAndStatus()
{
    Chip c("25xx256");
    QCOMPARE(c("05 FF FF"), QStringLiteral("FF 00 00"));  // status repeats while clocked
    QCOMPARE(c("06"), QStringLiteral("FF"));
    QCOMPARE(c.status(), QStringLiteral("02"));
    QCOMPARE(c("04"), QStringLiteral("FF"));
    QCOMPARE(c.status(), QStringLiteral("00"));
    // Without the latch a write does nothing.
    c("02 00 10 11 22");
    QCOMPARE(c("03 00 10 FF FF"), QStringLiteral("FF FF FF A5 A5"));
    QCOMPARE(c.chip->writeCycles(), size_t(0));
    // WRSR needs the latch too, and keeps to the writable bits (BP1 BP0 WPEN).
    c("01 0C");
    QCOMPARE(c.status(), QStringLiteral("00"));
    c("06");
    c("01 FF");
    QCOMPARE(c.status(), QStringLiteral("8F"));  // WIP and WEL during the cycle
    c.waitMs(5);
    QCOMPARE(c.status(), QStringLiteral("8C"));
    // A part without WPEN keeps bit 7 clear.
    Chip small("25xx040A");
    small("06");
    small("01 8C");
    small.waitMs(5);
    QCOMPARE(small.status(), QStringLiteral("0C"));
}

void TestSpiMemories::eepromWriteCycle()
{
    Chip c("25xx256");
    c("06");
    c("02 01 00 11 22 33");
    QCOMPARE(c.status(), QStringLiteral("03"));
    QVERIFY(c.chip->busy());
    // Busy: only the status read answers; the rest is ignored.
    QCOMPARE(c("03 01 00 FF"), QStringLiteral("FF FF FF FF"));
    c("06");
    c("02 02 00 44");
    c.waitMs(4);
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.waitMs(1);
    QCOMPARE(c.status(), QStringLiteral("00"));  // the cycle also cleared the latch
    QCOMPARE(c("03 01 00 FF FF FF FF"), QStringLiteral("FF FF FF 11 22 33 A5"));
    QCOMPARE(c("03 02 00 FF"), QStringLiteral("FF FF FF A5"));
    QCOMPARE(c.chip->writeCycles(), size_t(1));
    // Status polled within one selection sees the cycle end.
    c("06");
    c("02 02 00 44");
    Bytes miso;
    c.chip->select();
    miso.push_back(c.chip->exchange(0x05));
    miso.push_back(c.chip->exchange(0xFF));
    c.waitMs(5);
    miso.push_back(c.chip->exchange(0xFF));
    c.chip->deselect();
    QCOMPARE(toHex(miso), QStringLiteral("FF 03 00"));
}

void TestSpiMemories::eepromPageWrap()
{
    Chip c("25xx040A");  // 16-byte pages
    c("06");
    c("02 0E AA BB CC");
    c.waitMs(5);
    QCOMPARE(c("03 0E FF FF FF"), QStringLiteral("FF FF AA BB A5"));
    QCOMPARE(c("03 00 FF FF"), QStringLiteral("FF FF CC A5"));
    // More than a page: the later bytes replace the earlier ones.
    c("06");
    c("02 20 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11");
    c.waitMs(5);
    QCOMPARE(c("03 20 FF FF FF FF"), QStringLiteral("FF FF 10 11 02 03"));
    QCOMPARE(c("03 2F FF FF"), QStringLiteral("FF FF 0F A5"));
}

void TestSpiMemories::eepromNinthAddressBit()
{
    Chip c("25xx040A");
    c("06");
    c("0A 05 77");  // WRITE with address bit 8: 0x105
    c.waitMs(5);
    QCOMPARE(c("0B 05 FF"), QStringLiteral("FF FF 77"));
    QCOMPARE(c("03 05 FF"), QStringLiteral("FF FF A5"));
    QCOMPARE(c.chip->byte(0x105), uint8_t(0x77));
    // Reads run on across the halves and wrap at the end.
    c.chip->setByte(0x1FF, 0x5E);
    c.chip->setByte(0x000, 0x0E);
    c.chip->setByte(0x100, 0x10);
    QCOMPARE(c("03 FF FF FF"), QStringLiteral("FF FF A5 10"));
    QCOMPARE(c("0B FF FF FF"), QStringLiteral("FF FF 5E 0E"));
    // Bit 3 means nothing to the other instructions.
    c("0E");
    QCOMPARE(c("0D FF"), QStringLiteral("FF 02"));
}

void TestSpiMemories::eepromAddressWidths()
{
    Chip one("25xx010A");  // 128 bytes: address bit 7 ignored
    one("06");
    one("02 85 3C");
    one.waitMs(5);
    QCOMPARE(one.chip->byte(0x05), uint8_t(0x3C));
    QCOMPARE(one("03 05 FF"), QStringLiteral("FF FF 3C"));

    Chip two("25xx256");  // 32 KB: address bit 15 ignored
    two("06");
    two("02 FF F0 5A");
    two.waitMs(5);
    QCOMPARE(two("03 7F F0 FF"), QStringLiteral("FF FF FF 5A"));
    two.chip->setByte(0, 0x0A);
    QCOMPARE(two("03 7F FF FF FF"), QStringLiteral("FF FF FF A5 0A"));

    Chip three("25xx1024");
    three("06");
    three("02 01 23 45 66");
    three.waitMs(6);
    QCOMPARE(three("03 01 23 45 FF"), QStringLiteral("FF FF FF FF 66"));
    QCOMPARE(three.chip->byte(0x012345), uint8_t(0x66));
    QCOMPARE(three.status(), QStringLiteral("00"));
}

void TestSpiMemories::eepromBlockProtection()
{
    // BP = 1: upper quarter; the latch stays set after a refused write.
    Chip c("25xx040A");
    c.chip->setProtection(0x04);
    c("06");
    c("02 80 11");   // 0x080 of 512: free
    c.waitMs(5);
    c("06");
    c("0A 80 22");   // 0x180: protected
    QCOMPARE(c.status(), QStringLiteral("06"));
    QCOMPARE(c.chip->byte(0x080), uint8_t(0x11));
    QCOMPARE(c.chip->byte(0x180), uint8_t(0xA5));
    c("0A 7F 33");   // 0x17F: free
    c.waitMs(5);
    QCOMPARE(c.chip->byte(0x17F), uint8_t(0x33));

    const std::pair<uint8_t, size_t> cases[] = {{0x08, 0x100}, {0x0C, 0x000}};  // half, all
    for (auto [bp, firstProtected] : cases) {
        Chip p("25xx040A");
        p.chip->setProtection(bp);
        for (size_t address : {firstProtected, size_t(0x1FF)}) {
            p("06");
            p(QStringLiteral("%1 %2 44").arg(address >= 256 ? "0A" : "02").arg(address & 0xFF, 2, 16, QLatin1Char('0')));
            p.waitMs(5);
            QCOMPARE(p.chip->byte(address), uint8_t(0xA5));
        }
        if (firstProtected > 0) {
            p("06");
            p("02 FF 44");
            p.waitMs(5);
            QCOMPARE(p.chip->byte(0xFF), uint8_t(0x44));
        }
    }
}

void TestSpiMemories::eepromChipErase()
{
    Chip c("25xx1024");
    c("C7");  // no latch: nothing
    QCOMPARE(c.chip->byte(0x1000), uint8_t(0xA5));
    c("06");
    c("C7");
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.waitMs(10);
    QCOMPARE(c.status(), QStringLiteral("00"));
    QCOMPARE(c.chip->contents(), Bytes(131072, 0xFF));
    // Parts without the instruction ignore it.
    Chip m("M95M02");
    m("06");
    m("C7");
    QCOMPARE(m.status(), QStringLiteral("02"));
    QCOMPARE(m.chip->byte(0), uint8_t(0xA5));
}

void TestSpiMemories::flashId()
{
    Chip c("M25P16");
    QCOMPARE(c("9F FF FF FF FF"), QStringLiteral("FF 20 20 15 00"));
    Chip big("M25P128");
    QCOMPARE(big("9F FF FF FF"), QStringLiteral("FF 20 20 18"));
    // EEPROMs have no id.
    Chip e("25xx256");
    QCOMPARE(e("9F FF FF FF"), QStringLiteral("FF FF FF FF"));
}

void TestSpiMemories::flashProgramClearsBitsOnly()
{
    Chip c("M25P16");
    QCOMPARE(c("03 00 00 00 FF FF"), QStringLiteral("FF FF FF FF FF FF"));  // erased at start
    c("02 00 00 00 F0 0F");  // no latch
    QCOMPARE(c.chip->byte(0), uint8_t(0xFF));
    c("06");
    c("02 00 00 00 F0 0F");
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.clock.advanceUs(639);
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.clock.advanceUs(1);
    QCOMPARE(c.status(), QStringLiteral("00"));
    c("06");
    c("02 00 00 00 3C 3C");
    c.waitMs(1);
    QCOMPARE(c("03 00 00 00 FF FF"), QStringLiteral("FF FF FF FF 30 0C"));
}

void TestSpiMemories::flashPageWrapAndReadWrap()
{
    Chip c("M25P16");
    c("06");
    c("02 00 01 FE 11 22 33");
    c.waitMs(1);
    QCOMPARE(c("03 00 01 FE FF FF FF"), QStringLiteral("FF FF FF FF 11 22 FF"));
    QCOMPARE(c.chip->byte(0x100), uint8_t(0x33));
    // Reads wrap from the last address to 0.
    c.chip->setByte(0x1FFFFF, 0x7E);
    c.chip->setByte(0, 0x01);
    QCOMPARE(c("03 1F FF FF FF FF"), QStringLiteral("FF FF FF FF 7E 01"));
    // Address bits above 2 MB are ignored.
    QCOMPARE(c("03 FF FF FF FF"), QStringLiteral("FF FF FF FF 7E"));
    Chip big("M25P128");
    big.chip->setByte(0xFFFFFF, 0x7F);
    big.chip->setByte(0, 0x02);
    QCOMPARE(big("03 FF FF FF FF FF"), QStringLiteral("FF FF FF FF 7F 02"));
}

void TestSpiMemories::flashErases()
{
    Chip c("M25P16");
    c.chip->fill(0x00);
    // Sector erase: the 64 KB sector that holds the address.
    c("06");
    c("D8 01 23 45");
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.waitMs(599);
    QCOMPARE(c("03 01 00 00 FF"), QStringLiteral("FF FF FF FF FF"));  // ignored while busy
    c.waitMs(1);
    QCOMPARE(c.status(), QStringLiteral("00"));
    QCOMPARE(c.chip->byte(0x00FFFF), uint8_t(0x00));
    QCOMPARE(c.chip->byte(0x010000), uint8_t(0xFF));
    QCOMPARE(c.chip->byte(0x01FFFF), uint8_t(0xFF));
    QCOMPARE(c.chip->byte(0x020000), uint8_t(0x00));
    // Bulk erase: busy for its time, then all FF.
    c("06");
    c("C7");
    c.waitMs(12999);
    QCOMPARE(c.status(), QStringLiteral("03"));
    c.waitMs(1);
    QCOMPARE(c.status(), QStringLiteral("00"));
    QCOMPARE(c.chip->contents(), Bytes(2u << 20, 0xFF));
    QCOMPARE(c.chip->writeCycles(), size_t(2));
}

void TestSpiMemories::flashProtection()
{
    // M25P16: BP = 1 protects the upper 64 KB; bulk erase needs BP = 0.
    Chip c("M25P16");
    c("06");
    c("01 04");
    c.waitMs(5);
    QCOMPARE(c.status(), QStringLiteral("04"));
    c.chip->fill(0x00);
    c("06");
    c("02 1F 00 00 AA");
    QCOMPARE(c.status(), QStringLiteral("06"));
    QCOMPARE(c.chip->byte(0x1F0000), uint8_t(0x00));
    c("02 1E FF 00 00");
    c.waitMs(1);
    c("06");
    c("C7");
    QCOMPARE(c.status(), QStringLiteral("06"));
    QCOMPARE(c.chip->byte(0x000000), uint8_t(0x00));
    c("D8 1F 00 00");   // the protected sector stays
    QCOMPARE(c.chip->byte(0x1F0000), uint8_t(0x00));
    c("D8 00 00 00");   // a free one is erased
    c.waitMs(600);
    QCOMPARE(c.chip->byte(0x000000), uint8_t(0xFF));
    // BP = 5 protects half of the 2 MB part, 6 all; 16 MB parts start at 1/64.
    c.chip->fill(0xFF);
    c.chip->setProtection(0x14);
    for (const char* page : {"02 0F FF 00 00", "02 10 00 00 00"}) {
        c("06");
        c(QString::fromLatin1(page));
        c.waitMs(1);
    }
    QCOMPARE(c.chip->byte(0x0FFF00), uint8_t(0x00));
    QCOMPARE(c.chip->byte(0x100000), uint8_t(0xFF));
    c.chip->setProtection(0x18);
    c("06");
    c("02 00 00 00 00");
    QCOMPARE(c.chip->byte(0), uint8_t(0xFF));
    Chip big("M25P128");
    big.chip->setProtection(0x04);
    big("06");
    big("02 FB FF FF 00");
    big.waitMs(2);
    big("06");
    big("02 FC 00 00 00");
    QCOMPARE(big.chip->byte(0xFBFFFF), uint8_t(0x00));
    QCOMPARE(big.chip->byte(0xFC0000), uint8_t(0xFF));
}

// Every part: sizes that add up, address widths that reach the whole array,
// unique names, and flash ids whose capacity byte is log2 of the size.
void TestSpiMemories::partTables()
{
    std::set<std::string> names;
    const std::vector<size_t> eepromSizes{128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536, 131072,
                                          262144, 524288, 1048576};
    std::vector<size_t> sizes;
    for (const SpiMemoryPart& p : spiEepromParts()) {
        QVERIFY(names.insert(p.name).second);
        QCOMPARE(p.kind, SpiMemoryKind::Eeprom);
        sizes.push_back(p.size);
        QCOMPARE(p.size % p.pageSize, size_t(0));
        const size_t reach = size_t(1) << (8 * p.addressBytes + (p.a8InOpcode ? 1 : 0));
        QVERIFY2(reach >= p.size && reach / 256 < p.size, p.name);
        QCOMPARE(p.bpBits, 2);
        QVERIFY(p.writeCycleUs >= 5000);
        QCOMPARE(p.jedecId, (std::array<uint8_t, 3>{0, 0, 0}));
        QCOMPARE(findSpiMemoryPart(p.name), &p);
    }
    QCOMPARE(sizes, eepromSizes);
    sizes.clear();
    for (const SpiMemoryPart& p : spiFlashParts()) {
        QVERIFY(names.insert(p.name).second);
        QCOMPARE(p.kind, SpiMemoryKind::Flash);
        sizes.push_back(p.size);
        QCOMPARE(p.pageSize, size_t(256));
        QCOMPARE(p.addressBytes, 3);
        QCOMPARE(p.size % p.sectorSize, size_t(0));
        QVERIFY(p.chipEraseUs > p.sectorEraseUs && p.sectorEraseUs > p.writeCycleUs);
        QCOMPARE(size_t(1) << p.jedecId[2], p.size);
    }
    QCOMPARE(sizes, (std::vector<size_t>{2u << 20, 4u << 20, 8u << 20, 16u << 20}));
    QCOMPARE(findSpiMemoryPart("24C02"), nullptr);
}

QTEST_APPLESS_MAIN(TestSpiMemories)
#include "test_spi_memories.moc"
