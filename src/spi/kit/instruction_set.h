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

    // Asked before anything is written to the part's memory or erased: a part
    // with a block-protect bit set, or still busy with a write or an erase,
    // ignores every page, byte and erase without a word. Reads the status
    // register; a busy part is polled until ready within maxEraseMs of
    // `deviceSize`, the message panel (`panelWidth`) saying so and `window`
    // held as a long run, which a close of the program ends (false, nothing
    // more sent, no box). Refuses, saying why with the status read
    // (red message panel, error box) and nothing else sent: a status of FF
    // (nothing drives MISO), a part still busy after the wait, and any
    // block-protect bit. A failed read shows its failure.
    bool partWritable(qint64 deviceSize, int panelWidth, QWidget* window);
    // Asked after partWritable, once the operation is set up, just before
    // its first command: handles the events queued since (in a run), and
    // true when the program was asked to close, which then ends the
    // operation with nothing sent (red message panel, no box).
    bool closeCameFirst();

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
    // or maxMs have passed, the message panel saying so. 0 when ready,
    // 255 when a read failed, kStillBusy when the time ran out,
    // kEndedByClose when `run` is one a close ends and the close came.
    static constexpr uint8_t kStillBusy = 0xFE;
    static constexpr uint8_t kEndedByClose = 0xFD;
    uint8_t waitUntilReady(LongRun& run, int maxMs, int panelWidth);
    // What waitUntilReady found, in the status bar; a ready part as the
    // window's success ("SPI Transmission Complete"), so that an older
    // text never stands for the erase.
    void showReadyOutcome(uint8_t outcome);
    // Bulk Erase as the windows run it: the opcodes checked first (RDSR
    // too, for the wait), the part asked (partWritable), the
    // two packets, then the wait for a part of this size to be ready, its
    // outcome in the status bar; the packets and the wait are one long run
    // of `window`, whose waits a close of the program ends.
    void bulkEraseAndWait(qint64 deviceSize, int panelWidth, QWidget* window);
    // How long an erase may take at most, by the part's size.
    static int maxEraseMs(qint64 deviceSize);

private:
    // Polls while `status` has WIP set, at most maxMs or until a close
    // ends `run`, the message panel (`panelWidth`) saying `waitingFor`;
    // the last status read, nothing when a read failed.
    std::optional<uint8_t> pollWhileBusy(LongRun& run, const QString& waitingFor, int panelWidth, uint8_t status,
                                         int maxMs);
    // The refusal of partWritable: `panel` in red, `text` in an error box.
    void refuse(const QString& panel, const QString& text);

    HexEdit* addRow(QGridLayout* grid, int row, const char* label, const char* name, const char* text,
                    const char* hint, QPushButton** button, const char* buttonName, const char* buttonText);

    Host& m_host;
    SpiBus& m_bus;
};

} // namespace spi
