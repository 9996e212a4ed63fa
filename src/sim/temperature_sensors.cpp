// What the simulated temperature sensors share (the thermometer and the
// pointer-byte protocol) and the bench's sensors.

#include "sim/temperature_sensors.h"
#include "sim/sim_i2c_adapter.h"

#include <algorithm>

namespace sim {

// ---- Thermometer ------------------------------------------------------------------

void Thermometer::set(double celsius)
{
    m_celsius = celsius;
    // Setting a value stops any wander, so wander() must be called again afterwards for it to
    // move.
    m_step = 0.0;
}

void Thermometer::wander(double step, double low, double high)
{
    m_step = step;
    // The ends may come in either order: wander(0.5, 30, 20) wanders over [20, 30].
    m_low = std::min(low, high);
    m_high = std::max(low, high);
}

double Thermometer::sample()
{
    // The value before the step is returned: from 24.5 with step 0.125 the first sample gives 24.5
    // and leaves 24.625.
    const double now = m_celsius;
    if (m_step != 0.0) {
        m_celsius += m_step;
        // Past an end the direction reverses and the value is pulled back onto the end: at 27.9
        // with step 0.125 and high 28, 28.025 becomes 28.0 and the step becomes -0.125.
        if (m_celsius > m_high || m_celsius < m_low) {
            m_step = -m_step;
            m_celsius = std::clamp(m_celsius, m_low, m_high);
        }
    }
    return now;
}

// ---- PointerChip ------------------------------------------------------------------

bool PointerChip::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    return m_present && address7 == m_address;
}

bool PointerChip::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    // A START while a transfer is open closes it first, so a repeated START commits pending data
    // or ends the read just as STOP does.
    finish();
    if (!m_present)
        return false;
    // The low bit of the 8-bit address is the read bit; a read starts at the pointer the last
    // write left, without changing it.
    if (address8 & 1) {
        m_phase = Phase::Read;
        m_readIndex = 0;
        readBegins(m_pointer);
    } else {
        m_phase = Phase::Pointer;
    }
    return true;
}

bool PointerChip::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    switch (m_phase) {
    case Phase::Pointer:
        // An unknown pointer is refused and the chip goes idle, so the data bytes that follow are
        // refused too and nothing is committed.
        if (!pointerValid(byte)) {
            m_phase = Phase::Idle;
            return false;
        }
        m_pointer = byte;
        // Bytes gather here and reach commit() together at STOP or a repeated START, with the
        // pointer they followed.
        m_data.clear();
        m_phase = Phase::Data;
        return true;
    case Phase::Data:
        // Each data byte to a read-only register is refused, but the pointer stays set and
        // finish() still commits it with no data.
        if (!writable(m_pointer))
            return false;
        m_data.push_back(byte);
        return true;
    default:
        return false;
    }
}

uint8_t PointerChip::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    if (m_phase != Phase::Read)
        return 0xFF;
    // masterAcks is not looked at: the index counts up for as long as the master reads, and
    // readData() decides what each index gives.
    return readData(m_pointer, m_readIndex++);
}

void PointerChip::stop()
{
    std::lock_guard lock(m_mutex);
    finish();
}

void PointerChip::finish()
{
    // finish() runs under the lock of start() or stop(); the mutex is recursive, so the hooks it
    // calls can take it again.
    if (m_phase == Phase::Data)
        commit(m_pointer, m_data);
    else if (m_phase == Phase::Read)
        readEnded(m_pointer);
    m_data.clear();
    m_phase = Phase::Idle;
}

uint8_t PointerChip::address() const
{
    std::lock_guard lock(m_mutex);
    return m_address;
}

void PointerChip::setAddress(uint8_t address7)
{
    std::lock_guard lock(m_mutex);
    m_address = address7;
}

void PointerChip::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    // An absent chip answers no address and refuses every START.
    m_present = present;
}

uint8_t PointerChip::pointer() const
{
    std::lock_guard lock(m_mutex);
    return m_pointer;
}


// ---- bench ------------------------------------------------------------------------------------

void addTemperatureSensorBenchChips(SimI2cAdapter& adapter, VirtualClock& /*clock*/)
{
    // The clock is not used: each temperature wanders at conversions, not with time.
    auto lm75 = std::make_shared<Lm75Chip>(Lm75Chip::Part::LM75A, sensorbench::LM75A);
    lm75->setTemperature(24.5);
    lm75->thermometer().wander(0.125, 22.0, 28.0);
    adapter.attach(lm75);

    auto pct2075 = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2075, sensorbench::PCT2075);
    pct2075->setTemperature(26.0);
    pct2075->thermometer().wander(0.125, 23.0, 29.0);
    adapter.attach(pct2075);

    auto pct2202 = std::make_shared<Lm75Chip>(Lm75Chip::Part::PCT2202, sensorbench::PCT2202);
    pct2202->setTemperature(23.5);
    pct2202->thermometer().wander(0.0625, 21.0, 26.0);
    adapter.attach(pct2202);

    auto ne1617 = std::make_shared<Ne1617Chip>(sensorbench::NE1617);
    ne1617->setTemperatures(31.0, 45.0);
    // A whole degree per conversion sweeps the local reading from 28 to 36 and back in sixteen
    // conversions.
    ne1617->local().wander(1.0, 28.0, 36.0);
    ne1617->remote().wander(1.0, 40.0, 60.0);
    adapter.attach(ne1617);

    auto sa56004 = std::make_shared<Sa56004Chip>(sensorbench::SA56004);
    sa56004->setTemperatures(27.25, 52.5);
    sa56004->local().wander(0.125, 25.0, 30.0);
    sa56004->remote().wander(0.25, 45.0, 65.0);
    adapter.attach(sa56004);

    const struct {
        Jc42Chip::Part part;
        uint8_t address;
        double celsius;
    } dimms[] = {{Jc42Chip::Part::SE98, sensorbench::SE98, 38.0},
                 {Jc42Chip::Part::SE97, sensorbench::SE97, 41.0},
                 {Jc42Chip::Part::SE97B, sensorbench::SE97B, 43.5}};
    for (const auto& d : dimms) {
        auto chip = std::make_shared<Jc42Chip>(d.part, d.address);
        // Limits as the system's firmware would set them: 0 .. 80 °C, critical 85 °C.
        chip->setReg(0x02, 0x0500);
        chip->setReg(0x04, 0x0550);
        chip->setTemperature(d.celsius);
        // Each DIMM sensor wanders 3 °C either side of its start, 35 to 41 for the SE98.
        chip->thermometer().wander(0.125, d.celsius - 3.0, d.celsius + 3.0);
        adapter.attach(chip);
    }
}

} // namespace sim
