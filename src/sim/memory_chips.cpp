/*
 * Holds the table of memories with a two-byte word address, looks parts up by name, gives the FRAM
 * model its store step, and builds chips from a table row for the bench. A Fram24 writes each data
 * byte straight into the array at the shared address counter, with no latch and no busy time,
 * while the base class handles addressing, reads and wrapping. makeEeprom and makeRam copy a row's
 * fields into a Config, and addMemoryBenchChips attaches one 24C512 and one FM24V05 at the bench
 * addresses.
 */
#include "sim/memory_chips.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>
#include <utility>

namespace sim {

const std::vector<LargeMemoryPart>& largeMemoryParts()
{
    // Each row gives name, size in bytes, word address bytes, page size, write cycle in
    // microseconds and whether the part is RAM; FRAM rows carry 0 for both page and cycle.
    static const std::vector<LargeMemoryPart> parts{
        {"24C32", 4096, 2, 32, 5000, false},
        {"24C64", 8192, 2, 32, 5000, false},
        {"24C128", 16384, 2, 64, 5000, false},
        {"24C256", 32768, 2, 64, 5000, false},
        {"24C512", 65536, 2, 128, 5000, false},
        {"FM24CL04-2B", 4096, 2, 0, 0, true},   // 4 KB FRAM with a two-byte address
        {"FM24C64", 8192, 2, 0, 0, true},
        {"FM24V01", 16384, 2, 0, 0, true},
        {"FM24V02", 32768, 2, 0, 0, true},
        {"FM24V05", 65536, 2, 0, 0, true},
    };
    return parts;
}

const MemoryPart* findMemoryPart(const std::vector<MemoryPart>& table, const std::string& name)
{
    const auto it = std::find_if(table.begin(), table.end(), [&](const MemoryPart& p) { return name == p.name; });
    // Names must match exactly, and the first matching row wins.
    return it == table.end() ? nullptr : &*it;
}

const LargeMemoryPart* findLargeMemoryPart(const std::string& name)
{
    return findMemoryPart(largeMemoryParts(), name);
}

// ---- RAM / FRAM ---------------------------------------------------------------

Fram24::Fram24(Config config)
    : WordAddressMemory(config.size, config.addressBytes == 1 ? 1 : 2, config.address, config.fill),
      config_(std::move(config))
{
    // The base constructor raises a zero size to 1, so copying size_ back makes config() report
    // the size actually in use; an addressBytes other than 1 is reported as 2, matching what the
    // base was given.
    config_.size = size_;
    if (config_.addressBytes != 1)
        config_.addressBytes = 2;
}

Fram24::Config Fram24::config() const
{
    Config c = config_;
    c.address = address();
    return c;
}

void Fram24::storeLocked(uint8_t byte)
{
    memory_[counter_] = byte;
    // The counter wraps over the whole array: in a 64 KB part, the byte after 65535 goes to
    // address 0.
    counter_ = (counter_ + 1) % size_;
    ++bytesWritten_;
}

size_t Fram24::bytesWritten() const
{
    std::lock_guard lock(mutex_);
    return bytesWritten_;
}

// ---- parts --------------------------------------------------------------------

std::shared_ptr<Eeprom24> makeEeprom(const MemoryPart& part, VirtualClock& clock, uint8_t address7)
{
    Eeprom24::Config c;
    c.name = part.name;
    c.size = part.size;
    // A page size of at least 1 keeps the page arithmetic from taking a modulo by zero for rows
    // that carry 0.
    c.pageSize = std::max<size_t>(part.pageSize, 1);
    c.addressBytes = part.addressBytes;
    c.address = address7;
    c.writeCycleUs = part.writeCycleUs;
    return std::make_shared<Eeprom24>(c, clock);
}

std::shared_ptr<Fram24> makeRam(const MemoryPart& part, uint8_t address7)
{
    Fram24::Config c;
    c.name = part.name;
    c.size = part.size;
    c.addressBytes = part.addressBytes;
    c.address = address7;
    return std::make_shared<Fram24>(c);
}

// ---- bench ------------------------------------------------------------------

void addMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    // Both names are rows of largeMemoryParts, so neither lookup returns null here.
    adapter.attach(makeEeprom(*findLargeMemoryPart("24C512"), clock, kBenchEeprom512Address));
    adapter.attach(makeRam(*findLargeMemoryPart("FM24V05"), kBenchRamAddress));
}

} // namespace sim
