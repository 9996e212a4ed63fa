#include "i2c/userdev/userdev_windows.h"

#include "i2c/userdev/frm_long_i2c.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerUserDeviceWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmLongI2C"), [](ChipHost& host) { return new TfrmLongI2C(host); });
}

} // namespace i2c
