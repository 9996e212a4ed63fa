// The memory part tables and the chip models built from them: every entry
// is checked as data, then driven on the bus across the end of its memory,
// where EEPROM pages, block select and the RAM's running counter part ways.

#include "sim/i2c_bus.h"
#include "sim/memory_chips.h"
#include "sim/small_memories.h"
#include "sim/virtual_clock.h"

#include <QtTest>

#include <set>
#include <string>

using namespace sim;
using Bytes = std::vector<uint8_t>;

Q_DECLARE_METATYPE(const sim::MemoryPart*)

namespace {

bool powerOfTwo(size_t n) { return n && !(n & (n - 1)); }

// Every part of both tables, with the word address width its table stands for.
void addEveryPart()
{
    QTest::addColumn<const MemoryPart*>("part");
    QTest::addColumn<int>("tableAddressBytes");
    for (const MemoryPart& p : smallMemoryParts())
        QTest::newRow(p.name) << &p << 1;
    for (const MemoryPart& p : largeMemoryParts())
        QTest::newRow(p.name) << &p << 2;
}

} // namespace

class TestMemoryParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tablesHoldSoundFacts_data() { addEveryPart(); }
    void tablesHoldSoundFacts();
    void namesAreUniqueAndFindable();
    void writeAcrossTheEnd_data() { addEveryPart(); }
    void writeAcrossTheEnd();
};

void TestMemoryParts::tablesHoldSoundFacts()
{
    QFETCH(const MemoryPart*, part);
    QFETCH(int, tableAddressBytes);
    QCOMPARE(part->addressBytes, tableAddressBytes);
    QVERIFY(powerOfTwo(part->size));
    // Block select reaches at most three bits beyond the word address.
    QVERIFY(part->size <= (size_t(1) << (8 * part->addressBytes)) * 8);
    if (part->ram) {
        QCOMPARE(part->pageSize, size_t(0));
        QCOMPARE(part->writeCycleUs, uint64_t(0));
    } else {
        QVERIFY(powerOfTwo(part->pageSize));
        QVERIFY(part->pageSize <= part->size);
        QVERIFY(part->writeCycleUs > 0);
    }
}

void TestMemoryParts::namesAreUniqueAndFindable()
{
    std::set<std::string> names;
    for (const auto* table : {&smallMemoryParts(), &largeMemoryParts()}) {
        size_t lastEeprom = 0, lastRam = 0;
        for (const MemoryPart& p : *table) {
            QVERIFY2(names.insert(p.name).second, p.name);
            // Smallest first, EEPROMs and RAMs each.
            size_t& last = p.ram ? lastRam : lastEeprom;
            QVERIFY2(p.size >= last, p.name);
            last = p.size;
        }
    }
    for (const MemoryPart& p : smallMemoryParts())
        QCOMPARE(findSmallMemoryPart(p.name), &p);
    for (const MemoryPart& p : largeMemoryParts())
        QCOMPARE(findLargeMemoryPart(p.name), &p);
    QVERIFY(!findSmallMemoryPart("24C512"));
    QVERIFY(!findLargeMemoryPart("24C02"));
}

// Three bytes written from two below the top: a RAM runs on to address 0,
// an EEPROM rolls over to the start of its last page and programs at STOP.
void TestMemoryParts::writeAcrossTheEnd()
{
    QFETCH(const MemoryPart*, part);
    VirtualClock clock;
    std::shared_ptr<MemoryTarget> chip;
    std::shared_ptr<Eeprom24> ee;
    if (part->ram) {
        chip = makeRam(*part, 0x50);
    } else {
        ee = makeEeprom(*part, clock, 0x50);
        chip = ee;
    }
    const Bytes fresh = chip->contents();
    QCOMPARE(fresh.size(), part->size);
    QVERIFY(fresh.front() != 0x00 && fresh.front() != 0xFF);

    // The device addresses it answers: the block bits beyond the word address.
    const size_t reach = size_t(1) << (8 * part->addressBytes);
    const int blocks = part->size > reach ? int(part->size / reach) : 1;
    for (int a = 0x48; a < 0x60; ++a)
        QCOMPARE(chip->respondsTo(uint8_t(a)), a >= 0x50 && a < 0x50 + blocks);

    I2cBus bus;
    bus.attach(chip);
    const size_t top = part->size - 2;
    const uint8_t device = uint8_t(0x50 | (top / reach));
    Bytes pointer;
    if (part->addressBytes == 2)
        pointer.push_back(uint8_t(top >> 8));
    pointer.push_back(uint8_t(top));
    Bytes transfer = pointer;
    transfer.insert(transfer.end(), {0x11, 0x22, 0x33});

    QVERIFY(bus.start(uint8_t(device << 1)));
    for (uint8_t b : transfer)
        QVERIFY(bus.writeByte(b));
    // Nothing reaches an EEPROM's array before STOP.
    if (ee)
        QCOMPARE(chip->contents(), fresh);
    bus.stop();

    Bytes expected = fresh;
    if (part->ram) {
        expected[top] = 0x11;
        expected[top + 1] = 0x22;
        expected[0] = 0x33;
    } else if (part->pageSize == 1) {
        expected[top] = 0x33;   // no page buffer: every byte lands on the same cell
    } else {
        expected[top] = 0x11;
        expected[top + 1] = 0x22;
        expected[part->size - part->pageSize] = 0x33;
    }
    QCOMPARE(chip->contents(), expected);

    // An EEPROM leaves its address unanswered for the write cycle; a RAM answers at once.
    if (ee) {
        QVERIFY(!bus.start(uint8_t(device << 1)));
        bus.stop();
        clock.advanceUs(part->writeCycleUs);
    }
    QVERIFY(bus.start(uint8_t(device << 1)));
    for (uint8_t b : pointer)
        QVERIFY(bus.writeByte(b));
    // A sequential read runs on past the top to address 0 in any part.
    QVERIFY(bus.start(uint8_t((device << 1) | 1)));
    Bytes got;
    for (int i = 0; i < 3; ++i)
        got.push_back(bus.readByte(i < 2));
    bus.stop();
    QCOMPARE(got, (Bytes{expected[top], expected[top + 1], expected[0]}));
}

QTEST_GUILESS_MAIN(TestMemoryParts)
#include "test_memory_parts.moc"
