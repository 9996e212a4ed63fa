#pragma once
// Quasi-bidirectional I/O expanders (PCF8574/PCF8575, PCA8574/PCA8575,
// PCA9670 ... PCA9675): no command byte. The bytes of a write go to the
// port latches in turn (P0, P1, P0, ...; an 8-bit part has P0 only), a read
// returns the pin levels in the same turn. A pin whose latch is 1 is a weak
// high that an outside driver can pull low, so it reads latch AND outside.
// Power-up latches are all 1. The PCA967x parts also answer the general
// call software reset (00 then 06: latches back to 1) and have a Device ID.

#include "sim/i2c_bus.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SimI2cAdapter;
class VirtualClock;

class QuasiPortChip : public I2cTarget {
public:
    struct Config {
        std::string name;
        uint8_t address = 0x20;   // 7-bit
        int ports = 1;            // 1 (8-bit) or 2 (16-bit)
        bool generalCallReset = false;
        std::optional<std::array<uint8_t, 3>> deviceId;
    };

    explicit QuasiPortChip(Config config);
    const Config& config() const { return config_; }

    // I2cTarget
    bool respondsTo(uint8_t address7) const override;
    bool acceptsGeneralCall() const override;
    bool start(uint8_t address8) override;
    bool writeByte(uint8_t byte) override;
    uint8_t readByte(bool masterAcks) override;
    void stop() override;
    void restartedElsewhere() override;
    std::optional<std::array<uint8_t, 3>> deviceId() const override;

    uint8_t latch(int port) const;
    void setLatch(int port, uint8_t value);
    // What outside drivers do to the pins: a 0 pulls the pin low.
    void setOutsidePins(int port, uint8_t levels);
    void setAddress(uint8_t address7);
    void setPresent(bool present);

private:
    enum class Phase { Idle, Write, Read, GeneralCall };
    mutable std::mutex mutex_;
    Config config_;
    std::array<uint8_t, 2> latch_{0xFF, 0xFF};
    std::array<uint8_t, 2> outside_{0xFF, 0xFF};
    Phase phase_ = Phase::Idle;
    int port_ = 0;   // next port of this transfer
    bool present_ = true;
};

struct QuasiPart {
    std::string name;
    int ports;                  // 1 or 2
    bool pca967x;               // software reset and Device ID
    std::vector<uint8_t> addresses;   // 8-bit write addresses the part can take
};

// Every part of the family.
const std::vector<QuasiPart>& quasiParts();
const QuasiPart* findQuasiPart(std::string_view name);
// The part at one of its addresses (8-bit; must be one of the part's).
std::shared_ptr<QuasiPortChip> makeQuasiExpander(const QuasiPart& part, uint8_t address8);

// A PCA9672 at 0x26 (8-bit window) and a PCA9673 at 0x28 (16-bit window),
// where no other bench chip answers; some outside pins pulled low.
void addQuasiExpanderBenchChips(SimI2cAdapter& adapter, VirtualClock& clock);

} // namespace sim
