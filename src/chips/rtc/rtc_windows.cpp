/*
 * Adds a factory under the name TfrmPCF8563 that builds the PCF8563 window; the factory holds the
 * bus by reference, so the bus must outlive every call of it.
 */
#include "chips/rtc/rtc_windows.h"

#include "chips/rtc/frm_pcf8563.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerRtcWindows(WindowRegistry& registry, I2cBus& bus)
{
    registry.add(QStringLiteral("TfrmPCF8563"), [&bus](Host& h) { return new TfrmPCF8563(h, bus); });
}

} // namespace i2c
