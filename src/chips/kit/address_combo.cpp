/*
 * Builds the lists of address items and a drop-down that turns its shown item back into an 8-bit
 * address. address() parses the current text. checkedAddress() calls it and, on failure, tells the
 * user why before returning the empty result.
 */
#include "chips/kit/address_combo.h"

#include "core/hex_text.h"
#include "widgets/services.h"

namespace kit {

QStringList addressList(std::initializer_list<std::pair<int, int>> spans)
{
    QStringList list;
    for (const auto& [first, last] : spans)
        for (int a = first; a <= last && a <= 0xFF; a += 2)
            list << QString::fromStdString(core::addressText(uint8_t(a)));
    return list;
}

AddressCombo::AddressCombo(QWidget* parent, const QStringList& items, int visibleRows) : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(visibleRows);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setAddresses(items);
}

void AddressCombo::setAddresses(const QStringList& items)
{
    clear();
    addItems(items);
    // An empty list leaves the index at -1, and address() reports that as no address.
    if (count() > 0)
        setCurrentIndex(0);
}

std::optional<uint8_t> AddressCombo::address() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return core::parseAddressText(currentText().toStdString());
}

std::optional<uint8_t> AddressCombo::checkedAddress(Services& services) const
{
    const auto a = address();
    // Empty text means nothing is selected; any other text that does not parse is quoted back in
    // the message.
    if (!a)
        services.message(currentText().isEmpty()
                             ? QStringLiteral("No device address is selected")
                             : QStringLiteral("'%1' is not a valid device address").arg(currentText()));
    return a;
}

} // namespace kit
