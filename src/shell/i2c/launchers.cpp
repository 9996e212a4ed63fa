/*
 * Fills one window registry with every window class the I²C program can open. This covers the
 * adapter dialogs, each chip family, the memory windows, the expert windows and the user-device
 * windows. Each group adds its own classes through its own register function, and all of them get
 * the same bus.
 */
#include "shell/i2c/launchers.h"

#include "chips/io/io_windows.h"
#include "chips/io/expander_windows.h"
#include "chips/io/switch_windows.h"
#include "chips/led/frm_pca9685.h"
#include "chips/led/led_windows.h"
#include "chips/led/current_driver_windows.h"
#include "chips/led/pwm_led_window.h"
#include "chips/rtc/rtc_windows.h"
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
    registerSwitchWindows(registry, bus);
    registerExpanderWindows(registry, bus);
    registerLedWindows(registry, bus);
    registerPca9685Window(registry, bus);
    registerSensorWindows(registry, bus);
    registerRtcWindows(registry, bus);
    ::registerMemoryWindows(registry, bus);
    registerExpertWindows(registry, bus);
    registerUserDeviceWindows(registry, bus);
    registerCurrentDriverWindows(registry, bus);
    registerPwmLedWindows(registry, bus);
}

} // namespace i2c
