/*
 * Builds the full window registry by passing the registry and the shared bus to each group's
 * register function in turn: adapter dialogs, I/O, sensor, memory, expert and user-device windows.
 */
#include "i2c/main/launchers.h"

#include "chips/io/io_windows.h"
#include "chips/sensor/sensor_windows.h"
#include "i2c/dialogs/adapter_dialogs.h"
#include "i2c/expert/expert_windows.h"
#include "i2c/userdev/userdev_windows.h"
#include "memory/memory_windows.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerAllWindows(WindowRegistry& registry, I2cBus& bus)
{
    registerAdapterDialogs(registry, bus);
    registerIoWindows(registry, bus);
    registerSensorWindows(registry, bus);
    ::registerMemoryWindows(registry, bus);
    registerExpertWindows(registry, bus);
    registerUserDeviceWindows(registry, bus);
}

} // namespace i2c
