#pragma once
// PCA9535 / PCA9539 / PCA9555 window: the 16-bit register expanders. Eight
// registers in four pairs (input 0/1, output 2/3, polarity 4/5,
// configuration 6/7); a pair goes in one transfer that names its even
// register. Byte and word routines, buttons per register and per pair.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <optional>

class AutoWriteBox;
class HexEdit;
class QLabel;
class QPushButton;

namespace kit {
class AddressCombo;
class BitView;
} // namespace kit

namespace i2c {

class I2cBus;

class TfrmPCA9555 : public ChipWindow {
    Q_OBJECT
    Q_PROPERTY(int DeviceAddress READ deviceAddress WRITE setDeviceAddress)
public:
    explicit TfrmPCA9555(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    int deviceAddress() const { return DeviceAddress; }
    void setDeviceAddress(int address) { DeviceAddress = uint8_t(address); }

    // The unit's reply record: status, then the register N and N + 1 bytes.
    struct ReplyRecord {
        uint8_t status = 0;
        uint8_t data[2] = {};
    };
    const ReplyRecord& replyRecord() const { return m_reply; }

    // ---- transfer routines ------------------------------------------------
    // Both writes report through ErrorMessage; a short send records 255.
    uint8_t WriteByte(uint8_t subaddress, uint8_t databyte);
    uint8_t WriteWord(uint8_t subaddress, uint8_t databyte0, uint8_t databyte1);
    // Reads into the reply record; a short send records 170. The caller reports.
    uint8_t ReadByte(uint8_t subaddress);
    uint8_t ReadWord(uint8_t subaddress);

    // ---- handlers ----------------------------------------------------------
    void btnRead2Click() { readRegister(2); }
    void btnRead3Click() { readRegister(3); }
    void btnRead4Click() { readRegister(4); }
    void btnRead5Click() { readRegister(5); }
    void btnRead6Click() { readRegister(6); }
    void btnRead7Click() { readRegister(7); }
    void btnWrite2Click() { writeRegister(2); }
    void btnWrite3Click() { writeRegister(3); }
    void btnWrite4Click() { writeRegister(4); }
    void btnWrite5Click() { writeRegister(5); }
    void btnWrite6Click() { writeRegister(6); }
    void btnWrite7Click() { writeRegister(7); }
    void btnReadInputClick() { readPair(0); }
    void btnRead23Click() { readPair(2); }
    void btnRead45Click() { readPair(4); }
    void btnRead67Click() { readPair(6); }
    void btnWrite23Click() { writePair(2); }
    void btnWrite45Click() { writePair(4); }
    void btnWrite67Click() { writePair(6); }
    void edtRegister2Change() { editChange(2); }
    void edtRegister3Change() { editChange(3); }
    void edtPolarity0Change() { editChange(4); }
    void edtPolarity1Change() { editChange(5); }
    void edtConfig0Change() { editChange(6); }
    void edtConfig1Change() { editChange(7); }
    // chbRegister2Click ... chbRegister7Click: a box of register N.
    void chbRegisterClick(int N, int bit);
    // UpdateRegister2 ... UpdateRegister7: register N's boxes from its edit.
    void UpdateRegister(int N, uint8_t value);
    void btnReadAllClick();
    void btnWriteAllClick();
    void cmbAddressChange();

    // Register N's edit (2..7), view (2..7) and input label (0, 1).
    HexEdit* registerEdit(int N) const { return m_edits[size_t(N)]; }
    kit::BitView* registerBits(int N) const { return m_views[size_t(N)]; }

    uint8_t DeviceAddress = 0x40;

    kit::AddressCombo* cmbAddress = nullptr;
    AutoWriteBox* chbAutoWrite = nullptr;
    QLabel* edtRegister0 = nullptr;
    QLabel* edtRegister1 = nullptr;
    HexEdit* edtRegister2 = nullptr;
    HexEdit* edtRegister3 = nullptr;
    HexEdit* edtPolarity0 = nullptr;
    HexEdit* edtPolarity1 = nullptr;
    HexEdit* edtConfig0 = nullptr;
    HexEdit* edtConfig1 = nullptr;
    QPushButton* btnInputRead = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnWriteAll = nullptr;

private:
    void readRegister(int N);
    void writeRegister(int N);
    void readPair(int N);
    void writePair(int N);
    // Algorithm 1: with Auto Write on the write comes first, then the boxes.
    // The write's status, when one was sent.
    std::optional<uint8_t> editChange(int N);
    // Puts a value read from the chip into register N's control; a changed
    // edit runs its change handler. The status of a write-back, if any.
    std::optional<uint8_t> showRead(int N, uint8_t value);
    struct Sent {
        uint8_t status;
        bool complete;   // every byte of the packet went out
    };
    Sent write(const std::vector<uint8_t>& bytes);
    QWidget* buildPair(int even, const QString& caption, const QString& title);

    I2cBus& m_bus;
    ReplyRecord m_reply;
    std::array<HexEdit*, 8> m_edits{};
    std::array<kit::BitView*, 8> m_views{};
};

} // namespace i2c
