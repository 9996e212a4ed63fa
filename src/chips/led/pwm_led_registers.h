#pragma once
// The PWM LED driver family's fixed registers and power-on values, shared by
// the files of PwmLedWindow.

#include <array>
#include <cstdint>

namespace i2c::pwm_led {

inline constexpr uint8_t kMode1 = 0x00;
inline constexpr uint8_t kMode2 = 0x01;
inline constexpr uint8_t kPwm0 = 0x02;
inline constexpr uint8_t kAllRegisters = 0x80;   // control byte: auto-increment over every register
inline constexpr uint8_t kMode1PowerOn = 0x91;
inline constexpr uint8_t kMode2PowerOn = 0x05;
inline constexpr std::array<uint8_t, 4> kSubaddressPowerOn{0xE2, 0xE4, 0xE8, 0xE0};
// The software-reset call every chip of the family answers.
inline constexpr uint8_t kSoftwareResetAddress = 0x06;
inline constexpr uint8_t kSoftwareReset1 = 0xA5;
inline constexpr uint8_t kSoftwareReset2 = 0x5A;

} // namespace i2c::pwm_led
