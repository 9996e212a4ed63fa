/*
 * Registers the factories of the four LED driver windows under their class names; each factory
 * captures the bus by reference, so the bus has to outlive every call the registry makes to them.
 */
#include "chips/led/current_driver_windows.h"

#include "chips/led/frm_pca9955.h"
#include "chips/led/frm_pca9955a.h"
#include "chips/led/frm_pca9956a.h"
#include "chips/led/frm_saa1064.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerCurrentDriverWindows(WindowRegistry& registry, I2cBus& bus)
{
    registry.add(QStringLiteral("TfrmPCA9955"), [&bus](Host& h) { return new TfrmPCA9955(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9955A"), [&bus](Host& h) { return new TfrmPCA9955A(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9956A"), [&bus](Host& h) { return new TfrmPCA9956A(h, bus); });
    registry.add(QStringLiteral("TfrmSAA1064"), [&bus](Host& h) { return new TfrmSAA1064(h, bus); });
}

} // namespace i2c
