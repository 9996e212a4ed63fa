#pragma once
// TfrmPTN3500: the PCA9500 / PCA9501, an 8-bit quasi-bidirectional port and
// a 256-byte EEPROM behind two bus addresses. The EEPROM in a 16 x 16 hex
// grid (byte and whole-memory reads and writes in pages of 4, verify,
// preset fill), the port through eight LED switches and a hex edit with
// Auto Write, and the window's own data file with its File menu. One
// window serves both parts.

#include "core/memory_file_ptn3500.h"
#include "memory/memory_window.h"

#include <cstdint>
#include <optional>

class HexEdit;
class QAction;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QSpinBox;

namespace kit {
class HexKeyFilter;
class LedSwitch;
} // namespace kit

namespace i2c {

class I2cBus;

class TfrmPTN3500 : public MemoryWindow {
    Q_OBJECT
public:
    TfrmPTN3500(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // Controls, named as on the form.
    HexEdit* edtAddress = nullptr;
    QLabel* lblWord = nullptr;
    QSpinBox* spnCycleTime = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnWriteOne = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnVerify = nullptr;
    QPushButton* btnReadOne = nullptr;
    HexEdit* edtPreset = nullptr;
    QPushButton* btnSet = nullptr;
    QGroupBox* grbIO = nullptr;
    HexEdit* edtIOAddress = nullptr;
    HexEdit* edtIO = nullptr;
    kit::LedSwitch* chbAuto = nullptr;
    kit::LedSwitch* chbP[8] = {};
    QPushButton* btnIOWrite = nullptr;
    QPushButton* btnIORead = nullptr;
    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuSaveAs = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* Exit = nullptr;

    // The cell last clicked (row and column from 1) and its word address.
    int GridRow() const { return m_gridRow; }
    int GridCol() const { return m_gridCol; }
    int WordAddress() const { return m_wordAddress; }
    // Addresses as the data file stores them (bit 0 clear).
    uint8_t EEPROMAddress() const { return m_eepromAddress; }
    uint8_t IOAddress() const { return m_ioAddress; }
    // The file Save writes to without asking; empty until a save or an open.
    QString fileName() const { return m_fileName; }

    // Handlers.
    void stgMemoryClick(int row, int col);
    void edtAddressChange();
    void edtIOAddressChange();
    void edtIOChange();
    void edtPresetExit();
    void spnCycleTimeChange(int value);
    void chbAutoChange();
    void chbPortChange(kit::LedSwitch* led);
    void btnReadOneClick();
    void btnWriteOneClick();
    void btnReadAllClick();
    void btnWriteAllClick();
    void btnSetClick();
    void btnIOWriteClick();
    void btnIOReadClick();
    void mnuOpenClick();
    // Both Save items: Save writes to the known file, Save As (and Save
    // without one) asks first. True when the file was written.
    bool mnuSaveAsClick(bool saveAs);

    std::optional<uint8_t> Verify() override;
    // The whole data file for the window as it stands; std::nullopt (with
    // a message) when the port value is not a hex text.
    std::optional<core::MemFilePTN3500::Record> record();
    // Reads the data file at path into the window; true when it was loaded.
    bool OpenMemFile(const QString& path);
    // Writes the data file to path, replacing it whole.
    bool MemFileSave(const QString& path);

protected:
    void FormActivate() override;
    bool saveAs() override { return mnuSaveAsClick(false); }
    void Disable() override;
    void Enable() override;

private:
    void buildForm();
    // Exactly two hex digits, or a message and std::nullopt: a longer or
    // shorter text must never reach the bus as another address.
    std::optional<uint8_t> twoDigitAddress(HexEdit* edit, const QString& what);
    std::optional<uint8_t> eepromAddress();
    // The port LEDs from a value, raising their change only where the
    // state changes.
    void showPort(uint8_t value);
    uint8_t writePort(uint8_t address, uint8_t value);

    I2cBus& m_bus;
    int m_gridRow = 1;
    int m_gridCol = 1;
    int m_wordAddress = 0;
    uint8_t m_eepromAddress = 0xB0;
    uint8_t m_ioAddress = 0x30;
    int m_writeTime = 10;
    QString m_fileName;
    QString m_saveTitle = QStringLiteral("Save As...");
    // Write IO detaches itself while it runs.
    bool m_ioWriteDetached = false;
    bool m_ioChangeDetached = false;
    kit::HexKeyFilter* m_keys = nullptr;
};

} // namespace i2c
