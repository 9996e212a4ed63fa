#pragma once
#include <QDialog>

class Host;
class QLabel;

namespace i2c {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // deviceCount: adapters listed; the firmware is asked only when there is one.
    TAboutBox(Host& host, uint32_t deviceCount, QWidget* parent = nullptr);

    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* lblFirmware = nullptr;
    QLabel* lblOrder = nullptr;
    QLabel* lblSales = nullptr;
    QLabel* lblSupport = nullptr;
    QLabel* lblUpdates = nullptr;

    static QString softwareVersionText(const QString& version);
    // "Firmware Revision: 2.3" for 0x23.
    static QString firmwareText(uint8_t revision);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow(Host& host, uint32_t deviceCount);
};

} // namespace i2c
