#pragma once
#include "widgets/about_box.h"

namespace i2c {

// The I²C program's About window, with its product label.
class TAboutBox : public AboutBox {
    Q_OBJECT
public:
    // deviceCount: adapters listed; the firmware is asked only when there is one.
    TAboutBox(Host& host, uint32_t deviceCount, QWidget* parent = nullptr);
};

} // namespace i2c
