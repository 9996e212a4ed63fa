#pragma once
// The User Definable Device window: any I²C device with up to 256 byte
// registers behind a one-byte pointer. The user defines the device (name,
// address, number of registers, a value and description per register),
// keeps it in a definition file, edits values in a 16 × 16 hex grid or in
// small register editors, and reads and writes one register or all.
//
// The window owns every editor and dialog it opens: they go when it goes,
// so none of them can write into a window that is gone.

#include "bus/i2c/i2c_bus.h"
#include "i2c/userdev/definition_file.h"
#include "i2c/userdev/frm_define.h"
#include "i2c/userdev/register_editors.h"
#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class HexEdit;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace i2c {

class TfrmLongI2C : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kMaxRecentFiles = 4;

    TfrmLongI2C(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    I2cBus& bus() const { return m_bus; }
    ~TfrmLongI2C() override;

    // ---- window state, shared with the editors and the dialogs ----------
    uint8_t Address = 0;
    int MaxRegister = 255;
    std::array<QString, kUserDeviceRegisters> RegisterDescriptions;
    int CurrentRow = 1;  // grid row of the selection, 1 = registers 00-0F
    int CurrentCol = 1;  // grid column, 1 = low digit 0
    int CurrentRegister = 0;
    bool DeviceChanged = false;
    QString CurrentFileName;
    QStringList MruList;  // most recent first
    bool MruChanged = false;

    // ---- controls ----------------------------------------------------------
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuPopup = nullptr;
    QAction* mnuDefine = nullptr;
    QAction* mnuLoad = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuSaveASCII = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuMruSeparator = nullptr;
    std::array<QAction*, kMaxRecentFiles> mru{};
    QAction* mnuCurrentDevice = nullptr;
    QAction* mnuCurrentRegister = nullptr;
    QAction* mnuResetGrid = nullptr;
    QAction* popSlider = nullptr;
    QAction* popBits = nullptr;
    QAction* popSpin = nullptr;
    QAction* popDevice = nullptr;
    QAction* popRegister = nullptr;

    QTableWidget* stgMemory = nullptr;
    QLabel* pnlRegister = nullptr;
    HexEdit* edtAddress = nullptr;
    QPushButton* btnWriteOne = nullptr;
    QPushButton* btnReadOne = nullptr;
    QCheckBox* chbOneAtATime = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnSlider = nullptr;
    QPushButton* btnSpin = nullptr;
    QPushButton* btnBits = nullptr;

    // ---- grid --------------------------------------------------------------
    // Text of register r's cell ("" above MaxRegister after a definition).
    QString cellText(int reg) const;
    void setCellText(int reg, const QString& text);
    // The cell read as a byte; std::nullopt when it holds no hex byte.
    std::optional<uint8_t> cellValue(int reg) const;
    // Moves the grid selection to the register (as a click would).
    void selectRegister(int reg);
    // The selection handler: CurrentRow/Col/Register and the register line.
    void stgMemorySelectCell(int row, int col);
    // Shows MaxRegister div 16 + 1 register rows.
    void showRegisterRows();
    // Defined cells in the window colour, undefined ones grey.
    void colourCells();

    // ---- address -----------------------------------------------------------
    // As if the text were put into the field: two digits clear bit 0.
    void setAddressText(const QString& text);
    bool CheckAddress();
    // The address the field shows (bit 0 clear), which every file and the
    // printout hold; Address itself follows the field only at each check.
    // While the field holds no two hex digits: the last address it showed
    // whole (its first text, A0, in a new window; Reset Grid leaves the
    // field and so this as they are).
    uint8_t addressShown() const;

    // ---- transfers ---------------------------------------------------------
    void btnWriteOneClick();
    void btnReadOneClick();
    void btnWriteClick();
    void btnReadClick();
    // The live editors' write of one register (7-byte write). Returns the
    // number of bytes sent, -1 when nothing was attempted; *status gets the
    // outcome of an attempted transfer.
    int writeRegister(int reg, uint8_t value, uint8_t shortSendStatus, uint8_t* status);

    // ---- editors and dialogs -------------------------------------------------
    TfrmRegisterEditor* btnSliderClick();
    TfrmRegisterEditor* btnSpinClick();
    TfrmRegisterEditor* btnBitsClick();
    TfrmEditCell* mnuCurrentRegisterClick();
    TfrmDefine* mnuDefineClick();
    TfrmDefine* mnuCurrentDeviceClick();
    QList<TfrmRegisterEditor*> registerEditors() const;
    TfrmDefine* frmDefine() const { return m_define; }
    void closeRegisterEditors();
    // File and Edit menus are off while a definition or register dialog exists.
    void updateFileEditMenus();

    // ---- files -----------------------------------------------------------------
    void mnuLoadClick();
    // True when the device was written to a file.
    bool mnuSaveClick();
    bool mnuSaveAsClick();
    void mnuSaveASCIIClick();
    void mruClick(int index);
    // The definition as the window holds it now.
    UserDeviceDefinition currentDefinition() const;

    // ---- recent files ------------------------------------------------------------
    void LoadMRU();
    void DisplayMRU();
    void UpdateMRU(const QString& fileName);
    void WriteMRU();
    static QString mruOrganization() { return QStringLiteral("Tessaly"); }
    static QString mruApplication() { return QStringLiteral("Corvexa32"); }
    static QString mruGroup() { return QStringLiteral("MRUS"); }

    // ---- print and reset ------------------------------------------------------------
    void mnuPrintClick();
    // The text the printout holds, line by line.
    QStringList printLines() const;
    // Tests: print into this PDF instead of the default printer.
    void setPrintFileName(const QString& pdfPath) { m_printFileName = pdfPath; }
    // Prints without the dialog; false when the printer could not start.
    bool printDeviceData(QPrinter& printer);
    void mnuResetGridClick();

    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();

protected:
    void FormActivate() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    I2cBus& m_bus;
    friend class TfrmDefine;
    friend class TfrmEditCell;

    void buildControls();
    void buildMenus();
    void resetState();  // the creation steps
    void edtAddressChange(const QString& text);
    // The field's two hex digits with bit 0 cleared; none for other text.
    std::optional<uint8_t> fieldAddress() const;
    void edtAddressExit();
    void applyDefinition(const UserDeviceDefinition& d);
    // Asks to save a changed device; false when the user's work would be lost.
    bool saveChangesFirst();
    bool openDefinition(const QString& path);
    QString registerLine(int reg) const;
    void redStatus(const QString& text);
    // Editors and dialogs open only on a defined register; says so otherwise.
    bool currentCellDefined();
    template <class Editor>
    TfrmRegisterEditor* openEditor();
    // Opens (or raises) the definition dialog for a new or the current device.
    TfrmDefine* showDefine(bool newDevice);
    // Writes the definition file; says why when it could not.
    bool saveDefinition(const QString& path, bool eraseRegisterData);

    // A write beyond MaxRegister: red status line and message.
    void refuseInvalidWrite();
    // The cell as a byte; says which text is not hex when it holds none.
    std::optional<uint8_t> cellValueOrMessage(int reg);
    // Registers 0 ... MaxRegister as bytes; nullopt after the first bad cell.
    std::optional<std::vector<uint8_t>> definedCellValues();
    // One register write on the wire (7 bytes) and the adapter's status byte;
    // a short send or a reply without status counts as failStatus.
    struct WriteOutcome {
        int sent = 0;
        int got = 0;   // reply bytes; 0 when the send was short
        uint8_t status = 0;
    };
    WriteOutcome sendRegisterWrite(int reg, uint8_t value, uint8_t failStatus);
    // One register read into its cell; the status, or nullopt when the
    // request did not go out whole.
    std::optional<uint8_t> readRegisterCell(int reg);

    ReentryGuard m_readOneGuard;
    QString m_saveFolder;
    QString m_printFileName;
    QList<QPointer<TfrmRegisterEditor>> m_editors;
    QList<QPointer<TfrmEditCell>> m_editCells;
    QPointer<TfrmDefine> m_define;
    bool m_addressRule = false;
    // The last address the field showed as two hex digits (bit 0 clear).
    uint8_t m_lastAddressShown = 0;
};

} // namespace i2c
