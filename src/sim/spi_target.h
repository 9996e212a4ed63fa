#pragma once
// A chip on one slave-select line of the simulated SPI adapter: the adapter
// pulls the line low (select), clocks bytes full duplex (exchange: the byte
// on MOSI in, the byte the chip drives on MISO out) and lets the line go
// high again (deselect). A chip that does not drive MISO answers 0xFF, as
// the pulled-up line reads.

#include <cstdint>

namespace sim {

class SpiTarget {
public:
    virtual ~SpiTarget() = default;
    virtual void select() = 0;
    virtual uint8_t exchange(uint8_t mosi) = 0;
    virtual void deselect() = 0;
};

// MISO wired to MOSI: every byte comes back as it went out.
class LoopbackSlave : public SpiTarget {
public:
    void select() override {}
    uint8_t exchange(uint8_t mosi) override { return mosi; }
    void deselect() override {}
};

} // namespace sim
