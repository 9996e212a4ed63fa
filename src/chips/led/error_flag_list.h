#pragma once
// The key/value list of the constant-current drivers' error flags: one row
// per LED ("LED0" ...), the error text beside it ("-" until read).

#include <QTableWidget>

namespace i2c {

class ErrorFlagList : public QTableWidget {
    Q_OBJECT
public:
    ErrorFlagList(int firstLed, int leds, QWidget* parent = nullptr);

    QString value(int led) const;
    void setValue(int led, const QString& text);
    int firstLed() const { return m_first; }

private:
    int m_first;
};

} // namespace i2c
