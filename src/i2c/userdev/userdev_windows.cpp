/*
 * Registers a "TfrmLongI2C" factory that builds the window for a host; the bus is held by
 * reference.
 */
#include "i2c/userdev/userdev_windows.h"

#include "i2c/userdev/frm_long_i2c.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerUserDeviceWindows(WindowRegistry& registry, I2cBus& bus)
{
    registry.add(QStringLiteral("TfrmLongI2C"), [&bus](Host& host) { return new TfrmLongI2C(host, bus); });
}

} // namespace i2c
