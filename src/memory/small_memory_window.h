#pragma once
// The I²C memory windows for parts of 16 to 2048 bytes with a one-byte word
// address: TfrmSmallEE (EEPROMs: paged writes with write-cycle waits) and
// TfrmSmallRAM (RAM / FRAM: one write per block, no waits), and the base of
// TfrmPCA34C02 and Tfrm24S08 (whose memory sits at the fixed 0xA8). A part larger than 256 bytes answers at one device address
// per 256-byte block: block b of a part at D is (D AND 0xFE) + 2b.

#include "bus/i2c/i2c_bus.h"
#include "memory/memory_window.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class HexEdit;
class QAction;
class QComboBox;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace i2c {

class SmallMemoryWindow : public MemoryWindow {
    Q_OBJECT
public:
    enum class Kind { Eeprom, Ram, Pca34c02, Pca24s08 };
    Kind kind() const { return m_kind; }

    // Controls, named as on the forms (the grids and labels: MemoryWindow).
    QComboBox* cmbAddress = nullptr;      // not in the PCA24S08
    QComboBox* cmbPageSize = nullptr;     // EEPROM only
    QSpinBox* spnWriteCycle = nullptr;    // not in the RAM window
    // Fill and copy, not in the PCA34C02; the PCA24S08 names the fill
    // edits edtFillFrom, edtFillTo, edtFillWith.
    HexEdit* edtFrom = nullptr;
    HexEdit* edtTo = nullptr;
    HexEdit* edtPreset = nullptr;
    HexEdit* edtCopyStart = nullptr;
    HexEdit* edtCopyEnd = nullptr;
    HexEdit* edtTargetStart = nullptr;
    QPushButton* btnReadOne = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnWriteOne = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnVerify = nullptr;
    QPushButton* btnFill = nullptr;
    QPushButton* btnCopy = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSaveAs = nullptr;         // mnuEESaveAs in the PCA24S08
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    // The Edit menu, not in the PCA24S08; "Go To ..." does nothing.
    QAction* mnuGoto = nullptr;
    QAction* mnuCheckerBoard = nullptr;
    QAction* mnuInvCheckerBoard = nullptr;

    // Bus operations.
    void btnReadOneClick();
    void btnReadClick();
    void btnWriteOneClick();
    void btnWriteClick();
    std::optional<uint8_t> Verify() override;
    // Grid operations.
    void btnFillClick();
    void btnCopyClick();
    void mnuCheckerBoardClick();
    void mnuInvCheckerBoardClick();
    // Files. Save As returns true when a file was written.
    void mnuOpenClick();
    bool mnuSaveAsClick();

    // Blocks of a transfer: one of the whole part up to 256 bytes, else
    // size / 256 blocks of 256.
    using Blocks = BlockRun;
    static Blocks blocksOf(int size);

protected:
    SmallMemoryWindow(Host& host, I2cBus& bus, Kind kind, QWidget* parent);

    I2cBus& bus() const { return m_bus; }

    // The column of controls beside the grids, for the PCA34C02's own; it
    // ends in a stretch, which stays last.
    QVBoxLayout* controlColumn() const { return m_column; }
    // The PCA24S08's pages: its form goes on "Data", its registers on the other.
    QWidget* securityPage() const { return m_securityPage; }

    bool saveAs() override { return mnuSaveAsClick(); }
    core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current) override;
    QByteArray writeMemFile(std::span<const uint8_t> image) override;

    // The device address: the address box's value (a refused text is
    // reported), or the PCA24S08's fixed 0xA8.
    std::optional<uint8_t> deviceAddress();

private:
    void buildForm();
    void FormCreate();
    void edtExit(HexEdit* edit);
    void Enable() override;
    void Disable() override;
    // Read All and Verify: block b of the part, from word address 0.
    static std::vector<uint8_t> blockReadPacket(uint8_t device, int block, int length);
    int pageSize() const;
    void eepromWrite(uint8_t device, int size, int page);
    void ramWrite(uint8_t device, int size);

    I2cBus& m_bus;
    const Kind m_kind;
    QVBoxLayout* m_column = nullptr;
    QWidget* m_securityPage = nullptr;
    int m_writeTime = 10;   // the write-cycle time the running Write All took
};

class TfrmSmallEE : public SmallMemoryWindow {
    Q_OBJECT
public:
    TfrmSmallEE(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

class TfrmSmallRAM : public SmallMemoryWindow {
    Q_OBJECT
public:
    TfrmSmallRAM(Host& host, I2cBus& bus, QWidget* parent = nullptr);
};

} // namespace i2c
