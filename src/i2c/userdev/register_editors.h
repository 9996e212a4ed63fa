#pragma once
// The register editors of the User Definable Device window: a slider, a hex
// spin control and a row of bit toggles (live editors: every change goes
// into the register's grid cell and, with Auto Write ticked, to the chip),
// and the register dialog that changes a register's initial value and
// description without sending anything.
//
// A live editor keeps no register state besides its control: the register
// number is its caption ("0x1A") and the value lives in the window's grid.
// Editors are owned by the window and go with it.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class AutoWriteBox;
class HexEdit;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;

namespace i2c {

class TfrmLongI2C;

class TfrmRegisterEditor : public QWidget {
    Q_OBJECT
public:
    TfrmRegisterEditor(TfrmLongI2C& device, int reg, const QString& formName);

    // From the caption, characters 3 and 4.
    int registerNumber() const;
    AutoWriteBox* autoWriteBox() const { return m_auto; }
    QLabel* lblRegName = nullptr;

    // Activation: the grid selection moves to the register and the control
    // shows the cell, without writing it.
    void FormActivate();
    // A change of the control: into the cell, to the chip when Auto Write
    // is ticked, and the device counts as changed.
    void valueChange(uint8_t value);
    // Writes the value to CurrentRegister. A short send unticks Auto Write.
    void I2CWrite(int reg, uint8_t value);

    // The value the control shows.
    virtual uint8_t controlValue() const = 0;

protected:
    // Shows the value without firing the change handler.
    virtual void showValue(uint8_t value) = 0;
    bool event(QEvent* event) override;
    // `first` and `last`: the control's own widgets that take the focus.
    void finishLayout(QWidget* control, QWidget* first, QWidget* last);
    void chbAutoClick(bool on);

    QPointer<TfrmLongI2C> m_device;
    AutoWriteBox* m_auto = nullptr;
};

class TfrmSlider : public TfrmRegisterEditor {
    Q_OBJECT
public:
    TfrmSlider(TfrmLongI2C& device, int reg);
    QSlider* Slider = nullptr;
    uint8_t controlValue() const override;

protected:
    void showValue(uint8_t value) override;
};

class TfrmSpin : public TfrmRegisterEditor {
    Q_OBJECT
public:
    TfrmSpin(TfrmLongI2C& device, int reg);
    QSpinBox* spnRegister = nullptr;
    uint8_t controlValue() const override;

protected:
    void showValue(uint8_t value) override;
};

class TfrmBits : public TfrmRegisterEditor {
    Q_OBJECT
public:
    TfrmBits(TfrmLongI2C& device, int reg);
    // edtDigit[i] is edtDigit<i>: bit i, bit 7 on the left.
    std::array<QLineEdit*, 8> edtDigit{};
    uint8_t controlValue() const override;
    // A click on a digit: "0" becomes "1", anything else "0".
    void edtDigitClick(int bit);

protected:
    void showValue(uint8_t value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "Edit Register": the selected register's initial value and description.
class TfrmEditCell : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditCell(TfrmLongI2C& device);
    ~TfrmEditCell() override;

    QLabel* lblRegister = nullptr;
    HexEdit* edtDefault = nullptr;
    QLineEdit* edtDescription = nullptr;

    void btnOKClick();
    void btnCancelClick();

private:
    QPointer<TfrmLongI2C> m_device;
    int m_register = 0;
};

} // namespace i2c
