#pragma once
// The SPI configuration window: reads the adapter's clock and mode when it
// opens, and sends the chosen ones with OK. Not modal; OK and Cancel end it.

#include "widgets/chip_window.h"

#include <array>
#include <cstdint>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace spi {

class SpiBus;

class TfrmConfig : public ChipWindow {
    Q_OBJECT
public:
    // The clock settings offered, in list order.
    struct ClockEntry {
        const char* listText;
        uint8_t SCR;
        uint8_t CPSDVSR;
        int kHz;
        const char* statusText;
    };
    static const std::array<ClockEntry, 13> kClockEntries;
    static constexpr int kDefaultClockEntry = 8;  // "1 MHz"
    static const std::array<const char*, 4> kModeTexts;

    TfrmConfig(Host& host, SpiBus& bus, QWidget* parent = nullptr);

    QGroupBox* grbSPI_Mode = nullptr;
    std::array<QRadioButton*, 4> rbMode{};
    QComboBox* cmbFrequency = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The chosen mode item (0 to 3).
    int modeIndex() const;
    void setModeIndex(int index);

    void FormShow();
    void btnOKClick();
    void btnCancelClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    SpiBus& m_bus;
    QButtonGroup* m_modes = nullptr;
};

} // namespace spi
