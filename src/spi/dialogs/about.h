#pragma once
#include "widgets/about_box.h"

namespace spi {

// The SPI program's About window: no product label, centred on the main window.
class TfrmAboutPrestan : public AboutBox {
    Q_OBJECT
public:
    TfrmAboutPrestan(Host& host, uint32_t deviceCount, QWidget* parent = nullptr);
};

} // namespace spi
