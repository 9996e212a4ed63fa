#pragma once
// A chip that is a file of byte registers behind a pointer (command) byte:
// I/O expanders, LED drivers, sensors. The first byte written after the
// address sets the pointer; further bytes are written to the registers, reads
// start at the pointer. Families differ in how the pointer moves on, so that
// is configuration, not code.

#include "sim/i2c_bus.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class RegisterChip : public I2cTarget {
public:
    // An input port: what a read of `input` returns is the pin levels, where
    // pins configured as outputs show the output register and the polarity
    // register inverts the reading. -1 = register not present.
    struct PinPort {
        int input = -1;
        int output = -1;
        int config = -1;   // bit = 1: pin is an input
        int polarity = -1; // bit = 1: reading inverted
    };

    struct Config {
        std::string name;
        uint8_t address = 0x20;          // 7-bit
        size_t count = 4;                // number of registers
        uint8_t registerMask = 0xFF;     // pointer bits that select the register
        bool autoIncrement = true;       // pointer moves on after each data byte
        uint8_t incrementMask = 0xFF;    // pointer bits that count; wraps at `count`
        uint8_t autoIncrementFlag = 0;   // non-zero: increment only while this pointer bit is set
        std::vector<uint8_t> resetValues; // missing entries reset to 0
        std::vector<uint8_t> writeMasks;  // bits a write may change; missing = 0xFF
        std::vector<PinPort> ports;
        bool nackInvalidPointer = false; // NACK a pointer beyond the register file
        bool generalCallReset = false;   // general call 0x06 (software reset) restores reset values
        bool softwareReset = false;      // the SWRST address 0x06 with A5 5A restores reset values
        std::optional<std::array<uint8_t, 3>> deviceId; // answered through the Device ID address
    };

    explicit RegisterChip(Config config);

    const Config& config() const { return config_; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool acceptsGeneralCall() const override;
    bool acceptsSoftwareReset() const override;
    void softwareReset() override;
    std::optional<std::array<uint8_t, 3>> deviceId() const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

    // For tests and the bench.
    uint8_t reg(size_t index) const;
    void setReg(size_t index, uint8_t value);
    uint8_t pointer() const;
    void setInputPins(size_t port, uint8_t pins);
    uint8_t inputPins(size_t port) const;
    void setAddress(uint8_t address7);
    void reset();                    // registers back to their reset values
    void setPresent(bool present);   // false: never acknowledges its address
    void setNackData(bool nack);     // true: acknowledges the address, NACKs every data byte
    size_t writeCount() const;       // data bytes written into registers

private:
    enum class Phase { Idle, Pointer, Data, Read, GeneralCall };
    uint8_t readRegister(size_t index) const;
    void restoreResetValues();
    void advancePointer();
    bool pointerValid() const;

    mutable std::mutex mutex_;
    Config config_;
    std::vector<uint8_t> regs_;
    std::vector<uint8_t> pins_;
    uint8_t pointer_ = 0;
    Phase phase_ = Phase::Idle;
    bool present_ = true;
    bool nackData_ = false;
    size_t writeCount_ = 0;
};

} // namespace sim
