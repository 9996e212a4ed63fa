#include "chips/io/switch_windows.h"

#include "chips/io/frm_pca9541.h"
#include "chips/io/frm_pca9543.h"
#include "chips/io/frm_pca954x.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerSwitchWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmPCA9543"), [](ChipHost& h) { return new TfrmPCA9543(h); });
    registry.add(QStringLiteral("TfrmPCA954x"), [](ChipHost& h) { return new TfrmPCA954x(h); });
    registry.add(QStringLiteral("TfrmPCA9541"), [](ChipHost& h) { return new TfrmPCA9541(h); });
}

} // namespace i2c
