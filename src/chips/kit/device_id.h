#pragma once
// The I²C-bus Device ID: three bytes read from the reserved address 0xF9
// after writing 0xF8 and the target's address. 24 bits: manufacturer in
// bits 23..12, part in bits 11..3, revision in bits 2..0. decodeDeviceId is
// pure; DeviceIdPanel is the "Device ID" group the expander windows show.

#include <QGroupBox>

#include <cstdint>

class QLabel;
class QPushButton;

namespace kit {

// The reserved 8-bit address the Device ID read is written to.
constexpr uint8_t kDeviceIdAddress = 0xF8;
constexpr int kDeviceIdLength = 3;

struct DeviceId {
    uint16_t manufacturer = 0;  // 12 bits
    uint16_t part = 0;          // 9 bits
    uint8_t revision = 0;       // 3 bits

    bool operator==(const DeviceId&) const = default;
};

DeviceId decodeDeviceId(uint8_t b0, uint8_t b1, uint8_t b2);

// "Manufacturer ID : 123", "Part ID : 08A", "Revision : 6".
QString manufacturerText(const DeviceId& id);
QString partText(const DeviceId& id);
QString revisionText(const DeviceId& id);

// Group "Device ID" (grbDeviceID): the raw bytes DeviceID0..2 ("??" at
// start), the decoded labels and the Read button btnReadDeviceID. The
// window connects the button to its own read and calls showId() on success.
class DeviceIdPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit DeviceIdPanel(QWidget* parent = nullptr);

    // The three bytes and their decoding.
    void showId(uint8_t b0, uint8_t b1, uint8_t b2);

    QLabel* DeviceID0 = nullptr;
    QLabel* DeviceID1 = nullptr;
    QLabel* DeviceID2 = nullptr;
    QLabel* lblManufacturer = nullptr;
    QLabel* lblPartID = nullptr;
    QLabel* lblRev = nullptr;
    QPushButton* btnReadDeviceID = nullptr;
};

} // namespace kit
