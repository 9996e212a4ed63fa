#pragma once
// The SPI EEPROM window for parts of 1 KB to 64 KB with two address bytes,
// high byte first. Read All moves 1 KB per transfer, Verify 256 bytes, and
// Write All sends one write-with-pre-opcode packet per page, each followed
// by the write time.

#include "spi/memory/spi_memory_window.h"

#include <cstdint>
#include <optional>

namespace spi {

class TfrmEEPROM : public SpiMemoryWindow {
    Q_OBJECT
public:
    TfrmEEPROM(Host& host, SpiBus& bus, QWidget* parent = nullptr);

    QPushButton* btnFill = nullptr;

    // What the launchers of 4 KB and more call to prepare the grids.
    Q_INVOKABLE void EEStart();

    void btnReadOneClick() override;
    void btnReadClick() override;
    void btnWriteOneClick() override;
    void btnWriteClick() override;
    std::optional<uint8_t> Verify() override;
    void btnFillClick();
    void mnuGotoClick();

    static constexpr int kReadBlock = 1024;
    static constexpr int kVerifyBlock = 256;

protected:
    core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current) override;
    QByteArray writeMemFile(std::span<const uint8_t> image) override;
    QString invalidFileHtml(const QString& text, bool firstKind) const override;

private:
    void FormCreate();
    void Enable() override;
    void Disable() override;

    int m_writeTime = 10;   // the write time the running Write All took
};

} // namespace spi
