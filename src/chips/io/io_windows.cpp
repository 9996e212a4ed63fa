#include "chips/io/io_windows.h"

#include "chips/io/frm_pca9536.h"
#include "chips/io/frm_pca9554.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerIoWindows(WindowRegistry& registry, I2cBus&)
{
    registry.add(QStringLiteral("TfrmPCA9536"), [](Host& h) { return new TfrmPCA9536(h); });
    registry.add(QStringLiteral("TfrmPCA9554"), [](Host& h) { return new TfrmPCA9554(h); });
}

} // namespace i2c
