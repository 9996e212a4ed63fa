/*
 * Models the quasi-bidirectional expanders as bus targets and lists the family's parts with the
 * 8-bit addresses each can take. QuasiPortChip runs a small phase machine: start picks general
 * call, write or read and rewinds the port index, each data byte then goes to or comes from the
 * next port, and stop or a restart to another target returns it to idle. One mutex guards
 * configuration, latches, outside levels and phase. makeQuasiExpander turns a QuasiPart into a
 * configured chip.
 */
#include "sim/quasi_expanders.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace sim {

QuasiPortChip::QuasiPortChip(Config config) : config_(std::move(config))
{
    // Clamping keeps the modulo in the transfer methods inside the two-entry arrays: 3 ports
    // become 2, 0 becomes 1.
    config_.ports = std::clamp(config_.ports, 1, 2);
}

bool QuasiPortChip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(mutex_);
    return address7 == config_.address;
}

bool QuasiPortChip::acceptsGeneralCall() const
{
    std::lock_guard lock(mutex_);
    return config_.generalCallReset;
}

bool QuasiPortChip::start(uint8_t address8)
{
    std::lock_guard lock(mutex_);
    // The port index rewinds on every start, even a refused one, so each transfer begins at P0.
    port_ = 0;
    if (!present_) {
        phase_ = Phase::Idle;
        return false;
    }
    phase_ = address8 == 0x00 ? Phase::GeneralCall : (address8 & 1) ? Phase::Read : Phase::Write;
    return true;
}

bool QuasiPortChip::writeByte(uint8_t byte)
{
    std::lock_guard lock(mutex_);
    switch (phase_) {
    case Phase::GeneralCall:
        // Any other byte is still acknowledged but ignored; either way the phase drops to Idle, so
        // later bytes of the transfer are NACKed.
        if (byte == 0x06)
            latch_ = {0xFF, 0xFF};
        phase_ = Phase::Idle;
        return true;
    case Phase::Write:
        latch_[size_t(port_)] = byte;
        // On a 16-bit part three bytes land in P0, P1, P0; on an 8-bit part every byte overwrites
        // P0.
        port_ = (port_ + 1) % config_.ports;
        return true;
    case Phase::Read:
    case Phase::Idle:
        return false;
    }
    return false;
}

uint8_t QuasiPortChip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(mutex_);
    if (phase_ != Phase::Read)
        return 0xFF;
    // A latch 0 forces 0, a latch 1 lets the outside level through: latch 0xF0 with outside 0x3C
    // reads 0x30.
    const uint8_t level = latch_[size_t(port_)] & outside_[size_t(port_)];
    port_ = (port_ + 1) % config_.ports;
    return level;
}

void QuasiPortChip::stop()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

void QuasiPortChip::restartedElsewhere()
{
    std::lock_guard lock(mutex_);
    phase_ = Phase::Idle;
}

std::optional<std::array<uint8_t, 3>> QuasiPortChip::deviceId() const
{
    std::lock_guard lock(mutex_);
    return present_ ? config_.deviceId : std::nullopt;
}

uint8_t QuasiPortChip::latch(int port) const
{
    std::lock_guard lock(mutex_);
    // Clamped to 0..1 rather than to the port count, so port 1 of an 8-bit part can be set
    // although no transfer reaches it.
    return latch_[size_t(std::clamp(port, 0, 1))];
}

void QuasiPortChip::setLatch(int port, uint8_t value)
{
    std::lock_guard lock(mutex_);
    latch_[size_t(std::clamp(port, 0, 1))] = value;
}

void QuasiPortChip::setOutsidePins(int port, uint8_t levels)
{
    std::lock_guard lock(mutex_);
    outside_[size_t(std::clamp(port, 0, 1))] = levels;
}

void QuasiPortChip::setAddress(uint8_t address7)
{
    std::lock_guard lock(mutex_);
    config_.address = address7 & 0x7F;
}

void QuasiPortChip::setPresent(bool present)
{
    std::lock_guard lock(mutex_);
    present_ = present;
}

namespace {

std::vector<uint8_t> spans(std::initializer_list<std::pair<int, int>> list)
{
    std::vector<uint8_t> out;
    // Each pair is an inclusive range stepped by 2: {0x40, 0x4E} yields the eight even addresses
    // 0x40, 0x42, ... 0x4E.
    for (const auto& [first, last] : list)
        for (int a = first; a <= last; a += 2)
            out.push_back(uint8_t(a));
    return out;
}

// Device ID: NXP's manufacturer code 0x000, then the part (9 bits) and
// revision 0, packed as the I²C-bus standard puts them.
std::array<uint8_t, 3> nxpId(int part)
{
    // For PCA9670, code 0x010: 0x010 << 3 = 0x080, giving the bytes 00 00 80.
    const uint32_t id = uint32_t(part & 0x1FF) << 3;
    return {uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
}

} // namespace

const std::vector<QuasiPart>& quasiParts()
{
    // Address pins that take VSS, VDD, SCL or SDA give 64 addresses (the
    // PCA9674A leaves out 0xF8, the Device ID address); parts with fewer
    // pins or fixed high bits give the shorter ranges.
    static const auto wide = spans({{0x20, 0x5E}, {0xA0, 0xCE}, {0xE0, 0xEE}});
    static const std::vector<QuasiPart> parts{
        {"PCF8574", 1, false, spans({{0x40, 0x4E}})},
        {"PCF8574A", 1, false, spans({{0x70, 0x7E}})},
        {"PCA8574", 1, false, spans({{0x40, 0x4E}})},
        {"PCA8574A", 1, false, spans({{0x70, 0x7E}})},
        {"PCA9670", 1, true, wide},
        {"PCA9672", 1, true, spans({{0x20, 0x26}, {0x30, 0x36}, {0x40, 0x46}, {0x50, 0x56}})},
        {"PCA9674", 1, true, wide},
        {"PCA9674A", 1, true, spans({{0x02, 0x1E}, {0x60, 0x9E}, {0xD0, 0xDE}, {0xF0, 0xF6}, {0xFA, 0xFE}})},
        {"PCF8575", 2, false, spans({{0x40, 0x4E}})},
        {"PCA8575", 2, false, spans({{0x40, 0x4E}})},
        {"PCA9671", 2, true, wide},
        {"PCA9673", 2, true, spans({{0x28, 0x2E}, {0x38, 0x3E}, {0x48, 0x4E}, {0x58, 0x5E}})},
        {"PCA9675", 2, true, wide},
    };
    return parts;
}

const QuasiPart* findQuasiPart(std::string_view name)
{
    for (const QuasiPart& p : quasiParts())
        if (p.name == name)
            return &p;
    return nullptr;
}

std::shared_ptr<QuasiPortChip> makeQuasiExpander(const QuasiPart& part, uint8_t address8)
{
    static const std::pair<const char*, int> partCodes[] = {
        {"PCA9670", 0x010}, {"PCA9671", 0x011}, {"PCA9672", 0x012}, {"PCA9673", 0x013},
        {"PCA9674", 0x014}, {"PCA9674A", 0x015}, {"PCA9675", 0x016},
    };
    QuasiPortChip::Config c;
    c.name = part.name;
    // Dropping bit 0 turns the 8-bit write address into the 7-bit one: 0x26 gives 0x13.
    c.address = uint8_t(address8 >> 1);
    c.ports = part.ports;
    c.generalCallReset = part.pca967x;
    // Only PCA967x parts get the general call reset and a Device ID from the table; the others
    // keep an empty deviceId.
    if (part.pca967x)
        for (const auto& [name, code] : partCodes)
            if (part.name == name)
                c.deviceId = nxpId(code);
    return std::make_shared<QuasiPortChip>(std::move(c));
}

void addQuasiExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    auto eight = makeQuasiExpander(*findQuasiPart("PCA9672"), 0x26);
    eight->setOutsidePins(0, 0xE7);
    adapter.attach(eight);
    auto sixteen = makeQuasiExpander(*findQuasiPart("PCA9673"), 0x28);
    sixteen->setOutsidePins(0, 0x7E);
    sixteen->setOutsidePins(1, 0xBD);
    adapter.attach(sixteen);
}

} // namespace sim
