#include "i2c/dialogs/about.h"

namespace i2c {

TAboutBox::TAboutBox(Host& host, uint32_t deviceCount, QWidget* parent)
    : AboutBox(host, deviceCount,
               {QStringLiteral("About Corvexa Prestan"), QStringLiteral("Corvexa Prestan"), QStringLiteral("Corvexa32")},
               parent)
{
}

} // namespace i2c
