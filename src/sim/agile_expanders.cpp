/*
 * Simulates the PCAL agile I/O expanders and the PCA9556/PCA9557 as I²C targets. Each
 * AgileExpander takes its register map from a Part and stores the register values. Per port it
 * keeps vectors for externally driven pins, interrupt reference and previous levels, status and
 * latched levels. Every accepted write and every pin change reruns evaluate, which derives pin
 * levels and updates interrupt status. A transfer is start, then writeByte for the command byte
 * and data, or start with a read address and readByte from the pointer set earlier, then stop. A
 * mutex guards each public entry; the *Locked helpers and evaluate expect it held. The PCA955x
 * parts are configured RegisterChip instances.
 */
#include "sim/agile_expanders.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

namespace {

using F = AgileExpander::Function;
using Reg = AgileExpander::Register;

// The port 0 and port 1 registers of each function sit on an even/odd pair, so PairToggle's flip
// of bit 0 alternates between the two ports. 0x4F is one register shared by both ports, marked
// with port -1.
std::vector<Reg> twoPortMap()
{
    return {{0x00, F::Input, 0},          {0x01, F::Input, 1},          {0x02, F::Output, 0},
            {0x03, F::Output, 1},         {0x04, F::Polarity, 0},       {0x05, F::Polarity, 1},
            {0x06, F::Configuration, 0},  {0x07, F::Configuration, 1},  {0x40, F::DriveLow, 0},
            {0x41, F::DriveHigh, 0},      {0x42, F::DriveLow, 1},       {0x43, F::DriveHigh, 1},
            {0x44, F::InputLatch, 0},     {0x45, F::InputLatch, 1},     {0x46, F::PullEnable, 0},
            {0x47, F::PullEnable, 1},     {0x48, F::PullSelect, 0},     {0x49, F::PullSelect, 1},
            {0x4A, F::InterruptMask, 0},  {0x4B, F::InterruptMask, 1},  {0x4C, F::InterruptStatus, 0},
            {0x4D, F::InterruptStatus, 1}, {0x4F, F::OutputConfig, -1}};
}

// With Increment::None the pointer never moves, so each transfer reaches a single register.
std::vector<Reg> onePortMap()
{
    return {{0x00, F::Input, 0},      {0x01, F::Output, 0},        {0x02, F::Polarity, 0},
            {0x03, F::Configuration, 0}, {0x40, F::DriveLow, 0},   {0x41, F::DriveHigh, 0},
            {0x42, F::InputLatch, 0}, {0x43, F::PullEnable, 0},    {0x44, F::PullSelect, 0},
            {0x45, F::InterruptMask, 0}, {0x46, F::InterruptStatus, 0}, {0x4F, F::OutputConfig, -1}};
}

// Each group of four numbers holds three ports, so 0x03, 0x07 and the like are not in the map.
// Auto-increment walks the map in push order and steps straight from 0x02 to 0x04. Drive and edge
// registers use two per port, interleaved: port 1's DriveLow is 0x42.
std::vector<Reg> threePortMap()
{
    std::vector<Reg> m;
    const auto triple = [&m](uint8_t first, F f) {
        for (int p = 0; p < 3; ++p)
            m.push_back({uint8_t(first + p), f, p});
    };
    triple(0x00, F::Input);
    triple(0x04, F::Output);
    triple(0x08, F::Polarity);
    triple(0x0C, F::Configuration);
    for (int p = 0; p < 3; ++p) {
        m.push_back({uint8_t(0x40 + 2 * p), F::DriveLow, p});
        m.push_back({uint8_t(0x41 + 2 * p), F::DriveHigh, p});
    }
    triple(0x48, F::InputLatch);
    triple(0x4C, F::PullEnable);
    triple(0x50, F::PullSelect);
    triple(0x54, F::InterruptMask);
    triple(0x58, F::InterruptStatus);
    m.push_back({0x5C, F::OutputConfig, -1});
    for (int p = 0; p < 3; ++p) {
        m.push_back({uint8_t(0x60 + 2 * p), F::EdgeLow, p});
        m.push_back({uint8_t(0x61 + 2 * p), F::EdgeHigh, p});
    }
    triple(0x68, F::InterruptClear);
    triple(0x6C, F::InputStatus);
    triple(0x70, F::PinOutputConfig);
    m.push_back({0x74, F::DebounceEnable, 0});
    m.push_back({0x75, F::DebounceEnable, 1});
    m.push_back({0x76, F::DebounceCount, -1});
    return m;
}

// At power-on, output, configuration (all pins inputs), drive, pull selection and interrupt mask
// read 0xFF; every other register reads 0x00.
uint8_t powerOn(F f)
{
    switch (f) {
    case F::Output:
    case F::Configuration:
    case F::DriveLow:
    case F::DriveHigh:
    case F::PullSelect:
    case F::InterruptMask:
        return 0xFF;
    default:
        return 0x00;
    }
}

// Writes to these functions are dropped and not counted; their reads are computed rather than
// stored.
bool readOnly(F f)
{
    return f == F::Input || f == F::InterruptStatus || f == F::InputStatus;
}

} // namespace

// The table is built once, on first call. Each row gives the name, the port count, the first 7-bit
// address, the number of addresses, the increment style, the register map and a Device ID, which
// only the PCAL6524 has. For example, the PCAL9539A answers at 0x74 to 0x77.
const std::vector<AgileExpander::Part>& agileExpanderParts()
{
    using I = AgileExpander::Increment;
    static const std::vector<AgileExpander::Part> parts{
        {"PCAL6408A", 1, 0x20, 2, I::None, onePortMap(), std::nullopt},
        {"PCAL9538A", 1, 0x70, 4, I::None, onePortMap(), std::nullopt},
        {"PCAL9554B", 1, 0x20, 8, I::None, onePortMap(), std::nullopt},
        {"PCAL6416A", 2, 0x20, 2, I::PairToggle, twoPortMap(), std::nullopt},
        {"PCAL9535A", 2, 0x20, 8, I::PairToggle, twoPortMap(), std::nullopt},
        {"PCAL9539A", 2, 0x74, 4, I::PairToggle, twoPortMap(), std::nullopt},
        {"PCAL9555A", 2, 0x20, 8, I::PairToggle, twoPortMap(), std::nullopt},
        {"PCAL6524", 3, 0x20, 4, I::AutoIncrementFlag, threePortMap(), std::array<uint8_t, 3>{0x00, 0x08, 0x30}},
    };
    return parts;
}

// An unknown name gives nullptr; each call builds a new chip from a copy of the row.
std::shared_ptr<AgileExpander> makeAgileExpander(std::string_view name, unsigned addressPins)
{
    for (const auto& p : agileExpanderParts())
        if (p.name == name)
            return std::make_shared<AgileExpander>(p, addressPins);
    return nullptr;
}

// An addressPins value beyond the part's range clamps to its last address: PCAL9538A (0x70, four
// addresses) with 9 gives 0x73.
AgileExpander::AgileExpander(Part part, unsigned addressPins)
    : part_(std::move(part)),
      address_(uint8_t(part_.firstAddress + std::min<unsigned>(addressPins, unsigned(part_.addressCount - 1))))
{
    // The per-port vectors must be sized before resetLocked, which indexes them and reads pin
    // levels. external_ starts at 0xFF, but it counts only for pins that drivePins marks as
    // driven.
    const size_t n = size_t(part_.ports);
    driven_.assign(n, 0);
    external_.assign(n, 0xFF);
    reference_.assign(n, 0);
    last_.assign(n, 0);
    status_.assign(n, 0);
    latched_.assign(n, 0);
    latchedLevel_.assign(n, 0);
    resetLocked();
}

// A linear search. A number in a gap of the map gives nullptr, which reads as 0xFF and is refused
// as a command byte.
const AgileExpander::Register* AgileExpander::find(uint8_t number) const
{
    for (const Register& r : part_.map)
        if (r.number == number)
            return &r;
    return nullptr;
}

// The value comes from the first map row of that function for this port, or from a shared row
// (port -1). A function the part lacks reads 0, so PinOutputConfig and the edge registers
// contribute nothing on one- and two-port parts.
uint8_t AgileExpander::valueOf(Function f, int port) const
{
    for (const Register& r : part_.map)
        if (r.function == f && (r.port == port || r.port == -1)) {
            const auto it = regs_.find(r.number);
            return it == regs_.end() ? 0 : it->second;
        }
    return 0;
}

// Precedence per pin: chip drives low, then chip drives high (push-pull only), then an outside
// driver, then the pull resistor, else the pin floats high. An open-drain 1 falls through to the
// outside driver or pull. For example, OutputConfig 0x02 with PinOutputConfig 0x01 on port 1 makes
// pins 1 to 7 open-drain and pin 0 push-pull.
uint8_t AgileExpander::levelsLocked(int port) const
{
    const uint8_t config = valueOf(F::Configuration, port);
    const uint8_t output = valueOf(F::Output, port);
    bool openDrainPort = (valueOf(F::OutputConfig, -1) >> port) & 1;
    const uint8_t openDrain = uint8_t((openDrainPort ? 0xFF : 0x00) ^ valueOf(F::PinOutputConfig, port));
    const uint8_t pullEnable = valueOf(F::PullEnable, port);
    const uint8_t pullSelect = valueOf(F::PullSelect, port);
    uint8_t levels = 0;
    for (int pin = 0; pin < 8; ++pin) {
        const uint8_t bit = uint8_t(1u << pin);
        bool level;
        const bool chipDrivesLow = !(config & bit) && !(output & bit);
        const bool chipDrivesHigh = !(config & bit) && (output & bit) && !(openDrain & bit);
        if (chipDrivesLow)
            level = false;
        else if (chipDrivesHigh)
            level = true;
        else if (driven_[size_t(port)] & bit)
            level = external_[size_t(port)] & bit;
        else if (pullEnable & bit)
            level = pullSelect & bit;
        else
            level = true;
        if (level)
            levels |= bit;
    }
    return levels;
}

// Each pin has two bits, pins 0 to 3 in EdgeLow and 4 to 7 in EdgeHigh; pin 6 reads bits 4 and 5
// of EdgeHigh. Parts without the flag increment always use mode 0.
uint8_t AgileExpander::edgeBits(int port, int pin) const
{
    if (part_.increment != Increment::AutoIncrementFlag)
        return 0;
    const uint8_t reg = valueOf(pin < 4 ? F::EdgeLow : F::EdgeHigh, port);
    return uint8_t((reg >> (2 * (pin % 4))) & 0x03);
}

// Only pins configured as inputs count. Mode 0 compares each pin with reference_, its level at the
// last input read. Modes 1, 2 and 3 fire on a rising, falling or any edge against last_, the
// levels at the previous evaluate, and keep status set until it is cleared. Without the latch or
// an edge mode, the status bit simply follows trigger and mask.
void AgileExpander::evaluate()
{
    for (int p = 0; p < part_.ports; ++p) {
        const size_t i = size_t(p);
        const uint8_t levels = levelsLocked(p);
        const uint8_t inputs = valueOf(F::Configuration, p);
        const uint8_t mask = valueOf(F::InterruptMask, p);
        const uint8_t latch = valueOf(F::InputLatch, p);
        for (int pin = 0; pin < 8; ++pin) {
            const uint8_t bit = uint8_t(1u << pin);
            if (!(inputs & bit))
                continue;
            const bool level = levels & bit;
            const bool prev = last_[i] & bit;
            const uint8_t mode = edgeBits(p, pin);
            bool trigger;
            bool sticky = latch & bit;
            if (mode == 0) {
                trigger = level != bool(reference_[i] & bit);
            } else {
                sticky = true;
                trigger = (mode == 1 && !prev && level) || (mode == 2 && prev && !level) ||
                          (mode == 3 && prev != level);
            }
            if (!sticky) {
                status_[i] = trigger && !(mask & bit) ? uint8_t(status_[i] | bit) : uint8_t(status_[i] & ~bit);
            } else if (trigger && !(mask & bit) && !(status_[i] & bit)) {
                status_[i] |= bit;
                if (latch & bit) {
                    latched_[i] |= bit;
                    latchedLevel_[i] = level ? uint8_t(latchedLevel_[i] | bit) : uint8_t(latchedLevel_[i] & ~bit);
                }
            }
        }
        // last_ takes every pin's level, so edges are judged only between consecutive evaluate
        // calls.
        last_[i] = levels;
    }
}

uint8_t AgileExpander::inputLocked(int port) const
{
    const size_t i = size_t(port);
    // Latched pins show their held level and the others the live level, then polarity inverts. For
    // example, live 0x0F with pin 0 latched at 0 and polarity 0x80 gives 0x8E.
    const uint8_t levels = uint8_t((levelsLocked(port) & ~latched_[i]) | (latchedLevel_[i] & latched_[i]));
    return uint8_t(levels ^ valueOf(F::Polarity, port));
}

uint8_t AgileExpander::statusLocked(int port) const
{
    return uint8_t(status_[size_t(port)] & ~valueOf(F::InterruptMask, port));
}

// With sideEffects false the call serves reg(); with true it is a bus read. Unmapped numbers read
// 0xFF.
uint8_t AgileExpander::readLocked(uint8_t number, bool sideEffects)
{
    const Register* r = find(number);
    if (!r)
        return 0xFF;
    switch (r->function) {
    case F::Input: {
        const uint8_t v = inputLocked(r->port);
        // A bus read of an input port clears that port's status and latches and takes the current
        // levels as the new reference for level-change interrupts.
        if (sideEffects) {
            const size_t i = size_t(r->port);
            status_[i] = 0;
            latched_[i] = 0;
            reference_[i] = levelsLocked(r->port);
        }
        return v;
    }
    case F::InputStatus:
        return inputLocked(r->port);
    case F::InterruptStatus:
        return statusLocked(r->port);
    case F::InterruptClear:
        return 0x00;
    default:
        // Every mapped number has an entry once resetLocked has run.
        return regs_[number];
    }
}

void AgileExpander::writeLocked(uint8_t number, uint8_t value)
{
    const Register* r = find(number);
    if (!r || readOnly(r->function))
        return;
    ++writeCount_;
    // Each 1 bit written clears that status and latch bit. Nothing is stored, so the register
    // keeps reading 0.
    if (r->function == F::InterruptClear) {
        const size_t i = size_t(r->port);
        status_[i] = uint8_t(status_[i] & ~value);
        latched_[i] = uint8_t(latched_[i] & ~value);
        return;
    }
    // One bit per port is kept: a two-port part keeps bits 0 and 1, since (1<<2)-1 = 3.
    if (r->function == F::OutputConfig)
        value = uint8_t(value & ((1u << part_.ports) - 1));
    regs_[number] = value;
    // Configuration, output, pull or mask changes can move pin levels or raise interrupts, hence
    // the rerun.
    evaluate();
}

void AgileExpander::advance()
{
    // PairToggle swaps within an even/odd pair, for example 0x02 and 0x03. AutoIncrementFlag moves
    // only when the command byte had bit 7 set, going to the next map entry and wrapping from 0x76
    // back to 0x00.
    switch (part_.increment) {
    case Increment::None:
        return;
    case Increment::PairToggle:
        pointer_ ^= 0x01;
        return;
    case Increment::AutoIncrementFlag:
        if (!increment_)
            return;
        for (size_t k = 0; k < part_.map.size(); ++k)
            if (part_.map[k].number == pointer_) {
                pointer_ = part_.map[(k + 1) % part_.map.size()].number;
                return;
            }
        return;
    }
}

// Reference and previous levels are taken after the registers return to power-on values, so a
// reset alone raises no interrupt. Outside drives survive a reset.
void AgileExpander::resetLocked()
{
    regs_.clear();
    for (const Register& r : part_.map)
        regs_[r.number] = powerOn(r.function);
    for (int p = 0; p < part_.ports; ++p) {
        const size_t i = size_t(p);
        status_[i] = latched_[i] = 0;
        reference_[i] = last_[i] = levelsLocked(p);
    }
    pointer_ = 0;
    increment_ = false;
}

uint8_t AgileExpander::address() const
{
    std::lock_guard lock(mutex_);
    return address_;
}

uint8_t AgileExpander::reg(uint8_t number) const
{
    std::lock_guard lock(mutex_);
    // readLocked is not const; with sideEffects false it changes nothing.
    return const_cast<AgileExpander*>(this)->readLocked(number, false);
}

// Stores into any mapped register, read-only ones included, without the interrupt clear handling,
// the OutputConfig mask or the write count.
void AgileExpander::setReg(uint8_t number, uint8_t value)
{
    std::lock_guard lock(mutex_);
    if (find(number)) {
        regs_[number] = value;
        evaluate();
    }
}

// Out-of-range ports are ignored. The mask replaces the previously driven set as a whole.
void AgileExpander::drivePins(int port, uint8_t mask, uint8_t levels)
{
    std::lock_guard lock(mutex_);
    if (port < 0 || port >= part_.ports)
        return;
    driven_[size_t(port)] = mask;
    external_[size_t(port)] = levels;
    evaluate();
}

uint8_t AgileExpander::pinLevels(int port) const
{
    std::lock_guard lock(mutex_);
    return port >= 0 && port < part_.ports ? levelsLocked(port) : 0;
}

// Also drops any transfer in progress; outside drives and the write count are kept.
void AgileExpander::reset()
{
    std::lock_guard lock(mutex_);
    resetLocked();
    phase_ = Phase::Idle;
}

size_t AgileExpander::writeCount() const
{
    std::lock_guard lock(mutex_);
    return writeCount_;
}

bool AgileExpander::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == address_;
}

// address8 is the address byte: 0x00 is a general call, an odd byte reads from the current
// pointer, and an even byte expects a command byte next. The call returns true in every case.
bool AgileExpander::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    if (address8 == 0x00)
        phase_ = Phase::GeneralCall;
    else
        phase_ = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

bool AgileExpander::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::GeneralCall:
        if (byte == 0x06)
            resetLocked();
        phase_ = Phase::Idle;
        return true;
    // On the PCAL6524, bit 7 is the increment flag and is stripped before the lookup: 0x84 selects
    // 0x04 with increment on. An unmapped number returns false and leaves the phase at Pointer.
    case Phase::Pointer: {
        const bool flag = part_.increment == Increment::AutoIncrementFlag;
        const uint8_t number = flag ? uint8_t(byte & 0x7F) : byte;
        if (!find(number))
            return false;
        pointer_ = number;
        increment_ = flag && (byte & 0x80);
        phase_ = Phase::Data;
        return true;
    }
    // Each data byte goes to the pointer, which then advances; a write to a read-only register is
    // dropped, but the pointer still moves.
    case Phase::Data:
        writeLocked(pointer_, byte);
        advance();
        return true;
    default:
        return false;
    }
}

// Each byte is read with side effects and then the pointer advances, so a two-port part reading
// 0x00 next returns 0x01.
uint8_t AgileExpander::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    const uint8_t v = readLocked(pointer_, true);
    advance();
    return v;
}

// pointer_ and increment_ survive stop, so a later read starts where the last transfer left the
// pointer.
void AgileExpander::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void AgileExpander::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

// ---- PCA9556 / PCA9557 ---------------------------------------------------------------------

namespace {
// The address is 0x18 plus the pins, clamped at 7, so 6 gives 0x1E. Auto-increment is off, and a
// command byte beyond the four registers is refused.
std::shared_ptr<RegisterChip> makePca955x(const char* name, unsigned addressPins)
{
    RegisterChip::Config c;
    c.name = name;
    c.address = uint8_t(0x18 + std::min(addressPins, 7u));
    c.count = 4;
    c.autoIncrement = false;
    c.nackInvalidPointer = true;
    c.resetValues = {0xFF, 0x00, 0xF0, 0xFF};
    c.writeMasks = {0x00, 0xFF, 0xFF, 0xFF};
    c.ports = {RegisterChip::PinPort{0, 1, 3, 2}};
    return std::make_shared<RegisterChip>(std::move(c));
}
} // namespace

std::shared_ptr<RegisterChip> makePCA9556(unsigned addressPins) { return makePca955x("PCA9556", addressPins); }
std::shared_ptr<RegisterChip> makePCA9557(unsigned addressPins) { return makePca955x("PCA9557", addressPins); }

// The trailing comments give 8-bit address bytes: for the PCAL9555A, 0x20 + 5 = 0x25, shifted left
// gives 0x4A.
void addAgileExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto pca9557 = makePCA9557(6);                 // 0x3C
    pca9557->setInputPins(0, 0xA5);
    auto pcal9555 = makeAgileExpander("PCAL9555A", 5);   // 0x4A
    // Pins 0 to 3 are driven to 0x05, and pins 4 to 7 float high with pulls off, so pinLevels(0)
    // reads 0xF5.
    pcal9555->drivePins(0, 0x0F, 0x05);
    pcal9555->drivePins(1, 0xF0, 0x30);
    auto pcal6524 = makeAgileExpander("PCAL6524", 2);    // 0x44
    pcal6524->drivePins(0, 0xFF, 0x3C);
    pcal6524->drivePins(2, 0x0F, 0x09);
    auto pcal9538 = makeAgileExpander("PCAL9538A", 3);   // 0xE6
    pcal9538->drivePins(0, 0xF0, 0x50);
    adapter.attach(pca9557);
    adapter.attach(pcal9555);
    adapter.attach(pcal6524);
    adapter.attach(pcal9538);
}

} // namespace sim
