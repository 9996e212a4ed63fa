#pragma once
// The SPI memory window for parts of 128 KB to 1 MB, which take three
// address bytes: one hex grid (no text grid, no copy tool, no Go-To), the
// five transfers, fill and checkerboards, the instruction set with Bulk
// Erase, and raw and CSV image files. The grid is the window's only copy of
// the memory.

#include "memory/memory_window.h"

#include <cstdint>
#include <optional>
#include <span>

class HexEdit;
class QAction;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QSpinBox;
class QToolBox;

namespace spi {

class InstructionSet;
class SpiBus;

class Tfrm3saEEPROM : public i2c::MemoryWindow {
    Q_OBJECT
public:
    Tfrm3saEEPROM(Host& host, SpiBus& bus, QWidget* parent = nullptr);
    ~Tfrm3saEEPROM() override;

    // The launcher's grid set-up: header widths 44 and 20, every byte FF.
    Q_INVOKABLE void EE3saStart();

    // Controls, named as on the form (grid, size and address label: MemoryWindow).
    QToolBox* NavBar = nullptr;
    QWidget* pnlReadWrite = nullptr;
    QWidget* pnlEdit = nullptr;
    QWidget* pnlDeviceSetup = nullptr;
    QLabel* lblWordAddress2 = nullptr;
    QPushButton* btnReadOne = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnWriteOne = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnVerify = nullptr;
    HexEdit* edtFrom = nullptr;
    HexEdit* edtTo = nullptr;
    HexEdit* edtPreset = nullptr;
    QPushButton* btnFill = nullptr;
    QComboBox* cmbPageSize = nullptr;
    QSpinBox* spnCycleTime = nullptr;
    InstructionSet* instructions = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuEESaveAs = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuCheckerboard = nullptr;
    QAction* mnuInvCheckerboard = nullptr;

    void btnReadOneClick();
    void btnReadClick();
    void btnWriteOneClick();
    void btnWriteClick();
    std::optional<uint8_t> Verify() override;
    // Compares a block read at the grid's row RowPointer (1 = address 0);
    // shows the first difference and returns 153, else 0.
    uint8_t VerifyData(int RowPointer, std::span<const uint8_t> data);
    void btnWriteBEClick();
    void btnFillClick();
    void mnuCheckerboardClick();
    void mnuInvCheckerboardClick();
    void mnuOpenClick();
    bool mnuEESaveAsClick();
    void mnuCloseAllClick();

    // Block sizes on the wire: Read All and Verify read 256 bytes a transfer.
    static constexpr int kBlock = 256;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool saveAs() override { return mnuEESaveAsClick(); }

private:
    void buildForm();
    void Disable() override;
    void Enable() override;

    SpiBus& m_bus;
    int m_writeTime = 10;   // the write time of the running Write All
};

} // namespace spi
