#pragma once
// PCA9543A / PCA9545A / PCA9546A / PCA9548A / PCA9549 switches: one window
// with a panel per switch family. A switch's one control register holds a
// channel enable per bit and, on the parts with interrupt logic, the
// interrupt flags in bits 4 and up. Each panel keeps its control value
// for the life of the program (it outlives the window), so a channel click
// after reopening works from the last value read or built.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace kit {
class HexLampDisplay;
}

namespace i2c {

class I2cBus;


class TfrmPCA9543 : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kPanels = 4;   // PCA9543A, PCA9545A, PCA9546A, PCA9548A/PCA9549

    explicit TfrmPCA9543(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // The control value panel k remembers (program-wide).
    static uint8_t controlValue(int k);
    static void resetControlValues();   // for tests: the program's start state

    // ---- handlers ------------------------------------------------------------
    void btnPCA954xReadClick(int Tag);
    void btnPCA9543WriteClick(int Tag);
    void chbChannelClick(int k, QCheckBox* Sender);
    void chbAutoClick(AutoWriteBox* Sender);
    void SetCheckBoxes(int DeviceType, uint8_t Control);
    // The 6-byte write of one control byte; returns the status.
    uint8_t WriteOneByte(uint8_t Address, uint8_t Control);

    // The panel's address: the item its combo box shows.
    uint8_t panelAddress(int k) const;

    struct Panel {
        QGroupBox* group = nullptr;
        QComboBox* address = nullptr;
        kit::HexLampDisplay* control = nullptr;
        std::vector<QCheckBox*> channels;     // by channel number
        std::vector<QCheckBox*> interrupts;   // by interrupt number
        AutoWriteBox* autoWrite = nullptr;
        QPushButton* write = nullptr;
        QPushButton* read = nullptr;
    };
    const Panel& panel(int k) const { return m_panels[size_t(k)]; }

private:
    I2cBus& m_bus;
    void buildPanel(int k);

    std::array<Panel, kPanels> m_panels;
};

} // namespace i2c
