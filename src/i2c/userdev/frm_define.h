#pragma once
// The definition dialog of the User Definable Device window: a new device,
// or the current one changed. Not modal; OK applies it to the window.

#include <QDialog>
#include <QPointer>

class HexEdit;
class QLineEdit;
class QValidator;
class QTableWidget;
class QToolButton;

namespace i2c {

class TfrmLongI2C;

class TfrmDefine : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDefine(TfrmLongI2C& device);
    ~TfrmDefine() override;

    QLineEdit* edtName = nullptr;
    HexEdit* edtAddress = nullptr;
    QLineEdit* edtSpin = nullptr;
    QWidget* spnRegisters = nullptr;
    QToolButton* spnRegistersUp = nullptr;
    QToolButton* spnRegistersDown = nullptr;
    HexEdit* edtFill = nullptr;
    QTableWidget* stgDefinition = nullptr;

    // Rows shown (registers defined by the dialog).
    int registerCount() const { return m_rows; }
    QString description(int reg) const;
    QString value(int reg) const;
    void setDescription(int reg, const QString& text);
    void setValue(int reg, const QString& text);

    // Define New Device / Edit Current Device.
    void prepareNewDevice();
    void prepareCurrentDevice();

    void edtSpinChange(const QString& text);
    void spnRegistersUpClick();
    void spnRegistersDownClick();
    void edtFillChange(const QString& text);
    void btnReadCATClick();  // OK
    void btnCancelClick();

private:
    void edtAddressChange(const QString& text);
    void setRows(int rows);
    void fillEmpty(int row);
    // The name field's text set from code, whole even beyond what typing may reach.
    void showName(const QString& name);

    QPointer<TfrmLongI2C> m_device;
    QValidator* m_nameLimit = nullptr;
    int m_rows = 256;
};

} // namespace i2c
