#include "i2c/main/launchers.h"

#include "widgets/window_registry.h"

namespace i2c {

void registerAllWindows(WindowRegistry& registry)
{
    (void)registry;
}

} // namespace i2c
