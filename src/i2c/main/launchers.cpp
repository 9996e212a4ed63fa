#include "i2c/main/launchers.h"

#include "i2c/dialogs/adapter_dialogs.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerAllWindows(WindowRegistry& registry)
{
    registerAdapterDialogs(registry);
}

} // namespace i2c
