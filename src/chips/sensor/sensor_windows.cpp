/*
 * Registers one factory per sensor window under its class name, so the registry can build a window
 * from that name. Each factory captures the bus by reference, so the bus must outlive the registry
 * and every window it builds.
 */
#include "chips/sensor/sensor_windows.h"

#include "chips/sensor/frm_ne1617.h"
#include "chips/sensor/frm_sa56004.h"
#include "chips/sensor/jc42_window.h"
#include "chips/sensor/lm75_family_window.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerSensorWindows(WindowRegistry& registry, I2cBus& bus)
{
    // The Host comes from the registry at creation time, while the bus is the one passed here.
    registry.add(QStringLiteral("TfrmLM75A"), [&bus](Host& h) { return new TfrmLM75A(h, bus); });
    registry.add(QStringLiteral("TfrmPCT2075"), [&bus](Host& h) { return new TfrmPCT2075(h, bus); });
    registry.add(QStringLiteral("TfrmPCT2022"), [&bus](Host& h) { return new TfrmPCT2022(h, bus); });
    registry.add(QStringLiteral("TfrmNE1617"), [&bus](Host& h) { return new TfrmNE1617(h, bus); });
    registry.add(QStringLiteral("TfrmSA56004"), [&bus](Host& h) { return new TfrmSA56004(h, bus); });
    registry.add(QStringLiteral("TfrmSE98"), [&bus](Host& h) { return new TfrmSE98(h, bus); });
    registry.add(QStringLiteral("TfrmSE97"), [&bus](Host& h) { return new TfrmSE97(h, bus); });
}

} // namespace i2c
