#pragma once
// PCA9540B / PCA9542A / PCA9544A / PCA9547 multiplexers: one window with a
// panel per chip. A multiplexer's control register holds an enable bit and
// one channel number; the parts with interrupt logic show their interrupt
// flags in bits 4 and up.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>
#include <vector>

class AutoWriteBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kit {
class HexLampDisplay;
}

namespace i2c {

class I2cBus;


class TfrmPCA954x : public ChipWindow {
    Q_OBJECT
public:
    static constexpr int kPanels = 4;   // PCA9540B, PCA9542A, PCA9544A, PCA9547

    explicit TfrmPCA954x(Host& host, I2cBus& bus, QWidget* parent = nullptr);

    // Control byte of radio item `item` (0 = "No channel") of panel k.
    static uint8_t controlFor(int k, int item);
    // Radio item a control byte read from panel k's chip selects.
    static int itemFor(int k, uint8_t control);

    void btnPCA954xReadClick(int Tag);
    void btnWriteClick(int Tag);
    void rdgChannelSelectClick(int k, int item);
    void chbPCA9544AutoClick(AutoWriteBox* Sender);
    uint8_t WriteByte(uint8_t Address, uint8_t Control);

    uint8_t panelAddress(int k) const;

    struct Panel {
        QGroupBox* group = nullptr;
        QComboBox* address = nullptr;   // nullptr: the fixed address of the PCA9540B
        QLabel* txtAddress = nullptr;
        kit::HexLampDisplay* control = nullptr;
        QGroupBox* radioGroup = nullptr;
        QButtonGroup* radios = nullptr;
        std::vector<QCheckBox*> interrupts;
        AutoWriteBox* autoWrite = nullptr;
        QPushButton* write = nullptr;
        QPushButton* read = nullptr;
    };
    const Panel& panel(int k) const { return m_panels[size_t(k)]; }
    QRadioButton* radio(int k, int item) const;

private:
    I2cBus& m_bus;
    void buildPanel(int k);

    std::array<Panel, kPanels> m_panels;
};

} // namespace i2c
