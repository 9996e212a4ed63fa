#include "sim/small_memories.h"

#include "sim/bus_switches.h"
#include "sim/sim_i2c_adapter.h"

namespace sim {

const std::vector<SmallMemoryPart>& smallMemoryParts()
{
    static const std::vector<SmallMemoryPart> parts{
        {"24C00", 16, 1, 1, 4000, false},     // no page buffer: byte writes only
        {"24C01", 128, 1, 8, 5000, false},
        {"24C02", 256, 1, 8, 5000, false},
        {"24C04", 512, 1, 16, 5000, false},
        {"24C08", 1024, 1, 16, 5000, false},
        {"24C16", 2048, 1, 16, 5000, false},
        {"RAM16", 16, 1, 0, 0, true},         // the RAM of a clock or port chip
        {"RAM128", 128, 1, 0, 0, true},
        {"PCF8570", 256, 1, 0, 0, true},
        {"FM24C04B", 512, 1, 0, 0, true},
        {"FM24C08B", 1024, 1, 0, 0, true},
        {"FM24C16B", 2048, 1, 0, 0, true},
    };
    return parts;
}

const SmallMemoryPart* findSmallMemoryPart(const std::string& name)
{
    return findMemoryPart(smallMemoryParts(), name);
}

// ---- PCA24S08 -----------------------------------------------------------------

uint8_t Pca24s08::registerMask(int n)
{
    if (n >= 0 && n <= 7)
        return 0xB3;   // SB, RF, PB
    if (n == 8)
        return 0x83;   // SBAP, PBAP
    if (n == 9)
        return 0xFF;   // WPN7 ... WPN0
    if (n == 10)
        return 0xC1;   // DE, DC, TAMPER
    return 0;
}

uint8_t Pca24s08::resetValue(int n)
{
    if (n >= 0 && n <= 7)
        return 0x33;   // no restrictions on either port
    if (n == 8)
        return 0x03;
    return 0x00;
}

Pca24s08::Pca24s08(Config config, VirtualClock& clock) : config_(config), clock_(clock)
{
    memory_.assign(kSize, config_.fill);
    for (int n = 0; n < kRegisters; ++n)
        registers_[size_t(n)] = resetValue(n);
}

bool Pca24s08::respondsTo(uint8_t address7) const
{
    return (address7 & ~0x03) == kMemoryAddress || address7 == kSecurityAddress;
}

uint8_t Pca24s08::sectorAccess(size_t address) const
{
    return registers_[address / kSectorSize] & 0x03;
}

bool Pca24s08::registerWritable(int n) const
{
    if (n < 0 || n >= kRegisters)
        return false;
    // The security bit of a sector register or of PBAP locks that register
    // for good; PBAP limits every register.
    if ((registers_[8] & 0x03) != Full)
        return false;
    if (n <= 7)
        return !(registers_[size_t(n)] & 0x80);
    if (n == 8)
        return !(registers_[8] & 0x80);
    return true;
}

bool Pca24s08::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    latch_.clear();
    refused_ = false;
    if (clock_.nowUs() < busyUntilUs_) {
        phase_ = Phase::Idle;
        return false;
    }
    const uint8_t address7 = address8 >> 1;
    const bool read = address8 & 1;
    if (address7 == kSecurityAddress) {
        phase_ = read ? Phase::RegRead : Phase::RegPointer;
        return true;
    }
    if (read) {
        phase_ = Phase::Read;
    } else {
        block_ = address7 & 0x03;
        phase_ = Phase::WordAddress;
    }
    return true;
}

bool Pca24s08::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::WordAddress:
        counter_ = size_t(block_) * 256 + byte;
        phase_ = Phase::Data;
        return true;
    case Phase::Data: {
        // A sector that is not writable refuses the byte and the whole
        // transfer: nothing is programmed at STOP.
        if (refused_ || sectorAccess(counter_) != Full) {
            refused_ = true;
            return false;
        }
        counter_ = latch_.take(counter_, byte, kPageSize);
        return true;
    }
    case Phase::RegPointer:
        pointer_ = byte;
        phase_ = Phase::RegData;
        return pointer_ < kRegisters;
    case Phase::RegData:
        if (!registerWritable(pointer_))
            return false;
        registers_[size_t(pointer_)] = byte & registerMask(pointer_);
        ++pointer_;
        return true;
    default:
        return false;
    }
}

uint8_t Pca24s08::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::RegRead) {
        // No read access to the registers (PBAP 0 or 1) reads as 0xFF.
        const bool readable = (registers_[8] & 0x03) >= ReadOnly;
        const uint8_t value = (readable && pointer_ < kRegisters) ? registers_[size_t(pointer_)] : 0xFF;
        ++pointer_;
        return value;
    }
    if (phase_ != Phase::Read)
        return 0xFF;
    // A sector without read access delivers 0xFF.
    const uint8_t value = sectorAccess(counter_) >= ReadOnly ? memory_[counter_] : 0xFF;
    counter_ = (counter_ + 1) % kSize;
    return value;
}

void Pca24s08::stop()
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Data && !refused_ && latch_.programInto(memory_))
        busyUntilUs_ = clock_.nowUs() + config_.writeCycleUs;
    latch_.clear();
    phase_ = Phase::Idle;
}

void Pca24s08::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    latch_.clear();
    phase_ = Phase::Idle;
}

uint8_t Pca24s08::securityRegister(int n) const
{
    std::lock_guard lock(mutex_);
    return (n >= 0 && n < kRegisters) ? registers_[size_t(n)] : 0;
}

void Pca24s08::setSecurityRegister(int n, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (n >= 0 && n < kRegisters)
        registers_[size_t(n)] = value & registerMask(n);
}

bool Pca24s08::busy() const
{
    std::lock_guard lock(mutex_);
    return clock_.nowUs() < busyUntilUs_;
}

// ---- PCA34C02 -----------------------------------------------------------------

Pca34c02::Pca34c02(Config config, VirtualClock& clock) : config_(config), clock_(clock)
{
    Eeprom24::Config c;
    c.name = "PCA34C02";
    c.size = kSize;
    c.pageSize = kPageSize;
    c.addressBytes = 1;
    c.address = uint8_t(0x50 | (config_.pins & 0x07));
    c.writeCycleUs = config_.writeCycleUs;
    c.fill = config_.fill;
    memory_ = std::make_unique<Eeprom24>(c, clock);
}

Pca34c02::Command Pca34c02::commandAt(uint8_t address7) const
{
    // With the high voltage on A0 the two reversible commands take their
    // fixed addresses first; the permanent one needs the pins' address.
    if (config_.highVoltageOnA0 && address7 == kSetRwp)
        return Command::SetRwp;
    if (config_.highVoltageOnA0 && address7 == kClearRwp)
        return Command::ClearRwp;
    if (address7 == (kPwpBase | (config_.pins & 0x07)))
        return Command::SetPwp;
    return Command::None;
}

bool Pca34c02::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return commandAt(address7) != Command::None || memory_->respondsTo(address7);
}

bool Pca34c02::protects(size_t address) const { return (rwp_ || pwp_) && address < kProtectedEnd; }

bool Pca34c02::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    refused_ = false;
    const uint8_t address7 = address8 >> 1;
    const Command command = commandAt(address7);
    // A protection command runs a write cycle like a page write.
    const bool commandCycle = clock_.nowUs() < busyUntilUs_;
    if (command == Command::None) {
        command_ = Command::None;
        if (commandCycle || !memory_->start(address8)) {
            phase_ = Phase::Idle;
            return false;
        }
        phase_ = (address8 & 1) ? Phase::Memory : Phase::MemoryData;
        commandBytes_ = 0;
        return true;
    }
    if (commandCycle || memory_->busy()) {
        phase_ = Phase::Idle;
        return false;
    }
    command_ = command;
    commandBytes_ = 0;
    if (address8 & 1) {
        // Reading a command address tells its state: acknowledged while the
        // protection is not set.
        phase_ = Phase::CommandRead;
        return command == Command::SetPwp ? !pwp_ : !rwp_;
    }
    // Once the permanent protection is set no command is taken any more.
    if (pwp_) {
        phase_ = Phase::Idle;
        return false;
    }
    phase_ = Phase::Command;
    return true;
}

bool Pca34c02::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::MemoryData: {
        // The first byte is the word address; data bytes aimed at the
        // protected half are refused and nothing of the transfer is written.
        if (commandBytes_++ == 0)
            return memory_->writeByte(byte);
        if (refused_ || protects(memory_->wordAddress())) {
            if (!refused_)
                memory_->restartedElsewhere();   // drop what the latch holds
            refused_ = true;
            return false;
        }
        return memory_->writeByte(byte);
    }
    case Phase::Command:
        // A dummy word address and a dummy data byte.
        ++commandBytes_;
        return commandBytes_ <= 2;
    default:
        return false;
    }
}

uint8_t Pca34c02::readByte(bool masterAcks)
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Memory)
        return memory_->readByte(masterAcks);
    return 0xFF;   // the state reads carry no data
}

void Pca34c02::stop()
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Memory || phase_ == Phase::MemoryData) {
        memory_->stop();
    } else if (phase_ == Phase::Command && commandBytes_ >= 2) {
        switch (command_) {
        case Command::SetRwp: rwp_ = true; break;
        case Command::ClearRwp: rwp_ = false; break;
        case Command::SetPwp: pwp_ = true; break;
        case Command::None: break;
        }
        busyUntilUs_ = clock_.nowUs() + config_.writeCycleUs;
    }
    phase_ = Phase::Idle;
    command_ = Command::None;
}

void Pca34c02::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    if (phase_ == Phase::Memory || phase_ == Phase::MemoryData)
        memory_->restartedElsewhere();
    phase_ = Phase::Idle;
    command_ = Command::None;
}

bool Pca34c02::reversibleProtection() const
{
    std::lock_guard lock(mutex_);
    return rwp_;
}

bool Pca34c02::permanentProtection() const
{
    std::lock_guard lock(mutex_);
    return pwp_;
}

void Pca34c02::setReversibleProtection(bool on)
{
    std::lock_guard lock(mutex_);
    rwp_ = on;
}

bool Pca34c02::busy() const
{
    std::lock_guard lock(mutex_);
    return clock_.nowUs() < busyUntilUs_ || memory_->busy();
}

// ---- bench ------------------------------------------------------------------------

void addSmallMemoryBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    // Off the main bus: 0xA2 is also the real-time clock's only address.
    if (auto pca9546 = benchSwitch(adapter, "PCA9546A"))
        pca9546->channel(0).attach(makeSmallRam(*findSmallMemoryPart("PCF8570"), kBenchSmallRamAddress));
    adapter.attach(std::make_shared<Pca24s08>(Pca24s08::Config{}, clock));
}

} // namespace sim
