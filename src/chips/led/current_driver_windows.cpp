#include "chips/led/current_driver_windows.h"

#include "chips/led/frm_saa1064.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerCurrentDriverWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("TfrmSAA1064"), [](ChipHost& h) { return new TfrmSAA1064(h); });
}

} // namespace i2c
