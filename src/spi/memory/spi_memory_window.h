#pragma once
// What the SPI program's grid windows share on top of the memory window of
// both programs: the navigation bar with its three pages ("Read and Write",
// "Edit", "Device Setup"), the instruction set, page size and write time,
// fill and copy edits, the File and Edit menus, and the housekeeping these
// windows do alike (no "changed" flag, so closing never asks to save; Close
// All empties the message panel; a verify failure names the grid's byte
// "Expected value=0x"). The bus operations are each window's own.

#include "memory/memory_window.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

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

class SpiMemoryWindow : public i2c::MemoryWindow {
    Q_OBJECT
public:
    // Controls, named as on the forms (grids, lblDeviceSize, lblWordAddress: MemoryWindow).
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
    QPushButton* btnFillButton = nullptr;   // btnFillBuffer or btnFill, by window
    HexEdit* edtCopyStart = nullptr;        // the copy tool: null where a window has none
    HexEdit* edtCopyEnd = nullptr;
    HexEdit* edtTargetStart = nullptr;
    QPushButton* btnCopy = nullptr;
    QComboBox* cmbPageSize = nullptr;
    QSpinBox* spnCycleTime = nullptr;
    InstructionSet* instructions = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSaveAs = nullptr;           // mnuSaveAs or mnuEESaveAs, by window
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuGoto = nullptr;             // TfrmEEPROM only
    QAction* mnuCheckerboard = nullptr;
    QAction* mnuInvCheckerboard = nullptr;

    virtual void btnReadOneClick() = 0;
    virtual void btnReadClick() = 0;
    virtual void btnWriteOneClick() = 0;
    virtual void btnWriteClick() = 0;
    void btnCopyClick();
    void mnuCheckerboardClick();
    void mnuInvCheckerboardClick();
    void mnuOpenClick();
    bool mnuSaveAsClick();

protected:
    struct Form {
        int addressDigits;           // byte-address labels
        QStringList pageSizes;       // cmbPageSize items
        int copyPadDigits;           // edtExit writes at least this many digits
        const char* fillButton;      // "btnFillBuffer" or "btnFill"
        const char* saveAction;      // "mnuSaveAs" or "mnuEESaveAs"
        QStringList editMenu;        // the Edit menu's captions, Go-To first where there is one
        bool withGoto;
        bool withCopy = true;        // the Edit page's copy tool
        bool bulkErase = false;      // the instruction set's Bulk Erase row
        memory::GridOptions grid{};  // a hex grid beside a text grid unless the window says otherwise
    };
    SpiMemoryWindow(Host& host, SpiBus& bus, const Form& form, QWidget* parent);

    SpiBus& bus() const { return m_bus; }

    // An opcode of the instruction set; a bad text is reported and refused.
    std::optional<uint8_t> opcode(HexEdit* edit) const;

    // The frame of a transfer button: nothing while another operation runs;
    // the byte address (for a one-byte operation) and the opcodes of `edits`
    // are read first, and a refused text ends it before any traffic; a
    // Write All or Write Byte then asks the part (InstructionSet::partWritable:
    // protection, a busy part, no answer) and ends when it is refused; a
    // Write All's progress is shown; a close of the program asked by then
    // ends a write before its first command (InstructionSet::closeCameFirst);
    // with `disable`, Disable and Enable come around run on every way out.
    enum class Scope { OneByte, WholeMemory, WriteAll, WriteByte };
    struct Transfer {
        uint32_t address = 0;        // one-byte operations
        int size = 0;                // the device size
        std::vector<uint8_t> opcodes;  // in the order of `edits`
        ProgressScope* progress = nullptr;  // Write All's, with writeProgress's panels
    };
    void transfer(Scope scope, std::initializer_list<HexEdit*> edits, bool disable,
                  const std::function<void(const Transfer&)>& run);
    // The page size as cmbPageSize shows it (decimal).
    int pageSize() const;
    // Write All's panels: the message panel gives its room to a progress
    // bar of 220 and gets it back at the end, the outcome then in it.
    ProgressScope writeProgress(std::function<void(uint8_t)> report);
    // Sets the settings a .mem record carries (page size by its text, write time).
    void applyRecordSettings(int pageSize, int writeTime);

    bool saveAs() override { return mnuSaveAsClick(); }

private:
    void buildForm(const Form& form);
    void edtExit(HexEdit* edit, int digits);

    SpiBus& m_bus;
};

} // namespace spi
