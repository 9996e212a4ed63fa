#pragma once
// The constant-current LED drivers PCA9955A (16 channels with a gradation
// engine), PCA9956A (24 channels) and PCA9955 (16 channels, the first
// generation), as their data sheets describe them:
// - the control byte after the address selects the register in bits 6-0;
//   bit 7 set makes the pointer move on after every byte, wrapping from
//   the last register to register 0; without it the pointer stays;
// - MODE2 OVERTEMP and ERROR, and the error-flag registers, are read-only;
//   writing MODE2 with CLRERR set clears the error flags and ERROR, and
//   CLRERR itself reads 0; the reserved low MODE2 bits read their fixed value;
// - a write to PWMALL or IREFALL sets every channel's PWM or IREF register;
// - the PCA9955's FAULTTEST bit starts the open/short test, which latches
//   the faults into its error flags and clears the bit when done;
// - the gradation block of the PCA9955A is plain storage here.

#include "sim/register_chip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

struct ConstantCurrentLayout {
    std::string name;
    size_t count;            // registers
    int channels;
    uint8_t ledout, grppwm, grpfreq, pwm0, iref0, offset, subadr1, allcalladr, pwmall, irefall;
    uint8_t eflag0;
    int eflagCount;
    int ledsPerEflag;        // 4 (two bits each) or 8 (one bit each)
    uint8_t mode2Fixed;      // reserved low bits and their value
    uint8_t mode2FixedMask;
    bool faultTest;          // MODE2 bit 6 is FAULTTEST, not ERROR
    uint8_t ledoutReset;
    bool gradation;          // registers 0x28-0x3E of the gradation engine
};

const ConstantCurrentLayout& pca9955aLayout();
const ConstantCurrentLayout& pca9956aLayout();
const ConstantCurrentLayout& pca9955Layout();

class ConstantCurrentDriver : public RegisterChip {
public:
    ConstantCurrentDriver(const ConstantCurrentLayout& layout, uint8_t address7);

    const ConstantCurrentLayout& layout() const { return m_layout; }

    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;

    // What the chip finds at its outputs: per LED 0 no error, 1 short,
    // 2 open. Latched into the error flags at once (PCA9955A, PCA9956A) or
    // by the next fault test (PCA9955); ERROR follows.
    void setLedFaults(const std::vector<int>& faults);
    void setOverTemperature(bool on);
    // Fault tests run so far (PCA9955).
    int faultTests() const { return m_faultTests; }

private:
    void latchFaults();
    void afterWrite(size_t reg, uint8_t byte);

    const ConstantCurrentLayout& m_layout;
    bool m_expectPointer = false;
    std::vector<int> m_faults;
    int m_faultTests = 0;
};

std::shared_ptr<ConstantCurrentDriver> makePCA9955A(uint8_t address7);
std::shared_ptr<ConstantCurrentDriver> makePCA9956A(uint8_t address7);
std::shared_ptr<ConstantCurrentDriver> makePCA9955(uint8_t address7);

// 7-bit addresses of the bench chips: the PCA9955A where its window starts
// (0x02), the PCA9956A beside it (0x04), the PCA9955 at 0xCE, clear of the
// PWM drivers' 0xC0.
constexpr uint8_t kBenchPca9955aAddress = 0x01;
constexpr uint8_t kBenchPca9956aAddress = 0x02;
constexpr uint8_t kBenchPca9955Address = 0x67;

void addConstantCurrentBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
