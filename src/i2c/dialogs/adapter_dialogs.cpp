/*
 * Registers three dialog factories with the window registry under their class names.
 */
#include "i2c/dialogs/adapter_dialogs.h"

#include "i2c/dialogs/frm_bit_rate.h"
#include "i2c/dialogs/frm_gpio.h"
#include "i2c/dialogs/frm_slave.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerAdapterDialogs(WindowRegistry& registry, I2cBus& bus)
{
    // The bus is captured by reference, so it must outlive the registered factory.
    registry.add(QStringLiteral("TfrmBitRate_ARM"), [&bus](Host& h) { return new TfrmBitRate_ARM(h, bus); });
    registry.add(QStringLiteral("TfrmGPIO"), [](Host& h) { return new TfrmGPIO(h); });
    registry.add(QStringLiteral("TfrmSlave"), [](Host& h) { return new TfrmSlave(h); });
}

} // namespace i2c
