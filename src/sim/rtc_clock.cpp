/*
 * Simulates the PCF8563 clock chip as an I2C target whose registers advance lazily. Entries such
 * as setDateTime, reg, setReg and start first call catchUp, which turns the virtual clock's
 * elapsed microseconds into countdown-timer ticks and whole seconds. tickSecond carries each
 * second through minutes, hours, days, months and years in BCD, and calls minuteChanged to check
 * the alarm. The bus side keeps a register pointer; start catches up once, so every byte of one
 * read sees the same time. addRtcBenchChips builds one chip, sets it from the host's local time
 * and attaches it behind the bench switch.
 */
#include "sim/rtc_clock.h"

#include "sim/bus_switches.h"
#include "sim/sim_i2c_adapter.h"
#include "sim/virtual_clock.h"

#include <algorithm>
#include <ctime>

namespace sim {

namespace {

// Register addresses 0x00..0x0F; callers mask an index to four bits before readReg or writeReg use
// it with m_regs and kMask.
enum Reg {
    Control1 = 0x00,
    Control2 = 0x01,
    Seconds = 0x02,
    Minutes = 0x03,
    Hours = 0x04,
    Days = 0x05,
    Weekdays = 0x06,
    Months = 0x07,
    Years = 0x08,
    MinuteAlarm = 0x09,
    HourAlarm = 0x0A,
    DayAlarm = 0x0B,
    WeekdayAlarm = 0x0C,
    ClkoutControl = 0x0D,
    TimerControl = 0x0E,
    TimerValue = 0x0F,
};

// The bits each register has.
constexpr uint8_t kMask[16] = {0xA8, 0x1F, 0xFF, 0x7F, 0x3F, 0x3F, 0x07, 0x9F,
                               0xFF, 0xFF, 0xBF, 0xBF, 0x87, 0x83, 0x83, 0xFF};

constexpr uint8_t STOP = 0x20;
constexpr uint8_t TI_TP = 0x10, AF = 0x08, TF = 0x04, AIE = 0x02, TIE = 0x01;
constexpr uint8_t VL = 0x80, CENTURY = 0x80, AE = 0x80, FE = 0x80, TE = 0x80;

// Counters run in BCD: the digits as they stand, no capping.
int fromBcd(uint8_t v)
{
    // Example: 0x59 gives 59; a nibble above 9 is taken as it stands, so 0x5C gives 62.
    return (v >> 4) * 10 + (v & 0x0F);
}
// Expects 0..99: 59 becomes 0x59.
uint8_t toBcd(int v)
{
    return uint8_t(((v / 10) << 4) | (v % 10));
}

} // namespace

// m_lastUs is read from the clock, so the first catchUp counts only time since construction.
Pcf8563::Pcf8563(VirtualClock& clock) : m_clock(clock)
{
    // Power-on: voltage low flagged, TESTC set, alarms disabled, CLKOUT on
    // at 32.768 kHz, timer off at 1/60 Hz.
    m_regs[Control1] = 0x08;
    m_regs[Seconds] = VL;
    m_regs[Days] = 0x01;
    m_regs[Months] = 0x01;
    m_regs[MinuteAlarm] = AE;
    m_regs[HourAlarm] = AE;
    m_regs[DayAlarm] = AE;
    m_regs[WeekdayAlarm] = AE;
    m_regs[ClkoutControl] = FE;
    m_regs[TimerControl] = 0x03;
    m_lastUs = clock.nowUs();
}

// catchUp runs first so time that passed before this call is spent on the old counters and not
// added to the new ones; clearing m_subSecondUs then puts the next tick one full second later.
void Pcf8563::setDateTime(const DateTime& t)
{
    std::lock_guard lock(m_mutex);
    catchUp();
    m_regs[Seconds] = uint8_t((m_regs[Seconds] & VL) | toBcd(t.seconds));
    m_regs[Minutes] = toBcd(t.minutes);
    m_regs[Hours] = toBcd(t.hours);
    m_regs[Days] = toBcd(t.day);
    m_regs[Weekdays] = uint8_t(t.weekday & 7);
    // Years before 2000 set the century bit: 1999 gives Months with bit 7 set and Years 0x99,
    // while 2024 gives Years 0x24 with the bit clear.
    m_regs[Months] = uint8_t((t.year < 2000 ? CENTURY : 0) | toBcd(t.month));
    m_regs[Years] = toBcd(t.year % 100);
    m_subSecondUs = 0;
}

uint8_t Pcf8563::reg(int r)
{
    std::lock_guard lock(m_mutex);
    catchUp();
    // Masking makes any int a register index, e.g. 0x12 reads register 0x02.
    return readReg(r & 0x0F);
}

void Pcf8563::setReg(int r, uint8_t value)
{
    std::lock_guard lock(m_mutex);
    catchUp();
    writeReg(r & 0x0F, value);
}

bool Pcf8563::interruptActive()
{
    std::lock_guard lock(m_mutex);
    catchUp();
    const uint8_t c2 = m_regs[Control2];
    const bool alarm = (c2 & AF) && (c2 & AIE);
    // The timer drives INT only with TI/TP clear; with it set, its zeros go to m_pulses instead.
    const bool timer = (c2 & TF) && (c2 & TIE) && !(c2 & TI_TP);
    return alarm || timer;
}

int Pcf8563::interruptPulses()
{
    std::lock_guard lock(m_mutex);
    catchUp();
    return m_pulses;
}

int Pcf8563::clockOutHz()
{
    std::lock_guard lock(m_mutex);
    const uint8_t c = m_regs[ClkoutControl];
    if (!(c & FE))
        return 0;
    static const int hz[] = {32768, 1024, 32, 1};
    return hz[c & 3];
}

void Pcf8563::setPresent(bool present)
{
    std::lock_guard lock(m_mutex);
    m_present = present;
}

// ---- time keeping -----------------------------------------------------------------------------

void Pcf8563::catchUp()
{
    const uint64_t now = m_clock.nowUs();
    const uint64_t elapsed = now - m_lastUs;
    m_lastUs = now;
    // The timer is fed before the STOP check, so it keeps counting while STOP holds the time.
    runTimer(elapsed);
    if (m_regs[Control1] & STOP)
        return;
    m_subSecondUs += elapsed;
    // Only whole seconds tick; the rest stays in m_subSecondUs, e.g. 2.3 s elapsed gives two ticks
    // and keeps 300000 µs.
    while (m_subSecondUs >= 1000000) {
        m_subSecondUs -= 1000000;
        tickSecond();
    }
}

int Pcf8563::daysInMonth() const
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month comes from its BCD bits without the century bit; years divisible by 4 count as
    // leap, 00 included, and a month field outside 1..12 gets 31 days.
    const int month = fromBcd(m_regs[Months] & 0x1F);
    if (month == 2 && fromBcd(m_regs[Years]) % 4 == 0)
        return 29;
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

void Pcf8563::tickSecond()
{
    // step adds one to a BCD field and keeps the bits in keep; on reaching wrapAt it restarts and
    // returns true so the next counter steps. Example: Seconds 0xD9 (VL set, 59) becomes 0x80 and
    // carries.
    auto step = [this](int r, uint8_t keep, uint8_t field, int wrapAt, int restart) {
        int v = fromBcd(m_regs[r] & field) + 1;
        const bool carry = v >= wrapAt;
        if (carry)
            v = restart;
        m_regs[r] = uint8_t((m_regs[r] & keep) | toBcd(v));
        return carry;
    };
    if (!step(Seconds, VL, 0x7F, 60, 0))
        return;
    // Each && runs the next step only on a carry; Weekdays step on the day change, so a written
    // value above 6 goes to 0.
    if (step(Minutes, 0, 0x7F, 60, 0) && step(Hours, 0, 0x3F, 24, 0)) {
        m_regs[Weekdays] = uint8_t(m_regs[Weekdays] >= 6 ? 0 : m_regs[Weekdays] + 1);
        // daysInMonth is read before Days steps, so the month that is ending decides the wrap: 30
        // April carries at 31, 28 February of year 23 at 29. Example: 31 December 99 23:59:59
        // carries through Years to 00 and flips the century bit.
        if (step(Days, 0, 0x3F, daysInMonth() + 1, 1) && step(Months, CENTURY, 0x1F, 13, 1)
            && step(Years, 0, 0xFF, 100, 0))
            m_regs[Months] ^= CENTURY;
    }
    // Reached only when the seconds carried, so the alarm is checked once per minute change.
    minuteChanged();
}

void Pcf8563::minuteChanged()
{
    // Each alarm register with AE clear must equal its counter under its field mask; one mismatch
    // returns and leaves AF as it was. Example: minute alarm 0x30 with the other three disabled
    // sets AF at every half hour.
    const std::pair<int, uint8_t> alarms[] = {
        {MinuteAlarm, 0x7F}, {HourAlarm, 0x3F}, {DayAlarm, 0x3F}, {WeekdayAlarm, 0x07}};
    const int counters[] = {Minutes, Hours, Days, Weekdays};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const auto [r, field] = alarms[i];
        if (m_regs[r] & AE)
            continue;
        any = true;
        if ((m_regs[r] & field) != (m_regs[counters[i]] & field))
            return;
    }
    // With all four alarms disabled the loop finds nothing to compare and AF is not set.
    if (any)
        m_regs[Control2] |= AF;
}

void Pcf8563::runTimer(uint64_t elapsedUs)
{
    const uint8_t control = m_regs[TimerControl];
    // With TE clear the phase is dropped, so a re-enabled timer counts its first tick from zero;
    // m_countdown is kept.
    if (!(control & TE)) {
        m_timerPhase = 0;
        return;
    }
    // Source clock as numerator / denominator Hz.
    static const uint64_t num[] = {4096, 64, 1, 1};
    static const uint64_t den[] = {1, 1, 1, 60};
    const uint64_t period = 1000000 * den[control & 3];   // in µs × numerator
    m_timerPhase += elapsedUs * num[control & 3];
    // Example at 1 Hz: 2.5 s gives ticks 2 and leaves 500000 in the phase.
    uint64_t ticks = m_timerPhase / period;
    m_timerPhase %= period;
    const uint8_t reload = m_regs[TimerValue];
    // A zero reload or a zero count leaves the timer idle; the count first becomes non-zero when
    // TimerValue is written.
    if (ticks == 0 || reload == 0 || m_countdown == 0)
        return;
    if (ticks < m_countdown) {
        m_countdown = uint8_t(m_countdown - ticks);
        return;
    }
    // The first zero comes after m_countdown ticks, then one every reload ticks. Example: count 2,
    // reload 3 and 7 ticks give after 5, zeros 2 and a new count of 3 - 2 = 1.
    const uint64_t after = ticks - m_countdown;
    const uint64_t zeros = 1 + after / reload;
    m_countdown = uint8_t(reload - after % reload);
    m_regs[Control2] |= TF;
    // In pulse mode every zero in this step counts, not just the first.
    if (m_regs[Control2] & TI_TP)
        m_pulses += int(zeros);
}

// ---- registers --------------------------------------------------------------------------------

uint8_t Pcf8563::readReg(int r) const
{
    // Register 0F reads the running count, not the reload written to it.
    if (r == TimerValue)
        return m_countdown;
    // kMask makes bits a register lacks read as 0.
    return uint8_t(m_regs[size_t(r)] & kMask[r]);
}

void Pcf8563::writeReg(int r, uint8_t value)
{
    value &= kMask[r];
    switch (r) {
    case Control1:
        // Clearing STOP and setting it both restart the sub-second, so time resumes a full second
        // after STOP is cleared.
        if ((m_regs[Control1] & STOP) && !(value & STOP))
            m_subSecondUs = 0;   // the prescaler starts again from zero
        if (value & STOP)
            m_subSecondUs = 0;
        break;
    case Control2: {
        // The flags can only be cleared: a 1 leaves them as they are.
        const uint8_t flags = AF | TF;
        // Example with TF set: writing 0x00 clears it and writing 0x04 keeps it; writing 0x04
        // while TF is clear does not set it.
        value = uint8_t((value & ~flags) | (m_regs[Control2] & value & flags));
        break;
    }
    case TimerValue:
        // Loading the count restarts the source phase, so the first tick comes a full source
        // period later.
        m_countdown = value;
        m_timerPhase = 0;
        break;
    default:
        break;
    }
    m_regs[size_t(r)] = value;
}

// ---- bus --------------------------------------------------------------------------------------

bool Pcf8563::respondsTo(uint8_t address7) const
{
    std::lock_guard lock(m_mutex);
    // A chip made absent by setPresent does not answer its address.
    return m_present && address7 == kAddress;
}

bool Pcf8563::start(uint8_t address8)
{
    std::lock_guard lock(m_mutex);
    // Catching up here and not in readByte keeps the counters still for the whole transfer, so
    // Seconds cannot roll over between reading Seconds and Minutes.
    catchUp();
    // A read continues at the pointer the last write left; the first byte of a write sets the
    // pointer.
    m_phase = (address8 & 1) ? Phase::Read : Phase::Pointer;
    return true;
}

bool Pcf8563::writeByte(uint8_t byte)
{
    std::lock_guard lock(m_mutex);
    if (m_phase == Phase::Pointer) {
        m_pointer = byte & 0x0F;
        m_phase = Phase::Data;
        return true;
    }
    // Bytes written during a read or outside a transfer are refused.
    if (m_phase != Phase::Data)
        return false;
    writeReg(m_pointer, byte);
    // The pointer wraps from 0x0F to 0x00.
    m_pointer = uint8_t((m_pointer + 1) & 0x0F);
    return true;
}

uint8_t Pcf8563::readByte(bool /*masterAcks*/)
{
    std::lock_guard lock(m_mutex);
    const uint8_t v = readReg(m_pointer);
    m_pointer = uint8_t((m_pointer + 1) & 0x0F);
    return v;
}

void Pcf8563::stop()
{
    std::lock_guard lock(m_mutex);
    m_phase = Phase::Idle;
}

void addRtcBenchChips(SimI2cAdapter& adapter, VirtualClock& clock)
{
    auto rtc = std::make_shared<Pcf8563>(clock);
    // Set to the computer's time, as if it had been set once; VL stays up
    // as a fresh chip has it.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    Pcf8563::DateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    // The chip's numbering, as tm_wday's: 0 = Sunday.
    t.weekday = local.tm_wday;
    t.hours = local.tm_hour;
    t.minutes = local.tm_min;
    // tm_sec can reach 60 in a leap second; the chip's seconds stop at 59.
    t.seconds = std::min(local.tm_sec, 59);
    rtc->setDateTime(t);
    // Behind channel 6 of the PCA9548A (0xEA), with no main-bus chip at
    // 0xA2 (the bench's PCF8570 at that address sits behind a channel of
    // the PCA9546A). The bench comes up with channel 6 selected, as if a
    // session had selected it, so that the clock answers at once.
    if (auto pca9548 = benchSwitchPCA9548A(adapter)) {
        pca9548->channel(6).attach(rtc);
        I2cBus& bus = adapter.bus();
        // Writing 0x40 sets bit 6 of the switch's control byte, selecting channel 6; the stop is
        // sent even when the start is not acknowledged.
        if (bus.start(uint8_t(pca9548->address() << 1)))
            bus.writeByte(0x40);
        bus.stop();
    }
}

} // namespace sim
