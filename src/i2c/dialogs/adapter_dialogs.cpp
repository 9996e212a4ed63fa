#include "i2c/dialogs/adapter_dialogs.h"

#include "i2c/dialogs/frm_bit_rate.h"
#include "i2c/dialogs/frm_gpio.h"
#include "i2c/dialogs/frm_slave.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerAdapterDialogs(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmBitRate_ARM"), [](ChipHost& h) { return new TfrmBitRate_ARM(h); });
    registry.add(QStringLiteral("TfrmGPIO"), [](ChipHost& h) { return new TfrmGPIO(h); });
    registry.add(QStringLiteral("TfrmSlave"), [](ChipHost& h) { return new TfrmSlave(h); });
}

} // namespace i2c
