#pragma once
// The SPI memory window for parts of 128 KB to 1 MB, which take three
// address bytes: one hex grid (no text grid, no copy tool, no Go-To), the
// five transfers, fill and checkerboards, the instruction set with Bulk
// Erase, and raw and CSV image files. The grid is the window's only copy of
// the memory.

#include "spi/memory/spi_memory_window.h"

#include <cstdint>
#include <optional>
#include <span>

namespace spi {

class Tfrm3saEEPROM : public SpiMemoryWindow {
    Q_OBJECT
public:
    Tfrm3saEEPROM(Host& host, SpiBus& bus, QWidget* parent = nullptr);
    ~Tfrm3saEEPROM() override;

    // The launcher's grid set-up: header widths 44 and 20, every byte FF.
    Q_INVOKABLE void EE3saStart();

    QPushButton* btnFill = nullptr;

    void btnReadOneClick() override;
    void btnReadClick() override;
    void btnWriteOneClick() override;
    void btnWriteClick() override;
    std::optional<uint8_t> Verify() override;
    // Compares a block read at the grid's row RowPointer (1 = address 0);
    // shows the first difference and returns 153, else 0.
    uint8_t VerifyData(int RowPointer, std::span<const uint8_t> data);
    void btnWriteBEClick();
    void btnFillClick();
    bool mnuEESaveAsClick() { return mnuSaveAsClick(); }
    void mnuCloseAllClick();

    // Block sizes on the wire: Read All and Verify read 256 bytes a transfer.
    static constexpr int kBlock = 256;

private:
    void Disable() override;
    void Enable() override;

    int m_writeTime = 10;   // the write time of the running Write All
};

} // namespace spi
