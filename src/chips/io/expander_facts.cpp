/*
 * Holds the address lists and register tables that the expander windows read. Each list accessor
 * builds its list on its first call into a function-local static and returns a reference, so later
 * calls share one list. Static initialisation of that kind is thread-safe under C++11.
 * kit::addressList takes inclusive ranges stepped by 2. The header's counts follow from that rule,
 * as the first list shows. PCA9671AddressList and PCA9698AddressList return the PCA9670 list
 * rather than build their own. The register tables are constant arrays that the windows index.
 */
#include "chips/io/expander_facts.h"

#include "chips/kit/address_combo.h"

namespace i2c {

const QStringList& PCA9670AddressList()
{
    // Inclusive ranges stepped by 2: 0x20-0x5E gives 32 addresses, 0xA0-0xCE gives 24 and
    // 0xE0-0xEE gives 8, making 64.
    static const QStringList list = kit::addressList({{0x20, 0x5E}, {0xA0, 0xCE}, {0xE0, 0xEE}});
    return list;
}

const QStringList& PCA9672AddressList()
{
    static const QStringList list = kit::addressList({{0x20, 0x26}, {0x30, 0x36}, {0x40, 0x46}, {0x50, 0x56}});
    return list;
}

// The gap falls between 0xF0-0xF6 (4 addresses) and 0xFA-0xFE (3 addresses). With 15 + 32 + 8 from
// the first ranges, the total is 62.
const QStringList& PCA9674AAddressList()
{
    // 0xF8 is the Device ID address and is left out.
    static const QStringList list =
        kit::addressList({{0x02, 0x1E}, {0x60, 0x9E}, {0xD0, 0xDE}, {0xF0, 0xF6}, {0xFA, 0xFE}});
    return list;
}

const QStringList& PCF8574AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x4E}});
    return list;
}

const QStringList& PCF8574AAddressList()
{
    static const QStringList list = kit::addressList({{0x70, 0x7E}});
    return list;
}

const QStringList& PCA9671AddressList()
{
    // Returns the same list object, so changing the PCA9670 ranges changes this list too.
    return PCA9670AddressList();
}

const QStringList& PCA9673AddressList()
{
    static const QStringList list = kit::addressList({{0x28, 0x2E}, {0x38, 0x3E}, {0x48, 0x4E}, {0x58, 0x5E}});
    return list;
}

const QStringList& PCF8575AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x4E}});
    return list;
}

const QStringList& PCA9554AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x4E}, {0x70, 0x7E}, {0xE0, 0xE6}});
    return list;
}

const QStringList& PCA9555AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x4E}, {0xE8, 0xEE}});
    return list;
}

const QStringList& PCA9574AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x42}});
    return list;
}

const QStringList& PCA9502AddressList()
{
    static const QStringList list = kit::addressList({{0x90, 0xAE}});
    return list;
}

const QStringList& PCA9575AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x5E}});
    return list;
}

const QStringList& PCA9698AddressList()
{
    return PCA9670AddressList();
}

const QStringList& PCA9505AddressList()
{
    static const QStringList list = kit::addressList({{0x40, 0x4E}});
    return list;
}

namespace {
// The PCA9502 shows two of these hints on its own groups.
constexpr const char* kConfigurationHint =
    "0 = corresponding port pin enabled as an output; 1 = corresponding port pin configured as input ";
// Both hints are pointers to single literals, so the PCA9574 and PCA9502 tables show identical
// text.
constexpr const char* kInterruptMaskHint = "0 = enable interrupt; 1 = disable interrupt";
} // namespace

// Entry n is register n, so order matters. A mask keeps only its bits: on the bus-hold entry, 0x03
// turns a value of 0xFF into 0x03.
const std::array<ArrayRegister, 8> kPCA9574Registers{{
    {"Input", "??", 'I', nullptr, 0xFF},
    {"Polarity Inversion", "00", 'N', "0 = Input data retained, 1 = Input data inverted", 0xFF},
    {"Bus-hold/ Pull-up enable", "00", 'E',
     "0 = disables pull-up/pull-downs; 1 = enables selection pull-up/pull-down", 0x03},
    {"Pull-up / Pull-down", "FF", 'P', "0 = pull-down, 1=pull-up", 0xFF},
    {"Configuration", "FF", 'C', kConfigurationHint, 0xFF},
    {"Output", "00", 'O', "reflects outgoing logic levels of pins defined as outputs by Register 4", 0xFF},
    {"Interrupt Mask", "FF", 'M', kInterruptMaskHint, 0xFF},
    {"Interrupt Status", "00", 'S', "Identifies source of interrupt", 0xFF},
}};

// Each entry carries its own sub-address, so array order does not fix the register. The I/O
// Control entry has a null item prefix and takes its captions from kIOControlItems. Its keep value
// 0x09 retains bits 0 and 3, so 0xFF becomes 0x09.
const std::array<PCA9502Register, 4> kPCA9502Registers{{
    {0x50, "IO Direction", "IODir", kConfigurationHint, 0xFF},
    {0x58, "I/O State", "State", nullptr, 0xFF},
    {0x60, "Interrupt Enable", "Int", kInterruptMaskHint, 0xFF},
    {0x70, "I/O Control", nullptr, nullptr, 0x09},
}};

// Index 0 is bit 7, so "SReset" at index 4 is bit 3 and "IOLatch" at index 7 is bit 0: the two
// bits the I/O Control keep value 0x09 retains.
const std::array<const char*, 8> kIOControlItems{
    {"reserved", "reserved", "reserved", "reserved", "SReset", "reserved", "reserved", "IOLatch"}};

} // namespace i2c
