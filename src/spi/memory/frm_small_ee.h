#pragma once
// The SPI EEPROM window for parts of 16 to 512 bytes with one address byte.
// A 512-byte part takes address bit 8 in bit 3 of the read and write
// opcodes, so its upper half is read with 0B and written with 0A by default.

#include "spi/memory/spi_memory_window.h"

#include <cstdint>
#include <optional>

namespace spi {

class TfrmSmallEE : public SpiMemoryWindow {
    Q_OBJECT
public:
    TfrmSmallEE(Host& host, SpiBus& bus, QWidget* parent = nullptr);

    QPushButton* btnFillBuffer = nullptr;

    void btnReadOneClick() override;
    void btnReadClick() override;
    void btnWriteOneClick() override;
    void btnWriteClick() override;
    std::optional<uint8_t> Verify() override;
    void btnFillBufferClick();

    // Read All and Verify: the whole part in one transfer up to 256 bytes,
    // else blocks of 256.
    static BlockRun blocksOf(int size);
    // The opcode for an address: bit 3 carries address bit 8.
    static uint8_t opcodeFor(uint8_t opcode, uint32_t address);

protected:
    void FormActivate() override;
    core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current) override;
    QByteArray writeMemFile(std::span<const uint8_t> image) override;

private:
    void Enable() override {}
    void Disable() override {}
    void edtPresetExit(HexEdit* edit);

    int m_writeTime = 10;   // the write time the running Write All took
};

} // namespace spi
