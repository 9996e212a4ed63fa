#pragma once
// The PWM LED drivers PCA9632/PCA9633 (4 channels), PCA9624/PCA9634 (8),
// PCA9622/PCA9635 (16) and PCA9626 (24), as their data sheets describe them:
// - the control byte after the address holds the register pointer in its
//   low bits and the auto-increment flag and options in its top bits:
//   100 steps through every register and rolls over to register 0, 101
//   only through the brightness registers, 110 only through GRPPWM and
//   GRPFREQ, 111 through both, each rolling over to its first register;
//   without the flag the pointer stays. The PCA9626, whose 39 registers
//   need a seven-bit pointer, has the flag alone (bit 7, all registers);
// - MODE1 bits 7-5 are read-only and show the auto-increment bits of the
//   last control byte; MODE2 bits 7-6 are reserved and read 0, and the
//   chips without an OE pin (PCA9624, PCA9622, PCA9626) keep MODE2 bits
//   2-0 at 101;
// - besides its own address the chip answers its three sub-addresses and
//   the LED All Call address (bits 7-1 of SUBADR1-3 and ALLCALLADR) while
//   MODE1 enables them (SUB1-3, ALLCALL; only ALLCALL at power-on);
// - the software reset (address 0x06 with A5 5A) restores the power-on
//   registers;
// - an output follows its LEDOUT field: off, fully on, its own PWM duty,
//   or its own duty gated by the group control, which dims (GRPPWM / 256)
//   or blinks (period (GRPFREQ + 1) / 24 s, on for GRPPWM / 256 of it).

#include "sim/i2c_bus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct PwmDriverLayout {
    std::string name;
    size_t count;          // registers
    int channels;          // PWM0 at register 2
    uint8_t grppwm, grpfreq, ledout, subadr1, allcalladr;
    uint8_t pointerMask;   // control-byte bits that address the register
    bool autoIncrementOptions;  // control bits 6-5 choose the range (else: all registers)
    bool noOutputEnable;   // MODE2 bits 2-0 fixed at 101
};

const PwmDriverLayout& pca9633Layout();
const PwmDriverLayout& pca9632Layout();
const PwmDriverLayout& pca9634Layout();
const PwmDriverLayout& pca9624Layout();
const PwmDriverLayout& pca9635Layout();
const PwmDriverLayout& pca9622Layout();
const PwmDriverLayout& pca9626Layout();

class PwmLedDriver : public I2cTarget {
public:
    PwmLedDriver(const PwmDriverLayout& layout, uint8_t address7);

    const PwmDriverLayout& layout() const { return m_layout; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool acceptsSoftwareReset() const override { return true; }
    void softwareReset() override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;

    // For tests and the bench. reg() reads as the bus would (MODE1 with
    // the control byte's auto-increment bits).
    uint8_t reg(size_t index) const;
    void setReg(size_t index, uint8_t value);
    uint8_t pointer() const;
    // Whether the sub-addresses and the All Call address are wired up. On a
    // bench shared with other chips they are cut, so that the power-on All
    // Call address cannot answer for another chip; the registers keep
    // their values either way.
    void setCallAddressesWired(bool wired);
    void setPresent(bool present);
    // The share of full brightness that output `led` drives at `seconds`
    // of the group blink cycle.
    double ledLevel(int led, double seconds = 0.0) const;

private:
    uint8_t readLocked(size_t index) const;
    void writeLocked(size_t index, uint8_t value);
    void advance();
    void resetLocked();

    mutable std::mutex m_mutex;
    const PwmDriverLayout& m_layout;
    uint8_t m_address;
    std::vector<uint8_t> m_regs;
    uint8_t m_control = 0;
    uint8_t m_pointer = 0;
    bool m_expectControl = false;
    bool m_wired = true;
    bool m_present = true;
};

std::shared_ptr<PwmLedDriver> makePwmLedDriver(const PwmDriverLayout& layout, uint8_t address7);

// 7-bit addresses of the bench chips. Every PWM window starts at 0xC0,
// where the LED blinkers already sit (0xC0 to 0xCE), so these answer at
// 0xD0 (PCA9634), 0xD2 (PCA9633), 0xD4 (PCA9635) and 0xD8 (PCA9626):
// type the address into the window.
constexpr uint8_t kBenchPca9634Address = 0x68;
constexpr uint8_t kBenchPca9633Address = 0x69;
constexpr uint8_t kBenchPca9635Address = 0x6A;
constexpr uint8_t kBenchPca9626Address = 0x6C;

class SimI2cAdapter;
class VirtualClock;
void addPwmDriverBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
