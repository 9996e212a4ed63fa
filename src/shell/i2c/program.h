#pragma once
// Who the I²C program is to the desktop and to its settings: the settings
// names of the classic registry key, the title shown on its boxes and its
// icon. Called first thing by every main() of the program.

namespace i2c {

void setUpApplication();

}  // namespace i2c
