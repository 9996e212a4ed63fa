#pragma once
// The PCA24S08 window: the 1 KB EEPROM with access protection. Its memory
// is a small-memory window at the fixed device address 0xA8 (four 256-byte
// blocks at 0xA8 ... 0xAE, page 16) on a "Data" page, with the large
// windows' .mem record; the "Security Features" page reads and writes the
// part's eleven security registers at 0xB8.

#include "memory/small_memory_window.h"

#include <QList>

class QCheckBox;
class QGroupBox;

namespace i2c {

class Tfrm24S08 : public SmallMemoryWindow {
    Q_OBJECT
public:
    static constexpr int kRegisters = 11;
    static constexpr uint8_t kSecurityAddress = 0xB8;

    Tfrm24S08(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The fill edits under this window's names (the same controls).
    HexEdit* edtFillFrom = nullptr;
    HexEdit* edtFillTo = nullptr;
    HexEdit* edtFillWith = nullptr;
    QAction* mnuEESaveAs = nullptr;

    // Registers 0 ... 7 ("Address 0" ... "Address 7") and 8.
    QList<QComboBox*> cmbPB;   // cmbPB0 ... cmbPB7
    QList<QComboBox*> cmbRF;   // cmbRF0 ... cmbRF7
    QList<QCheckBox*> chbSB;   // chbSB0 ... chbSB7
    QComboBox* cmbPBAP = nullptr;
    QCheckBox* chbSBAP = nullptr;
    // Register 9: items "WPN7" ... "WPN0", item k is bit 7 - k.
    QGroupBox* chbWriteProtection = nullptr;
    QList<QCheckBox*> chbWriteProtectionItems;
    // Register 10: items "DE" (bit 7), "DC" (bit 6), "TAMPER" (bit 0).
    QGroupBox* chbDetection = nullptr;
    QList<QCheckBox*> chbDetectionItems;
    QPushButton* btnReadSecurity = nullptr;
    QPushButton* btnWriteSecurity = nullptr;
    QCheckBox* chbAuto = nullptr;

    // The register's byte as packed from the controls.
    uint8_t SecurityFeature(int RegAddress) const;
    // Sets the controls of register RegAddress from DataByte (no writes).
    void ReadSecurityFeature(int RegAddress, uint8_t DataByte);
    void btnReadSecurityClick();
    void btnWriteSecurityClick();
    // Auto Write of one register, from the control's Tag.
    void chbSBClick(QObject* sender);
    void cmbChange(QObject* sender);
    void chbWriteProtectionClick();
    void chbDetectionClick();

protected:
    core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current) override;
    QByteArray writeMemFile(std::span<const uint8_t> image) override;
    // Unlike the small windows, this one follows the large windows: the
    // hex grid takes no edits while a transfer runs.
    void Disable() override;
    void Enable() override;

private:
    void buildSecurityPage();
    void autoWrite(int RegAddress);
};

} // namespace i2c
