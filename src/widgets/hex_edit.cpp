/*
 * Implements HexEdit. A validator filters and upper-cases every text the line edit takes, and
 * keyPressEvent drops printable non-hex keys before they arrive. Two paths emit the user signals:
 * textEdited (typing, paste, cut) and the exit rule, which runs once exitOnLeave decides the focus
 * really left. Values are parsed by core's hex helpers, limited to maxDigits. setValue writes with
 * setText, which emits no textEdited, so a value filled in from code is never reported as a user
 * change.
 */
#include "widgets/hex_edit.h"

#include "core/hex_text.h"
#include "widgets/field_exit.h"
#include "widgets/services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Accepts hex digits only and turns them upper case on the way in; the
// line edit takes the changed text, so paste is filtered and upper-cased
// just like typing.
class HexValidator : public QValidator {
public:
    HexValidator(int maxDigits, bool hexOnly, QObject* parent)
        : QValidator(parent), m_maxDigits(maxDigits), m_hexOnly(hexOnly)
    {
    }

    State validate(QString& input, int&) const override
    {
        // An over-long text is refused as a whole, before its characters are checked.
        if (input.size() > m_maxDigits)
            return Invalid;
        if (m_hexOnly)
            for (QChar c : std::as_const(input))
                if (!isHexDigit(c))
                    return Invalid;
        input = input.toUpper();
        // Short texts are fine too (the exit rule pads them); Intermediate
        // would silence returnPressed() and editingFinished().
        return Acceptable;
    }

private:
    int m_maxDigits;
    bool m_hexOnly;
};

} // namespace

HexEdit::HexEdit(QWidget* parent, int maxDigits) : QLineEdit(parent)
{
    setMaxDigits(maxDigits);
    connect(this, &QLineEdit::textEdited, this, &HexEdit::onTextEdited);
}

void HexEdit::setMaxDigits(int digits)
{
    // Values are uint32_t, so at most 8 digits fit; 10 becomes 8 and 0 becomes 1. Pad digits and
    // the exit default are reset as well, so setPadDigits or setExitDefault must be called after
    // this.
    m_maxDigits = std::clamp(digits, 1, 8);
    m_padDigits = m_maxDigits;
    m_exitDefault = QString(m_maxDigits, u'0');
    setMaxLength(m_maxDigits);
    // The validator holds the limit and hexOnly from when it was made, so it is replaced whenever
    // either one changes.
    delete validator();
    setValidator(new HexValidator(m_maxDigits, m_hexOnly, this));
}

void HexEdit::setHexOnly(bool on)
{
    m_hexOnly = on;
    delete validator();
    setValidator(new HexValidator(m_maxDigits, m_hexOnly, this));
}

void HexEdit::setPadDigits(int digits)
{
    m_padDigits = std::clamp(digits, 1, 8);
}

std::optional<uint32_t> HexEdit::value() const
{
    return core::parseHex(text().toStdString(), m_maxDigits);
}

std::optional<uint8_t> HexEdit::byteValue() const
{
    const auto v = value();
    // With maxDigits above 2 the text can exceed a byte: "1FF" parses but gives nullopt here.
    if (!v || *v > 0xFF)
        return std::nullopt;
    return uint8_t(*v);
}

std::optional<uint32_t> HexEdit::checkedValue(Services& services) const
{
    const auto v = value();
    if (!v)
        services.message(QString::fromStdString(core::hexErrorText(text().toStdString())));
    return v;
}

std::optional<uint8_t> HexEdit::checkedByte(Services& services) const
{
    const auto v = byteValue();
    if (!v)
        services.message(QString::fromStdString(core::hexErrorText(text().toStdString())));
    return v;
}

bool HexEdit::setValue(uint32_t value)
{
    // Compares against the shown text so that rewriting the same value returns false and the
    // caller skips its change handler.
    const QString now = QString::fromStdString(core::hexText(value, m_maxDigits));
    if (now == text())
        return false;
    setText(now);
    return true;
}

void HexEdit::applyExitRule()
{
    // A read-only edit is never tidied and emits nothing.
    if (isReadOnly())
        return;
    const std::string old = text().toStdString();
    std::string now = old;
    switch (m_exitRule) {
    case ExitRule::Pad:
        now = core::padHexText(old, m_padDigits, m_exitDefault.toStdString());
        break;
    case ExitRule::Reformat:
        // With padDigits 3, "0007" parses to 7 and is written back as "007". A text that does not
        // parse is left as it is and only reported.
        if (const auto v = core::parseHex(old, m_maxDigits)) {
            now = core::hexText(*v, m_padDigits);
        } else {
            Q_EMIT exitRefused(text());
            return;
        }
        break;
    case ExitRule::None:
        break;
    }
    // An already tidy text emits nothing here, so leaving such a field gives only left().
    if (now == old)
        return;
    const QString newText = QString::fromStdString(now);
    setText(newText);
    Q_EMIT userChanged(newText);
    // A commit follows only when the new text parses as a value.
    if (const auto v = value())
        Q_EMIT valueCommitted(*v);
}

void HexEdit::onTextEdited(const QString& text)
{
    Q_EMIT userChanged(text);
    // Commits only a full text: typing "7" emits userChanged alone, then "7F" also commits 0x7F.
    if (text.size() == m_maxDigits)
        if (const auto v = value())
            Q_EMIT valueCommitted(*v);
}

void HexEdit::keyPressEvent(QKeyEvent* event)
{
    // Only keys that type something are filtered: arrows, Delete, Home and
    // shortcuts (Ctrl+C, Ctrl+V, ...) pass untouched. Control characters
    // (Backspace, Tab, Enter, Delete's DEL) pass too.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const QString typed = event->text();
    // Ctrl and Meta combinations skip the filter so that copy, paste and other shortcuts still
    // work.
    if (m_hexOnly && !shortcut && !typed.isEmpty()) {
        for (QChar c : typed) {
            if (c.isPrint() && !isHexDigit(c)) {
                event->accept();   // dropped, as the windows' key filter does
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void HexEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The rule may run now, after a later focus move, or never. The watch that waits for it is a
    // child of this edit, so it goes when the edit does.
    exitOnLeave(*this, *event, [this] {
        applyExitRule();
        Q_EMIT left();
    });
}
