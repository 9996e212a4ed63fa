#pragma once
// Temperature sensors on the simulated bus, written from the chips' data
// sheets: the LM75 family (LM75A/B, PCT2075, PCT2202) with its overtemperature
// output, the NE1617 and SA56004 local/remote monitors with limits, status
// flags and alert, and the JC-42 DIMM sensors (SE98, SE97, SE97B).
//
// Temperatures come from a Thermometer that a test or the bench sets, and
// that can wander by a step at every conversion so that polling shows it
// move. A chip converts when its temperature is set, when a temperature
// register is read while it is not shut down, and on a one-shot request;
// the flags and outputs follow each conversion.
//
// Pointer bytes a part does not have are not acknowledged, nor are data
// bytes written to a read-only register, so a window that sends to the
// wrong place fails visibly.
//
// Each family's model is in a file of its own (lm75_chip.cpp, ne1617_chip.cpp,
// sa56004_chip.cpp, jc42_chip.cpp); temperature_sensors.cpp holds what they
// share and the bench's sensors.

#include "sim/i2c_bus.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class Thermometer {
public:
    void set(double celsius);
    double celsius() const { return m_celsius; }
    // After every sample the value moves by `step`, turning round at the
    // ends of [low, high]. A step of 0 keeps it still.
    void wander(double step, double low, double high);
    double sample();

private:
    double m_celsius = 25.0;
    double m_step = 0.0;
    double m_low = 0.0;
    double m_high = 0.0;
};

// The byte protocol of a chip behind a pointer byte: the first byte of a
// write sets the pointer, the written data are committed at STOP (or a
// repeated START), reads start at the pointer.
class PointerChip : public I2cTarget {
public:
    explicit PointerChip(uint8_t address7) : m_address(address7) {}

    bool respondsTo(uint8_t address7) const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override { stop(); }

    uint8_t address() const;
    void setAddress(uint8_t address7);
    void setPresent(bool present);
    uint8_t pointer() const;

protected:
    mutable std::recursive_mutex m_mutex;

    virtual bool pointerValid(uint8_t pointer) const = 0;
    virtual bool writable(uint8_t pointer) const = 0;
    // Byte `index` of a read that started at `pointer`.
    virtual uint8_t readData(uint8_t pointer, size_t index) = 0;
    // A read transfer at `pointer` begins / has ended.
    virtual void readBegins(uint8_t /*pointer*/) {}
    virtual void readEnded(uint8_t /*pointer*/) {}
    // The data bytes of one write; empty when only the pointer was sent.
    virtual void commit(uint8_t pointer, const std::vector<uint8_t>& data) = 0;

private:
    enum class Phase { Idle, Pointer, Data, Read };
    void finish();

    uint8_t m_address;
    bool m_present = true;
    Phase m_phase = Phase::Idle;
    uint8_t m_pointer = 0;
    std::vector<uint8_t> m_data;
    size_t m_readIndex = 0;
};

// ---- LM75 family ----------------------------------------------------------------

class Lm75Chip : public PointerChip {
public:
    enum class Part { LM75A, LM75B, PCT2075, PCT2202 };
    Lm75Chip(Part part, uint8_t address7);

    Part part() const { return m_part; }
    Thermometer& thermometer() { return m_thermometer; }
    void setTemperature(double celsius);
    void convert();

    // Registers as the bus reads them (Conf of the 8-bit parts in the low byte).
    uint16_t reg(uint8_t r) const;
    void setReg(uint8_t r, uint16_t value);
    // Whether the overtemperature output is active, and the pin level that
    // gives with the configured polarity.
    bool osActive() const;
    bool osPinHigh() const;

protected:
    bool pointerValid(uint8_t pointer) const override;
    bool writable(uint8_t pointer) const override { return pointer != 0; }
    uint8_t readData(uint8_t pointer, size_t index) override;
    void readBegins(uint8_t pointer) override;
    void readEnded(uint8_t pointer) override;
    void commit(uint8_t pointer, const std::vector<uint8_t>& data) override;

private:
    bool wide(uint8_t r) const;
    uint16_t limitMask() const;
    bool shutDown() const;
    bool interruptMode() const;
    bool activeHigh() const;
    int faultQueue() const;
    uint16_t readValue(uint8_t r) const;
    void store(uint8_t r, uint16_t value);

    Part m_part;
    Thermometer m_thermometer;
    uint16_t m_temp = 0;
    uint16_t m_conf = 0;
    uint16_t m_thyst = 0x4B00;
    uint16_t m_tos = 0x5000;
    uint8_t m_tidle = 0;
    bool m_os = false;
    bool m_waitForLow = false;   // interrupt mode: next event is a fall below Thyst
    int m_highRun = 0;
    int m_lowRun = 0;
};

// ---- NE1617 ---------------------------------------------------------------------------

class Ne1617Chip : public PointerChip {
public:
    explicit Ne1617Chip(uint8_t address7);

    Thermometer& local() { return m_local; }
    Thermometer& remote() { return m_remote; }
    void setTemperatures(double local, double remote);
    void setRemoteOpen(bool open);
    void convert();

    // Registers by their read address (0x00 .. 0x08).
    uint8_t reg(uint8_t r) const;
    void setReg(uint8_t r, uint8_t value);
    int oneShots() const;
    // The ALERT output (active low on the pin): a latched flag, not masked.
    bool alert() const;

protected:
    bool pointerValid(uint8_t pointer) const override { return pointer <= 0x0F; }
    bool writable(uint8_t pointer) const override { return pointer >= 0x09; }
    uint8_t readData(uint8_t pointer, size_t index) override;
    void readBegins(uint8_t pointer) override;
    void readEnded(uint8_t pointer) override;
    void commit(uint8_t pointer, const std::vector<uint8_t>& data) override;

private:
    uint8_t conditions() const;

    Thermometer m_local;
    Thermometer m_remote;
    bool m_open = false;
    uint8_t m_regs[9] = {};
    int m_oneShots = 0;
};

// ---- SA56004 ---------------------------------------------------------------------------

class Sa56004Chip : public PointerChip {
public:
    static constexpr uint8_t kManufacturerId = 0x5E;  // neutral values, not the part's
    static constexpr uint8_t kRevision = 0x07;

    explicit Sa56004Chip(uint8_t address7);

    Thermometer& local() { return m_local; }
    Thermometer& remote() { return m_remote; }
    void setTemperatures(double local, double remote);
    void setRemoteOpen(bool open);
    void convert();

    // Registers by their read address; 0xBF the alert mode.
    uint8_t reg(uint8_t r) const;
    void setReg(uint8_t r, uint8_t value);
    int oneShots() const;
    bool alert() const;

protected:
    bool pointerValid(uint8_t pointer) const override;
    bool writable(uint8_t pointer) const override;
    uint8_t readData(uint8_t pointer, size_t index) override;
    void readBegins(uint8_t pointer) override;
    void readEnded(uint8_t pointer) override;
    void commit(uint8_t pointer, const std::vector<uint8_t>& data) override;

private:
    uint8_t conditions() const;
    int remoteOffsetCount() const;

    Thermometer m_local;
    Thermometer m_remote;
    bool m_open = false;
    uint8_t m_regs[256] = {};
    int m_localCount = 0;    // 11-bit counts of 0.125 °C, last conversion
    int m_remoteCount = 0;
    uint8_t m_latchedLow = 0;
    int m_oneShots = 0;
};

// ---- JC-42 (SE98, SE97, SE97B) ------------------------------------------------------------

class Jc42Chip : public PointerChip {
public:
    enum class Part { SE98, SE97, SE97B };
    static constexpr uint16_t kManufacturerId = 0x7E7E;  // neutral values, not the parts'

    Jc42Chip(Part part, uint8_t address7);

    Part part() const { return m_part; }
    Thermometer& thermometer() { return m_thermometer; }
    void setTemperature(double celsius);
    void convert();

    uint16_t reg(uint8_t r) const;
    void setReg(uint8_t r, uint16_t value);
    // EVENT: the logical state and the pin level (with its polarity; an
    // output that is not enabled floats high).
    bool event() const;
    bool eventPinHigh() const;

protected:
    bool pointerValid(uint8_t pointer) const override;
    bool writable(uint8_t pointer) const override;
    uint8_t readData(uint8_t pointer, size_t index) override;
    void readBegins(uint8_t pointer) override;
    void commit(uint8_t pointer, const std::vector<uint8_t>& data) override;

private:
    uint16_t readValue(uint8_t r) const;
    void store(uint8_t r, uint16_t value);
    uint16_t smbusMask() const;

    Part m_part;
    Thermometer m_thermometer;
    int m_count = 0;          // 1/16 °C, 13-bit, last conversion
    uint16_t m_config = 0;
    uint16_t m_upper = 0;
    uint16_t m_lower = 0;
    uint16_t m_critical = 0;
    uint16_t m_smbus = 0;
    bool m_event = false;
};

// One of each on the bench, at addresses clear of every other bench chip:
// LM75A 0x90, PCT2075 0x50, PCT2202 0x94, SA56004 0x98, SE98 0x30,
// NE1617 0x32, SE97 0x34, SE97B 0x36 (8-bit). The SE98 and NE1617 windows
// both start at 0x30; the SE98 has it, the NE1617 is the next item of its
// list, and the SE97B is in the DIMM windows' list. The temperatures wander
// slowly round 25 °C so that polling shows them move.
namespace sensorbench {
constexpr uint8_t LM75A = 0x48;
constexpr uint8_t PCT2075 = 0x28;
constexpr uint8_t PCT2202 = 0x4A;
constexpr uint8_t SA56004 = 0x4C;
constexpr uint8_t SE98 = 0x18;
constexpr uint8_t NE1617 = 0x19;
constexpr uint8_t SE97 = 0x1A;
constexpr uint8_t SE97B = 0x1B;
} // namespace sensorbench

void addTemperatureSensorBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
