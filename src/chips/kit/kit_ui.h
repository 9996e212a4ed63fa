#pragma once
// Small pieces every register window builds the same way: its buttons, its
// byte edits, the report of a text the exit rule could not take, and the
// status a sequence of transfers ends with.

#include "widgets/hex_edit.h"

#include <QString>

#include <cstdint>

class AutoWriteBox;
class QGroupBox;
class QPushButton;
class QWidget;
class Services;

namespace kit {

// A push button with its objectName, caption and hint (empty: none).
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint = {});

// A two-digit register edit: objectName, initial text, exit rule, hint.
HexEdit* makeByteEdit(QWidget* parent, const QString& name, const QString& initial, HexEdit::ExitRule rule,
                      const QString& hint = {});

// The group "Device Address" (grbAddress, hint "Device I²C Address")
// holding the window's address control.
QGroupBox* makeAddressGroup(QWidget* parent, QWidget* addressControl);

// The framed panel pnlAuto (hint "Enable/disable Auto Write function")
// with an Auto Write box named `boxName`, checked, "Auto Write On".
struct AutoPanel {
    QWidget* panel = nullptr;
    AutoWriteBox* box = nullptr;
};
AutoPanel makeAutoPanel(QWidget* parent, const QString& boxName);

// Shows the hex error text when the edit's Reformat exit rule refuses the
// text (empty or not hex): the edit keeps it and nothing is written.
void refuseBadExit(HexEdit* edit, Services& services);

// The status a sequence of transfers reports at its end: the first one
// that was not 0, so that a later success never hides an earlier failure.
class FirstFailure {
public:
    void note(uint8_t status)
    {
        if (m_status == 0)
            m_status = status;
    }
    uint8_t status() const { return m_status; }

private:
    uint8_t m_status = 0;
};

} // namespace kit
