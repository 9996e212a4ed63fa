#pragma once
// The PCA8550 family: EEPROM-backed registers whose bits drive the MUX_OUT
// outputs, either from the EEPROM or from the MUX_IN inputs.
//
// PCA8550 (fixed address 0x4E) and PCA9559 (0x4C..0x4F): one non-volatile
// byte without a pointer. A write stores each data byte (the last one
// counts); a read returns the byte. Only the defined bits are kept (5 for the
// PCA8550, 6 for the PCA9559); the others read 0.
//
// PCA9560 (two bytes) and PCA9561 (four bytes), 0x4C..0x4F: a command byte
// after the address.
// - 0x00.. (a register number): the following data bytes are written from
//   that register on, the pointer moving on; a read (after a repeated START)
//   returns the registers from the pointer on. Six bits per register are
//   kept. Register 0xFF reads the MUX_IN inputs.
// - A write of a command byte 0xF0 and up alone (ended by STOP) chooses what
//   drives MUX_OUT: PCA9561 F0/F4/F8/FC register 0..3, F2 MUX_IN, F1/F5/F9/FD
//   register 0..3 or MUX_IN as the MUX_SELECT input says; PCA9560 F8
//   register 0, FC register 1, FE MUX_IN, FF register 0 or 1 as the
//   MUX_SELECT input says (low: 0).
// The EEPROM keeps its bytes over a power cycle; the command does not.

#include "sim/i2c_bus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class NvRegisterChip : public I2cTarget {
public:
    enum class Kind { PCA8550, PCA9559, PCA9560, PCA9561 };
    NvRegisterChip(Kind kind, unsigned addressPins = 0);

    Kind kind() const { return kind_; }
    uint8_t address() const;
    size_t registerCount() const { return eeprom_.size(); }
    uint8_t eeprom(size_t index) const;
    void setEeprom(size_t index, uint8_t value);
    void setMuxIn(uint8_t levels);
    void setMuxSelect(bool high);
    // The last command byte (0 before any).
    uint8_t command() const;
    // What MUX_OUT drives now.
    uint8_t muxOut() const;
    void powerCycle();
    size_t writeCount() const;

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;

private:
    bool hasPointer() const { return kind_ == Kind::PCA9560 || kind_ == Kind::PCA9561; }
    uint8_t bitMask() const { return kind_ == Kind::PCA8550 ? 0x1F : 0x3F; }
    uint8_t readAt(uint8_t pointer) const;
    void endTransfer(bool stopped);

    mutable std::mutex mutex_;
    const Kind kind_;
    uint8_t address_;
    std::vector<uint8_t> eeprom_;
    uint8_t muxIn_ = 0;
    bool muxSelect_ = false;
    uint8_t command_ = 0;
    enum class Phase { Idle, First, Data, Read } phase_ = Phase::Idle;
    uint8_t pointer_ = 0;
    int bytesWritten_ = 0;
    uint8_t firstByte_ = 0;
    size_t writeCount_ = 0;
};

// PCA8550 at 0x9C, PCA9561 at 0x98 (the windows' start address), PCA9559 at
// 0x9A, and the PCA9560 at 0x9E behind channel 4 of the bench's PCA9548A
// (needs addBusSwitchBenchChips first).
void addNvRegisterBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
