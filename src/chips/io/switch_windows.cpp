/*
 * Adds three window factories to the registry, under the names TfrmPCA9543, TfrmPCA954x and
 * TfrmPCA9541. Each lambda captures the bus by reference, so the bus must outlive every window the
 * registry creates.
 */
#include "chips/io/switch_windows.h"

#include "chips/io/frm_pca9541.h"
#include "chips/io/frm_pca9543.h"
#include "chips/io/frm_pca954x.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerSwitchWindows(WindowRegistry& registry, I2cBus& bus)
{
    registry.add(QStringLiteral("TfrmPCA9543"), [&bus](Host& h) { return new TfrmPCA9543(h, bus); });
    registry.add(QStringLiteral("TfrmPCA954x"), [&bus](Host& h) { return new TfrmPCA954x(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9541"), [&bus](Host& h) { return new TfrmPCA9541(h, bus); });
}

} // namespace i2c
