#pragma once
// A two-digit lamp display of a control byte (green on lime), shown in hex.
// It holds the value it shows, so a Write sends that value and never has to
// parse the display; the user cannot type into it.

#include <QLCDNumber>

#include <cstdint>

namespace kit {

class HexLampDisplay : public QLCDNumber {
    Q_OBJECT
public:
    explicit HexLampDisplay(QWidget* parent = nullptr);

    uint8_t value() const { return m_value; }
    void setValue(uint8_t value);
    // The two digits shown ("0A").
    QString text() const;

private:
    uint8_t m_value = 0;
};

} // namespace kit
