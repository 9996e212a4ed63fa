#pragma once
// The I²C Frequency dialog: the SCL frequency as Hz or as the adapter's SCL
// high and low counts, sent to the adapter with OK. A window of its own on
// top of the others; closing it any other way only hides it, and the
// frequency state keeps what was edited.

#include "bus/i2c/i2c_bus.h"
#include "widgets/host.h"

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace i2c {

// The conversions between a frequency and the SCL counts.
namespace bitrate {

// What the count fields and the dialog's spin edits hold.
constexpr int kMinCount = 12;
constexpr int kMaxCount = 65535;

// numerator / denominator to the nearest integer, halves to the even one.
uint64_t divideHalfEven(uint64_t numerator, uint64_t denominator);

// The frequency two counts give: clock / (high + low), halves to even.
int frequencyFromCounts(int clock, int sclHigh, int sclLow);

// The counts for a frequency above 0: the total is clock / frequency
// (halves to even), kept where both counts fit kMinCount..kMaxCount; high
// gets half of it, low the rest; the frequency is what those counts really
// give (integer division).
I2cClockState countsFromFrequency(int clock, int frequency);

} // namespace bitrate

class TfrmBitRate_ARM : public QDialog {
    Q_OBJECT
public:
    TfrmBitRate_ARM(Host& host, I2cBus& bus, QWidget* parent = nullptr);
    ~TfrmBitRate_ARM() override;

    QLineEdit* edtFrequency = nullptr;
    QSpinBox* spnSCLh = nullptr;
    QSpinBox* spnSCLl = nullptr;
    QPushButton* btnOK = nullptr;

    // A spin edit follows its changes only while it has the focus.
    void spnSCLEnter(QSpinBox* spin);
    void spnSCLExit(QSpinBox* spin);
    void spnSCLChange();
    void edtFrequencyExit();
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void showState();

    Host& m_host;
    I2cBus& m_bus;
    QMetaObject::Connection m_changeHigh;
    QMetaObject::Connection m_changeLow;
    bool m_centred = false;
};

} // namespace i2c
