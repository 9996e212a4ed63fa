#pragma once
// The PCF8563 real-time clock/calendar on the simulated bus, written from
// its data sheet. It keeps time on the virtual clock: every transfer first
// brings its counters up to the clock's present, whole seconds at a time.
//
// - 16 registers behind a register address; reads and writes auto-increment
//   and wrap from 0x0F to 0x00. Bits a register does not have read 0.
// - Time in BCD: seconds (bit 7 VL, the voltage-low flag, set at power-on
//   and cleared only by writing it), minutes, hours (24-hour), days, a
//   weekday counter 0..6 that goes from 6 to 0 at midnight (so a value the
//   user wrote above 6 becomes 0 too), months with the century bit C
//   (bit 7), years 00..99 with a leap year every fourth (00 included). C
//   toggles when the years roll over from 99 to 00.
// - STOP (register 00 bit 5) holds the time and resets the prescaler: the
//   next second comes a full second after STOP is cleared.
// - Alarm (09..0C): each register with AE (bit 7) clear takes part; when
//   the minute changes and every taking part matches the new time, AF is
//   set. No register taking part: no alarm.
// - Countdown timer: TE (0E bit 7) runs it from 4096 Hz, 64 Hz, 1 Hz or
//   1/60 Hz; writing 0F loads the count; reaching zero sets TF and reloads.
// - AF and TF are cleared by writing 0; writing 1 leaves them as they are.
// - INT (active low) follows AF with AIE, and TF with TIE; with TI/TP set
//   the timer gives pulses instead (counted).
// - CLKOUT (0D): FE bit 7 enables it at 32768, 1024, 32 or 1 Hz.

#include "sim/i2c_bus.h"

#include <array>
#include <cstdint>
#include <mutex>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class Pcf8563 : public I2cTarget {
public:
    static constexpr uint8_t kAddress = 0x51;   // 0xA2 / 0xA3

    explicit Pcf8563(VirtualClock& clock);

    struct DateTime {
        int year = 2000;   // 1900..2099 through the century bit
        int month = 1;
        int day = 1;
        int weekday = 0;   // the chip's 0..6
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
    };
    // Sets the counters (VL stays as it is) and restarts the second.
    void setDateTime(const DateTime& t);
    // Register values after bringing the time up to date.
    uint8_t reg(int r);
    void setReg(int r, uint8_t value);   // as a bus write of that register would
    // INT is pulled low now.
    bool interruptActive();
    // Timer pulses given on INT while TI/TP is set.
    int interruptPulses();
    // The CLKOUT frequency in Hz; 0 when the output is off.
    int clockOutHz();
    void setPresent(bool present);

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;

private:
    void catchUp();
    void tickSecond();
    void minuteChanged();
    void runTimer(uint64_t elapsedUs);
    uint8_t readReg(int r) const;
    void writeReg(int r, uint8_t value);
    int daysInMonth() const;

    mutable std::recursive_mutex m_mutex;
    VirtualClock& m_clock;
    uint64_t m_lastUs = 0;
    uint64_t m_subSecondUs = 0;
    uint64_t m_timerPhase = 0;   // elapsed µs times the source numerator, below one period
    std::array<uint8_t, 16> m_regs{};
    uint8_t m_countdown = 0;     // the timer's present count
    int m_pulses = 0;
    bool m_present = true;
    enum class Phase { Idle, Pointer, Data, Read };
    Phase m_phase = Phase::Idle;
    uint8_t m_pointer = 0;
};

// The bench's clock at 0xA2 behind channel 6 of the PCA9548A (selected),
// set to the computer's time.
void addRtcBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
