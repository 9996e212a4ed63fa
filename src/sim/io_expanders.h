#pragma once
// The register-based I/O expanders with four registers behind a command
// byte: input port, output port, polarity inversion and configuration.
// One table of part facts that the bench and the tests read; each part is a
// RegisterChip configured from its data sheet:
// - command byte 0..3 selects the register; there is no auto-increment, so
//   further bytes of a write and of a read stay on the same register; a
//   command the part does not define is not acknowledged;
// - reset: output 0xFF, polarity 0x00, configuration 0xFF (all inputs);
// - the input register shows the pin levels (outputs drive their pins),
//   inverted where the polarity bit is set; writes to it have no effect;
// - the 4-bit parts have no pins 7..4: those bits of the input, output and
//   configuration registers read 1, of the polarity register 0, and writes
//   do not change them.

#include "sim/register_chip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

namespace ioexp {
constexpr size_t Input = 0;
constexpr size_t Output = 1;
constexpr size_t Polarity = 2;
constexpr size_t Configuration = 3;
constexpr size_t RegisterCount = 4;
} // namespace ioexp

struct IoExpanderPart {
    std::string name;       // "PCA9554A"
    int pins = 8;           // 4 or 8
    uint8_t firstAddress;   // 7-bit address with all address pins low
    int addressCount = 1;   // 1 = fixed address; else consecutive addresses A2..A0 select
};

// Every part of the family, in menu order.
const std::vector<IoExpanderPart>& ioExpanderParts();
// nullptr when the name is not in the table.
const IoExpanderPart* findIoExpanderPart(std::string_view name);

// The part at address pin setting `addressPins` (0 .. addressCount - 1;
// values beyond are cut to the pins the part has).
std::shared_ptr<RegisterChip> makeIoExpander(const IoExpanderPart& part, unsigned addressPins = 0);

std::shared_ptr<RegisterChip> makePCA9536();                          // 0x41, fixed
std::shared_ptr<RegisterChip> makePCA9537();                          // 0x49, fixed
std::shared_ptr<RegisterChip> makePCA9534(unsigned addressPins = 0);  // 0x20..0x27
std::shared_ptr<RegisterChip> makePCA9538(unsigned addressPins = 0);  // 0x70..0x73
std::shared_ptr<RegisterChip> makePCA9554(unsigned addressPins = 0);  // 0x20..0x27
std::shared_ptr<RegisterChip> makePCA9554A(unsigned addressPins = 0); // 0x38..0x3F

// Sets the levels driven onto the input pins; pins a 4-bit part lacks stay high.
void setIoExpanderInputs(RegisterChip& chip, uint8_t levels);

// One chip of each part where the Device-menu items look for it first:
// PCA9536 0x82, PCA9537 0x92, PCA9554 0x40, PCA9554A 0x70 (the PCA9534
// item's start address too), PCA9538 0xE0, and a PCA9534 at 0x46 (its own
// range has no 0x70; 0x42 is the PCA9574's). Some input pins are low so that a read shows a pattern.
void addIoExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
