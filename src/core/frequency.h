#pragma once
#include <QChar>
#include <QString>
#include <cstdint>

namespace core {

// The status bar's frequency text: Hz below 1 kHz, kHz with one decimal
// below 10 kHz, whole kHz below 1 MHz, MHz with one decimal up to 25 MHz,
// empty above. Halves round away from zero, in integer arithmetic.
QString frequencyText(int64_t hz, QChar decimalPoint);
// Same with the user's locale.
QString frequencyText(int64_t hz);

} // namespace core
