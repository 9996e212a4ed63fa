#pragma once
// The PCA9556/PCA9557 8-bit expanders and the agile I/O (PCAL) expanders:
// PCAL6408A / PCAL9538A / PCAL9554B (one port), PCAL6416A / PCAL9535A /
// PCAL9539A / PCAL9555A (two ports) and the PCAL6524 (three ports).
//
// The PCAL parts, from their data sheets:
// - a command byte selects a register; the other command bytes are not
//   acknowledged. How the pointer moves on: not at all (one port), within
//   the register pair of the two ports (two ports), or, on the PCAL6524,
//   to the next register of the map while bit 7 of the command byte (AI) was
//   set, from the last one back to the first;
// - pins: a pin configured as an output drives its output bit, except that
//   an open-drain output (output port configuration, reversed per pin by the
//   PCAL6524's individual pin output configuration) lets a 1 float. A pin
//   not driven by the chip shows what drives it from outside, else its pull
//   resistor when enabled (selection 1 = pull-up), else it floats high;
// - the input register shows the pin levels, inverted where the polarity bit
//   is set; with the input latch bit set, an input that changed holds the
//   changed level until the port is read;
// - interrupts: an unmasked input that differs from its level at the last
//   read of its input port sets its status bit; without the latch the bit
//   clears again when the pin returns. The PCAL6524 chooses per pin what
//   counts (level change, rising, falling, any edge); its interrupt clear
//   registers clear status bits and read 0; its input status registers read
//   the input without touching the interrupt. Reading an input port clears
//   the port's status. Masked bits read 0 in the status registers;
// - drive strength, debounce enable and count are plain registers here;
// - the general call software reset (0x06) brings every register back to
//   its power-on value;
// - the PCAL6524 answers the I²C-bus Device ID read: manufacturer 0x000
//   (NXP), part 0x106, revision 0 on the bench.
//
// PCA9556 / PCA9557: input, output, polarity and configuration behind a
// command byte without auto-increment; power-on output 0x00, polarity 0xF0,
// configuration 0xFF. Addresses 0x18..0x1F.

#include "sim/i2c_bus.h"
#include "sim/register_chip.h"

#include <array>
#include <cstdint>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class AgileExpander : public I2cTarget {
public:
    enum class Function {
        Input, Output, Polarity, Configuration, DriveLow, DriveHigh, InputLatch, PullEnable, PullSelect,
        InterruptMask, InterruptStatus, OutputConfig, EdgeLow, EdgeHigh, InterruptClear, InputStatus,
        PinOutputConfig, DebounceEnable, DebounceCount,
    };
    enum class Increment { None, PairToggle, AutoIncrementFlag };
    struct Register {
        uint8_t number;
        Function function;
        int port;          // -1: one register for every port
    };
    struct Part {
        std::string name;
        int ports = 2;
        uint8_t firstAddress = 0x20;   // 7-bit
        int addressCount = 8;
        Increment increment = Increment::None;
        std::vector<Register> map;     // in the chip's address order
        // The I²C-bus Device ID the chip answers with, when it has one.
        std::optional<std::array<uint8_t, 3>> deviceId;
    };

    AgileExpander(Part part, unsigned addressPins = 0);

    const Part& part() const { return part_; }
    uint8_t address() const;

    // Registers as stored (the input and status registers: as a read would
    // show them, without its side effects).
    uint8_t reg(uint8_t number) const;
    void setReg(uint8_t number, uint8_t value);
    // Pins driven from outside: mask = the pins driven, levels = their levels.
    void drivePins(int port, uint8_t mask, uint8_t levels);
    // The level on each pin of a port now.
    uint8_t pinLevels(int port) const;
    void reset();
    size_t writeCount() const;

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool acceptsGeneralCall() const override { return true; }
    std::optional<std::array<uint8_t, 3>> deviceId() const override { return part_.deviceId; }
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

private:
    const Register* find(uint8_t number) const;
    uint8_t valueOf(Function f, int port) const;
    uint8_t levelsLocked(int port) const;
    uint8_t inputLocked(int port) const;
    uint8_t statusLocked(int port) const;
    uint8_t edgeBits(int port, int pin) const;
    void evaluate();
    uint8_t readLocked(uint8_t number, bool sideEffects);
    void writeLocked(uint8_t number, uint8_t value);
    void advance();
    void resetLocked();

    mutable std::mutex mutex_;
    const Part part_;
    uint8_t address_;
    std::map<uint8_t, uint8_t> regs_;
    std::vector<uint8_t> driven_, external_, reference_, last_, status_, latched_, latchedLevel_;
    enum class Phase { Idle, Pointer, Data, Read, GeneralCall } phase_ = Phase::Idle;
    uint8_t pointer_ = 0;
    bool increment_ = false;
    size_t writeCount_ = 0;
};

// Every part of the families, in menu order.
const std::vector<AgileExpander::Part>& agileExpanderParts();
std::shared_ptr<AgileExpander> makeAgileExpander(std::string_view name, unsigned addressPins = 0);

std::shared_ptr<RegisterChip> makePCA9556(unsigned addressPins = 0);
std::shared_ptr<RegisterChip> makePCA9557(unsigned addressPins = 0);

// PCA9557 at 0x3C, PCAL9555A at 0x4A, PCAL6524 at 0x44, PCAL9538A at 0xE6.
void addAgileExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
