#pragma once
// The PCA9685 16-channel 12-bit PWM LED driver as its data sheet describes it:
// - registers 0x00-0x45 (MODE1, MODE2, SUBADR1-3, ALLCALLADR, then LEDn_ON_L,
//   _ON_H, _OFF_L, _OFF_H for n = 0..15), 0xFA-0xFD (ALL_LED_ON/OFF) and 0xFE
//   (PRE_SCALE); the other numbers are reserved and read 0;
// - the first byte after the address sets the register pointer; the pointer
//   moves on after each byte only while MODE1 bit 5 (AI) is set, judged
//   after every byte, so a write whose first data byte sets AI increments
//   from there on; it rolls over from 0x45 and from 0xFE to 0x00;
// - a 12-bit ON and OFF count per LED; bit 4 of an _H register is the full
//   on / full off flag; bits 7-5 of the _H registers and of MODE2, and bit 0
//   of the sub-addresses, are read-only zeros;
// - ALL_LED writes load the same register of every LED; they read back 0;
// - PRE_SCALE takes a write only while SLEEP is set, and never below 3;
// - MODE1: writing 1 to RESTART clears it; EXTCLK, once set, only a reset
//   clears;
// - the chip answers its own address, the LED All Call address while
//   ALLCALL is set and each sub-address while its SUBx bit is set;
// - the general call (address 0x00) with data 0x06 (SWRST) restores the
//   power-on values.

#include "sim/i2c_bus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class Pca9685 : public I2cTarget {
public:
    // Register numbers.
    static constexpr uint8_t MODE1 = 0x00;
    static constexpr uint8_t MODE2 = 0x01;
    static constexpr uint8_t SUBADR1 = 0x02;
    static constexpr uint8_t ALLCALLADR = 0x05;
    static constexpr uint8_t LED0_ON_L = 0x06;
    static constexpr uint8_t ALL_LED_ON_L = 0xFA;
    static constexpr uint8_t PRE_SCALE = 0xFE;

    explicit Pca9685(uint8_t address7 = 0x40);

    bool respondsTo(uint8_t address7) const override;
    bool acceptsGeneralCall() const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    // For tests and the bench.
    uint8_t reg(uint8_t index) const;
    void setReg(uint8_t index, uint8_t value);   // stored as given, no write rule
    uint8_t pointer() const;
    // LED n's ON or OFF count with its full flag (bit 12).
    uint16_t onCount(int led) const;
    uint16_t offCount(int led) const;
    void powerOn();                 // power-on values, as the SWRST gives them
    void setPresent(bool present);  // false: acknowledges nothing
    void setNackData(bool nack);    // acknowledges the address, NACKs the data
    int resets() const;             // software resets taken

private:
    enum class Phase { Idle, Pointer, Data, Read, GeneralCall };
    void restorePowerOnValues();
    void store(uint8_t index, uint8_t byte);
    void advance();

    mutable std::mutex m_mutex;
    uint8_t m_address;
    std::array<uint8_t, 256> m_regs{};
    uint8_t m_pointer = 0;
    Phase m_phase = Phase::Idle;
    bool m_present = true;
    bool m_nackData = false;
    int m_resets = 0;
};

// The bench chip: 0xDA on the bus. The window starts at 0xC0, where the
// bench's PCA9550 sits, so the user types this one's address.
constexpr uint8_t kBenchPca9685Address = 0x6D;

// The bench chip answers its own address only: its LED All Call (0xE0) and
// sub-addresses (0xE2, 0xE4, 0xE8) are those of bench switches and expanders.
void addPca9685BenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
