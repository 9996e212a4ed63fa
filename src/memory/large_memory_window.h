#pragma once
// The I²C memory windows for parts with a two-byte word address (4 KB to
// 64 KB): TfrmEEPROM (EEPROMs, paged writes with write-cycle waits, split
// 64 KB parts) and TfrmLargeRAM (RAM / FRAM, 4 KB blocks, no waits). Both
// show the memory in the shared grid, which is the window's only copy of
// it, and move it to and from the part and files.

#include "memory/memory_grid.h"
#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <QPointer>

#include <cstdint>
#include <optional>
#include <span>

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

class LargeMemoryWindow : public ChipWindow {
    Q_OBJECT
public:
    enum class Kind { Eeprom, Ram };

    Kind kind() const { return m_kind; }
    memory::MemoryGrid& grid() { return *m_grid; }
    memory::MemoryGridModel& image() { return m_grid->model(); }

    // Controls, named as on the form.
    memory::MemoryGridView* stgMemory = nullptr;
    memory::MemoryGridView* stgText = nullptr;
    QLabel* lblDeviceSize = nullptr;
    QLabel* lblWordAddress = nullptr;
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

    // Unsaved edits of this window.
    bool DataChanged() const { return m_dataChanged; }
    // True while a bus operation runs (Read All and Write All do nothing then).
    bool busy() const { return m_busy.busy(); }

    // The size as the size label holds it, never more than the grid holds.
    int deviceSize() const;
    // Prepare the grids as the launchers do: every byte 0xFF, header and
    // data column widths 30 and 23.
    Q_INVOKABLE void FillGrids();

    // Bus operations.
    void btnReadClick();
    void btnWriteClick();
    void btnVerifyClick();
    // The outcome: 0, 153 or the status of the failed reply; nothing when
    // an input was refused before any traffic.
    std::optional<uint8_t> Verify();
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
    // Closing.
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();

    // Shows a block of bytes from grid row RowPointer (1 = address 0).
    void DisplayData(int RowPointer, std::span<const uint8_t> data);
    // Compares a block with the grid from row RowPointer; at the first
    // difference it shows the failure and returns 153, else 0.
    uint8_t VerifyData(int RowPointer, std::span<const uint8_t> data);

protected:
    LargeMemoryWindow(ChipHost& host, Kind kind, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Target {
        uint8_t device;
        uint16_t address;
    };

    void buildForm();
    void FormCreate();
    void stgMemoryAddressSelected(int address);
    void chbSplitClick();
    void fillAddressList(bool split, int selected);
    void Enable();
    void Disable();

    // Inputs, read before any traffic; a bad text is reported and refused.
    std::optional<uint8_t> readDeviceAddress();
    std::optional<uint32_t> readWordAddress();
    bool splitMode() const;
    // Device and in-device address of a memory address (split parts).
    Target target(uint8_t device, uint32_t address, bool split) const;

    bool send(const std::vector<uint8_t>& packet);
    int receive(uint8_t* buffer, int count);
    void pump();
    void eepromRead(uint8_t device, int size, bool split);
    void ramRead(uint8_t device, int size);
    void eepromWrite(uint8_t device, int size, int pageSize, int writeCycle, bool split);
    void ramWrite(uint8_t device, int size);

    void setMessage(const QString& html);
    QString openTitle() const;
    QString invalidFileHtml(const QString& text, bool firstKind) const;

    const Kind m_kind;
    memory::MemoryGrid* m_grid = nullptr;
    ReentryGuard m_busy;
    bool m_dataChanged = false;
    bool m_disabled = false;
    bool m_shownOnce = false;
    int m_splitRememberedIndex = 0;
    int m_writeTime = 10;            // copy of the write-cycle time for the running Write All
    QString m_openSuffix = QStringLiteral("bin");
    QString m_saveSuffix = QStringLiteral("mem");
};

class TfrmEEPROM : public LargeMemoryWindow {
    Q_OBJECT
public:
    explicit TfrmEEPROM(ChipHost& host, QWidget* parent = nullptr);
    Q_INVOKABLE void EEStart();
};

class TfrmLargeRAM : public LargeMemoryWindow {
    Q_OBJECT
public:
    explicit TfrmLargeRAM(ChipHost& host, QWidget* parent = nullptr);
    Q_INVOKABLE void RAMStart();
};

} // namespace i2c
