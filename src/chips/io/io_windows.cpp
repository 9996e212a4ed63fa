#include "chips/io/io_windows.h"

#include "chips/io/frm_pca9536.h"
#include "chips/io/frm_pca9554.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerIoWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmPCA9536"), [](ChipHost& h) { return new TfrmPCA9536(h); });
    registry.add(QStringLiteral("TfrmPCA9554"), [](ChipHost& h) { return new TfrmPCA9554(h); });
}

} // namespace i2c
