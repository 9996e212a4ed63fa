#pragma once
// The instruction set every SPI memory window shows and sends from: the
// part's opcodes as editable hex bytes, and the buttons that send single
// instructions (write enable, write disable, read and write the status
// register, and Bulk Erase where the window has it).

#include <QGroupBox>

#include <cstdint>
#include <optional>

class HexEdit;
class Host;
class LongRun;
class QGridLayout;
class QPushButton;

namespace spi {

class SpiBus;

class InstructionSet : public QGroupBox {
    Q_OBJECT
public:
    InstructionSet(Host& host, SpiBus& bus, bool withBulkErase, QWidget* parent = nullptr);

    HexEdit* edtWREN = nullptr;
    HexEdit* edtWRDI = nullptr;
    HexEdit* edtRDSR = nullptr;
    HexEdit* edtRDSR_Data = nullptr;
    HexEdit* edtWRSR = nullptr;
    HexEdit* edtWRSRdata = nullptr;
    HexEdit* edtReadOpCode = nullptr;
    HexEdit* edtWriteOpCode = nullptr;
    HexEdit* edtBE = nullptr;  // windows with Bulk Erase only
    QPushButton* btnWriteWREN = nullptr;
    QPushButton* btnWriteWRDI = nullptr;
    QPushButton* btnReadRDSR = nullptr;
    QPushButton* btnWriteWRSR = nullptr;
    QPushButton* btnWriteBE = nullptr;

    // What the window's boxes call the part it programs.
    QString partNoun = QStringLiteral("EEPROM");

    // An opcode as its edit holds it; a bad text is reported and refused.
    std::optional<uint8_t> opcode(HexEdit* edit) const;

    // Asked before a whole part is written or erased: a part with any
    // block-protect bit set ignores every page and the erase without a word.
    // Reads the status register once; when a block-protect bit is set, says
    // so with the status read (red message panel, error box) and returns
    // false with nothing else sent; a failed read shows its failure.
    bool partWritable();

    void btnWriteWRENClick();
    void btnWriteWRDIClick();
    void btnWriteWRSRClick();
    void btnReadRDSRClick();
    // WREN, then the erase instruction, each as a write of its own.
    // Returns false when an opcode was refused or a packet did not go out.
    bool sendBulkErase();

    // The status register as RDSR reads it; nothing when the packet did
    // not go out or the reply was short.
    std::optional<uint8_t> readStatusRegister();

    // After an erase: polls the status register until the part is ready
    // or maxMs have passed, with the progress panel showing. 0 when ready,
    // 255 when a read failed, kStillBusy when the time ran out.
    static constexpr uint8_t kStillBusy = 0xFE;
    uint8_t waitUntilReady(LongRun& run, int maxMs, int panelWidth);
    // What waitUntilReady found, in the status bar; a ready part as the
    // window's success ("SPI Transmission Complete"), so that an older
    // text never stands for the erase.
    void showReadyOutcome(uint8_t outcome);
    // Bulk Erase as the windows run it: the opcodes checked first (RDSR
    // too, for the wait), the part's protection asked (partWritable), the
    // two packets, then the wait for a part of this size to be ready, its
    // outcome in the status bar; the packets and the wait are one long run
    // of `window`.
    void bulkEraseAndWait(qint64 deviceSize, int panelWidth, QWidget* window);
    // How long an erase may take at most, by the part's size.
    static int maxEraseMs(qint64 deviceSize);

private:
    HexEdit* addRow(QGridLayout* grid, int row, const char* label, const char* name, const char* text,
                    const char* hint, QPushButton** button, const char* buttonName, const char* buttonText);

    Host& m_host;
    SpiBus& m_bus;
};

} // namespace spi
