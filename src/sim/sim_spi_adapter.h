#pragma once
// The SPI adapter's firmware as seen from USB: command packets in on the
// bulk OUT pipe, replies out on the bulk IN pipe in 64-byte packets, the
// serial number string descriptor on the control pipe, and chips on three
// slave-select lines behind it.
//
// Choices where the adapter's behaviour is not pinned down (host mistakes
// are recorded in protocolErrors(), so tests can insist on an empty list),
// beyond those of every simulated adapter (sim_adapter.h):
// - A bus command on slave select 3 (0x63, 0x73, 0x93) is an unknown
//   command; 0x83 is the trigger-input read.
// - A command too short for its fixed fields, or whose write length reaches
//   past the end of the transfer, is not executed and answers nothing.
//   Bytes after what a command uses are ignored.
// - A full-duplex transfer that carries fewer bytes than it clocks sends the
//   MOSI filler (0xFF unless set) for the rest; so does the read phase of a
//   write-then-read.
// - Replies the host does not interpret: the SPI write answers status 0x00;
//   the write with pre-opcode 0x00 0x00; clock, mode and trigger output
//   0x00; the second firmware byte 0x00; status bytes 0 to 3 are 0x00.
// - Clock and mode are stored as sent; a prescaler that the serial port
//   cannot run (odd, or below 2) and a CR0 whose low six bits are not
//   000111 are recorded as host mistakes. A prescaler below 2 counts as 2
//   for bus time.
// - At power-up the port runs at 1 MHz in mode 0 (CR0 0x07, SCR 29,
//   CPSDVSR 2).
// - Bus time: every byte takes 8 clock periods of 60 MHz / (CPSDVSR x
//   (SCR + 1)); selecting and deselecting take no time.

#include "sim/sim_adapter.h"
#include "sim/spi_target.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace sim {

// Command codes of the SPI adapter.
namespace spicmd {
constexpr uint8_t Write = 0x60;           // + slave select
constexpr uint8_t Transfer = 0x70;        // + slave select
constexpr uint8_t WriteThenRead = 0x80;   // + slave select
constexpr uint8_t OpcodeWrite = 0x90;     // + slave select
constexpr uint8_t SetClock = 0xA4;
constexpr uint8_t SetMode = 0xA5;
constexpr uint8_t ReadConfig = 0xA6;
constexpr uint8_t ReadInput = 0x83;
constexpr uint8_t Power3V3Off = 0xB0;
constexpr uint8_t Power3V3On = 0xB1;
constexpr uint8_t Power5VOff = 0xB4;
constexpr uint8_t Power5VOn = 0xB5;
constexpr uint8_t TriggerOutput = 0xC2;
constexpr uint8_t FirmwareRevision = 0xF0;
constexpr uint8_t GetStatus = 0xF7;
} // namespace spicmd

// Bulk pipes an SPI adapter of this product id serves; {0, 0} = none.
AdapterPipes spiAdapterPipes(uint16_t productId);

class SimSpiAdapter : public SimAdapter {
public:
    static constexpr int kSlaveSelects = 3;
    static constexpr uint16_t kDefaultProductId = 0x1000;
    static constexpr uint32_t kPortClockHz = 60'000'000;
    using Fault = TransferFault;

    SimSpiAdapter(VirtualClock& clock, uint16_t productId = kDefaultProductId, std::string serial = "0001");

    // Puts a chip on slave-select line 0 to 2 (replacing what was there);
    // nullptr leaves the line empty.
    void attach(int line, std::shared_ptr<SpiTarget> target);
    std::shared_ptr<SpiTarget> target(int line) const;

    // What goes out on MOSI for bytes a transfer clocks but does not carry.
    void setMosiFiller(uint8_t value);

    // Port configuration as the host set it, or as a test puts it (any
    // values, a zero prescaler included).
    uint8_t cr0() const;
    uint8_t scr() const;
    uint8_t cpsdvsr() const;
    void setConfiguration(uint8_t cr0, uint8_t scr, uint8_t cpsdvsr);
    // The serial clock in Hz; 0 for a zero prescaler.
    uint32_t spiClockHz() const;
    // Mode 0 to 3 from CR0 bits 7 (phase) and 6 (polarity).
    int spiMode() const;

    // The last value of the trigger output command (GPIO4 is bit 4), 0 at start.
    uint8_t triggerOutput() const;
    bool triggerHigh() const;

    // Selections of each line so far: a chip sees exactly these.
    size_t selections(int line) const;

private:
    void execute(uint8_t command, std::span<const uint8_t> packet) override;
    std::array<uint8_t, 4> statusHead() const override;

    // One selection of `line`: sends `out`, then `extra` filler bytes;
    // returns what came back on MISO for all of them.
    std::vector<uint8_t> transaction(int line, std::span<const uint8_t> out, size_t extra);
    void busBytes(size_t count);

    std::array<std::shared_ptr<SpiTarget>, kSlaveSelects> targets_{};
    std::array<size_t, kSlaveSelects> selections_{};
    uint8_t filler_ = 0xFF;
    uint8_t cr0_ = 0x07;
    uint8_t scr_ = 29;
    uint8_t cpsdvsr_ = 2;
    uint8_t trigger_ = 0x00;
    uint64_t busTimeRemainder_ = 0; // in µs * port clock units
};

} // namespace sim
