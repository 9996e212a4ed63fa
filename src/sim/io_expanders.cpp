/*
 * Keeps the table of expander parts and turns each one into a RegisterChip configuration with four
 * registers and no auto-increment. Undefined commands are not acknowledged, and the input register
 * is read-only. Write masks keep writes to the other registers inside the pins the part has. The
 * bench function places one chip of each part, with a fixed input pattern on its pins.
 */
#include "sim/io_expanders.h"

#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

const std::vector<IoExpanderPart>& ioExpanderParts()
{
    static const std::vector<IoExpanderPart> parts{
        {"PCA9536", 4, 0x41, 1},
        {"PCA9537", 4, 0x49, 1},
        {"PCA9534", 8, 0x20, 8},
        {"PCA9538", 8, 0x70, 4},
        {"PCA9554", 8, 0x20, 8},
        {"PCA9554A", 8, 0x38, 8},
    };
    return parts;
}

const IoExpanderPart* findIoExpanderPart(std::string_view name)
{
    for (const IoExpanderPart& p : ioExpanderParts())
        if (p.name == name)
            return &p;
    return nullptr;
}

std::shared_ptr<RegisterChip> makeIoExpander(const IoExpanderPart& part, unsigned addressPins)
{
    // A 4-pin part gets 0x0F and an 8-pin part gets 0xFF.
    const uint8_t present = part.pins >= 8 ? 0xFF : uint8_t((1u << part.pins) - 1);
    RegisterChip::Config c;
    c.name = part.name;
    // Pin settings beyond the part's range are clamped: a PCA9538 (0x70, 4 addresses) asked for 9
    // uses 3 and sits at 0x73, and a fixed-address part always sits at its first address.
    c.address = uint8_t(part.firstAddress + std::min<unsigned>(addressPins, unsigned(part.addressCount - 1)));
    c.count = ioexp::RegisterCount;
    c.registerMask = 0xFF;
    c.autoIncrement = false;
    c.nackInvalidPointer = true;
    // Bits of missing pins sit at their reset value: 1, and 0 in the polarity register.
    c.resetValues = {0xFF, 0xFF, 0x00, 0xFF};
    // A zero mask makes the input register read-only; on the others the mask keeps the bits of
    // missing pins at their reset values.
    c.writeMasks = {0x00, present, present, present};
    c.ports = {RegisterChip::PinPort{int(ioexp::Input), int(ioexp::Output), int(ioexp::Configuration),
                                     int(ioexp::Polarity)}};
    return std::make_shared<RegisterChip>(std::move(c));
}

namespace {
std::shared_ptr<RegisterChip> make(const char* name, unsigned addressPins)
{
    // The wrappers below pass only names that are in the table, so the lookup finds a part.
    return makeIoExpander(*findIoExpanderPart(name), addressPins);
}
} // namespace

std::shared_ptr<RegisterChip> makePCA9536() { return make("PCA9536", 0); }
std::shared_ptr<RegisterChip> makePCA9537() { return make("PCA9537", 0); }
std::shared_ptr<RegisterChip> makePCA9534(unsigned addressPins) { return make("PCA9534", addressPins); }
std::shared_ptr<RegisterChip> makePCA9538(unsigned addressPins) { return make("PCA9538", addressPins); }
std::shared_ptr<RegisterChip> makePCA9554(unsigned addressPins) { return make("PCA9554", addressPins); }
std::shared_ptr<RegisterChip> makePCA9554A(unsigned addressPins) { return make("PCA9554A", addressPins); }

void setIoExpanderInputs(RegisterChip& chip, uint8_t levels)
{
    // The output register's write mask is the set of pins the part has.
    const auto& masks = chip.config().writeMasks;
    // Falls back to all eight pins when the chip has no mask for the output register.
    const uint8_t present = masks.size() > ioexp::Output ? masks[ioexp::Output] : 0xFF;
    // Missing pins are forced high: a PCA9536 (mask 0x0F) given 0x05 gets 0xF5.
    chip.setInputPins(0, uint8_t(levels | ~present));
}

void addIoExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    struct Placement {
        std::shared_ptr<RegisterChip> chip;
        uint8_t inputs;
    };
    // The addresses in the comments are 8-bit bus addresses; PCA9534 with pins 3 is at 0x20 + 3 =
    // 0x23, which is 0x46 on the bus.
    const Placement bench[] = {
        {makePCA9536(), 0x05},     // 0x82
        {makePCA9537(), 0x0A},     // 0x92
        {makePCA9554(0), 0xA5},    // 0x40
        {makePCA9554A(0), 0x3C},   // 0x70
        {makePCA9538(0), 0x5A},    // 0xE0
        {makePCA9534(3), 0xC3},    // 0x46
    };
    for (const Placement& p : bench) {
        setIoExpanderInputs(*p.chip, p.inputs);
        adapter.attach(p.chip);
    }
}

} // namespace sim
