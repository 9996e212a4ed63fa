#pragma once
// The device-address list of a chip window: a drop-down list (the user
// can only pick an item) of "0x" plus two hex digits, whose address is read
// from the item shown. Every index mapping of the windows gives the same
// value as the item's text, so the text is the one source. It selects its
// first item whenever it is filled, so a window never works from "no item".

#include <QComboBox>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

class Services;

namespace kit {

// "0x" plus two upper-case hex digits for every 8-bit address from first
// to last of each span, in steps of 2: {{0x40, 0x44}} -> "0x40" "0x42" "0x44".
QStringList addressList(std::initializer_list<std::pair<int, int>> spans);

class AddressCombo : public QComboBox {
    Q_OBJECT
public:
    explicit AddressCombo(QWidget* parent = nullptr, const QStringList& items = {}, int visibleRows = 10);

    // Replaces the items and selects the first one.
    void setAddresses(const QStringList& items);

    // The 8-bit address of the selected item; std::nullopt when no item
    // is selected or its text is not an address.
    std::optional<uint8_t> address() const;
    // The same, but a missing address is reported through the services'
    // message box first (nothing may be sent then).
    std::optional<uint8_t> checkedAddress(Services& services) const;
};

} // namespace kit
