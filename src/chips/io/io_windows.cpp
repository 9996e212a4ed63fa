/*
 * Registers one factory per I/O expander window with the window registry, keyed by the window's
 * class name as a string. Each factory builds its window with `new`, handing it the Host that the
 * registry supplies at creation time and the bus captured here.
 */
#include "chips/io/io_windows.h"

#include "chips/io/frm_pca9536.h"
#include "chips/io/frm_pca9554.h"
#include "chips/io/frm_pca9555.h"
#include "chips/io/frm_pca9574.h"
#include "chips/io/frm_pca9575.h"
#include "chips/io/frm_pca9698.h"
#include "chips/io/frm_pca9670.h"
#include "chips/io/frm_pca9671.h"
#include "chips/io/frm_ptn3500.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerIoWindows(WindowRegistry& registry, I2cBus& bus)
{
    // The lambdas capture `bus` by reference, so every window made later talks to this same bus
    // object, and the bus must outlive any use of these factories.
    registry.add(QStringLiteral("TfrmPCA9536"), [&bus](Host& h) { return new TfrmPCA9536(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9554"), [&bus](Host& h) { return new TfrmPCA9554(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9555"), [&bus](Host& h) { return new TfrmPCA9555(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9574"), [&bus](Host& h) { return new TfrmPCA9574(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9502"), [&bus](Host& h) { return new TfrmPCA9502(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9575"), [&bus](Host& h) { return new TfrmPCA9575(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9698"), [&bus](Host& h) { return new TfrmPCA9698(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9670"), [&bus](Host& h) { return new TfrmPCA9670(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9671"), [&bus](Host& h) { return new TfrmPCA9671(h, bus); });
    registry.add(QStringLiteral("TfrmPTN3500"), [&bus](Host& h) { return new TfrmPTN3500(h, bus); });
}

} // namespace i2c
