/*
 * Registers a factory for each of the eight LED windows under its class name; each factory builds
 * the window for the given host on the bus passed here, with no parent.
 */
#include "chips/led/led_windows.h"

#include "chips/led/led_blinker_window.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerLedWindows(WindowRegistry& registry, I2cBus& bus)
{
    // The lambdas copy this pointer, so the bus must outlive every later factory call.
    auto* b = &bus;
    registry.add(QStringLiteral("TfrmPCA9530"), [b](Host& h) { return new TfrmPCA9530(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9531"), [b](Host& h) { return new TfrmPCA9531(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9532"), [b](Host& h) { return new TfrmPCA9532(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9533"), [b](Host& h) { return new TfrmPCA9533(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9550"), [b](Host& h) { return new TfrmPCA9550(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9551"), [b](Host& h) { return new TfrmPCA9551(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9552"), [b](Host& h) { return new TfrmPCA9552(h, *b); });
    registry.add(QStringLiteral("TfrmPCA9553"), [b](Host& h) { return new TfrmPCA9553(h, *b); });
}

} // namespace i2c
