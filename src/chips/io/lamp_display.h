#pragma once
// A two-digit lamp display of a control byte (dark green on lime), shown in
// hex. It holds the value it shows, so a Write sends that value without
// parsing the display; the user cannot type into it.

#include <QLCDNumber>

#include <cstdint>

namespace i2c {

class LampDisplay : public QLCDNumber {
    Q_OBJECT
public:
    explicit LampDisplay(QWidget* parent = nullptr);

    uint8_t value() const { return m_value; }
    void setValue(uint8_t value);
    // The two digits shown ("0A").
    QString text() const;

private:
    uint8_t m_value = 0;
};

} // namespace i2c
