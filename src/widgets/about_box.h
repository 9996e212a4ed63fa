#pragma once
// The About window both programs show: the software version, the adapter's
// firmware revision (asked only when an adapter is listed), and the maker's
// links. Each program gives its caption and product label.

#include <QDialog>

#include <cstdint>

class Host;
class QLabel;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString caption;
        QString productName;          // empty: no product label
        QString settingsApplication;  // where the maker's addresses are kept
    };
    // deviceCount: adapters listed; the firmware is asked only when there is one.
    AboutBox(Host& host, uint32_t deviceCount, const Texts& texts, QWidget* parent = nullptr);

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
    QString address(const char* key, const char* fallback) const;

    QString m_settingsApplication;
};
