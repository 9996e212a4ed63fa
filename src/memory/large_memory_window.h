#pragma once
// The I²C memory windows for parts with a two-byte word address (4 KB to
// 64 KB): TfrmEEPROM (EEPROMs, paged writes with write-cycle waits, split
// 64 KB parts) and TfrmLargeRAM (RAM / FRAM, 4 KB blocks, no waits). Both
// show the memory in the shared grid, which is the window's only copy of
// it, and move it to and from the part and files.

#include "bus/i2c/i2c_bus.h"
#include "memory/memory_window.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class HexEdit;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;

namespace i2c {

class LargeMemoryWindow : public MemoryWindow {
    Q_OBJECT
public:
    enum class Kind { Eeprom, Ram };

    Kind kind() const { return m_kind; }

    // Controls, named as on the form (the grids and labels: MemoryWindow).
    QComboBox* cmbAddress = nullptr;
    QComboBox* cmbPageSize = nullptr;     // EEPROM only
    QSpinBox* spnWriteCycle = nullptr;    // EEPROM only
    QCheckBox* chbSplit = nullptr;        // EEPROM only, shown for 64 KB
    HexEdit* edtFillFrom = nullptr;
    HexEdit* edtFillTo = nullptr;
    HexEdit* edtFillWith = nullptr;
    HexEdit* edtCopyStart = nullptr;
    HexEdit* edtCopyEnd = nullptr;
    HexEdit* edtTargetStart = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnReadOne = nullptr;
    QPushButton* btnWriteOne = nullptr;
    QPushButton* btnVerify = nullptr;
    QPushButton* btnFill = nullptr;
    QPushButton* btnCopy = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuEESaveAs = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuGoto = nullptr;
    QAction* mnuCheckerboard = nullptr;
    QAction* mnuInvCheckerboard = nullptr;

    // Bus operations.
    void btnReadClick();
    void btnWriteClick();
    std::optional<uint8_t> Verify() override;
    void btnReadOneClick();
    void btnWriteOneClick();
    // Grid operations.
    void btnFillClick();
    void btnCopyClick();
    void mnuCheckerboardClick();
    void mnuInvCheckerboardClick();
    void mnuGotoClick();
    // Files: Open and Save As. Save returns true when a file was written.
    void mnuOpenClick();
    bool mnuEESaveAsClick();

protected:
    LargeMemoryWindow(Host& host, I2cBus& bus, Kind kind, QWidget* parent);

    I2cBus& bus() const { return m_bus; }

    bool saveAs() override { return mnuEESaveAsClick(); }
    core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current) override;
    QByteArray writeMemFile(std::span<const uint8_t> image) override;
    QString invalidFileHtml(const QString& text, bool firstKind) const override;

private:
    struct Target {
        uint8_t device;
        uint16_t address;
    };

    void buildForm();
    void FormCreate();
    void chbSplitClick();
    void fillAddressList(bool split, int selected);
    void Enable() override;
    void Disable() override;

    // Inputs, read before any traffic; a bad text is reported and refused.
    std::optional<uint8_t> readDeviceAddress();
    bool splitMode() const;
    // Device and in-device address of a memory address (split parts).
    Target target(uint8_t device, uint32_t address, bool split) const;

    // Read All and Verify ask for 256-byte blocks the same way.
    std::vector<uint8_t> eepromReadPacket(uint8_t device, int block, bool split) const;
    void eepromRead(uint8_t device, int size, bool split);
    void ramRead(uint8_t device, int size);
    void eepromWrite(uint8_t device, int size, int pageSize, int writeCycle, bool split);
    void ramWrite(uint8_t device, int size);

    I2cBus& m_bus;
    const Kind m_kind;
    bool m_disabled = false;
    int m_writeTime = 10;            // copy of the write-cycle time for the running Write All
};

class TfrmEEPROM : public LargeMemoryWindow {
    Q_OBJECT
public:
    TfrmEEPROM(Host& host, I2cBus& bus, QWidget* parent = nullptr);
    Q_INVOKABLE void EEStart();
};

class TfrmLargeRAM : public LargeMemoryWindow {
    Q_OBJECT
public:
    TfrmLargeRAM(Host& host, I2cBus& bus, QWidget* parent = nullptr);
    Q_INVOKABLE void RAMStart();
};

} // namespace i2c
