#pragma once
// I²C Slave Control: turns the adapter into an I²C slave with a buffer of up
// to 256 bytes that a bus master reads and writes, and shows that buffer.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <cstdint>
#include <optional>
#include <vector>

class HexEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace i2c {

class TfrmSlave : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kBufferSize = 256;

    explicit TfrmSlave(Host& host, QWidget* parent = nullptr);

    HexEdit* edtSlaveAddress = nullptr;
    QLineEdit* edtSlaveSize = nullptr;
    HexEdit* edtSlaveBuffer = nullptr;
    QTableWidget* stgMemory = nullptr;
    QPushButton* btnSlaveMode = nullptr;
    QPushButton* btnMaster = nullptr;
    QPushButton* btnSlaveIdle = nullptr;
    QPushButton* btnResume = nullptr;
    QPushButton* btnSlaveSize = nullptr;
    QPushButton* btnSetSlaveBuffer = nullptr;
    QPushButton* btnReadAll = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblHint = nullptr;

    void btnSlaveModeClick();
    void btnMasterClick();
    uint8_t EnableI2CMaster();
    void btnSlaveIdleClick();
    void btnResumeClick();
    void btnSlaveSizeClick();
    void btnSetSlaveBufferClick();
    void btnReadAllClick();
    void DisplayData(const uint8_t* data, int count);
    void edtSlaveSizeExit();
    void btnCloseClick();

    // Grid cell of buffer byte i.
    static int byteRow(int i) { return i / 16 + 1; }
    static int byteColumn(int i) { return i % 16 + 1; }

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // Sends a command whose 1-byte reply is read and ignored; `sentStatus`
    // when it went out, 255 otherwise.
    uint8_t sendCommand(const std::vector<uint8_t>& packet, uint8_t sentStatus);
    // The values the commands send, after the exit rules have tidied an
    // empty text; a text that still holds no number is reported and gives
    // nothing.
    std::optional<uint8_t> hexValue(HexEdit* edit);
    std::optional<int> sizeValue();

    ReentryGuard m_guard;
};

} // namespace i2c
