#pragma once
// A line edit for hex values: only hex digits get in (typed or pasted), they
// are shown upper case, and leaving the edit tidies the text (empty -> the
// default, "7" -> "07"). Filling it from code never emits the user signals,
// so a value shown from the chip is not written back by accident.

#include <QLineEdit>

#include <cstdint>
#include <optional>

class Services;

class HexEdit : public QLineEdit {
    Q_OBJECT
public:
    enum class ExitRule {
        Pad,       // empty -> exitDefault(); fewer digits than padDigits() -> leading "0"s
        Reformat,  // the value written back with at least padDigits() digits ("0007" -> "007"); empty stays
        None,      // the text is left as it is
    };

    // maxDigits: 2 for a byte, more for addresses and counts (at most 8).
    explicit HexEdit(QWidget* parent = nullptr, int maxDigits = 2);

    int maxDigits() const { return m_maxDigits; }
    // Also sets padDigits() and exitDefault() to maxDigits zeros.
    void setMaxDigits(int digits);

    ExitRule exitRule() const { return m_exitRule; }
    void setExitRule(ExitRule rule) { m_exitRule = rule; }
    QString exitDefault() const { return m_exitDefault; }
    void setExitDefault(const QString& text) { m_exitDefault = text; }
    int padDigits() const { return m_padDigits; }
    void setPadDigits(int digits);

    // The text as a number; std::nullopt when empty.
    std::optional<uint32_t> value() const;
    std::optional<uint8_t> byteValue() const;
    // Like value(), but an empty or bad text is reported through the
    // services' message box before std::nullopt is returned.
    std::optional<uint32_t> checkedValue(Services& services) const;
    std::optional<uint8_t> checkedByte(Services& services) const;

    // From code: no user signal. True when the text changed, so that a
    // window whose algorithm runs its change handler on a new text can say
    // so in its own code: `if (edit->setByte(v)) edtChange();`.
    bool setValue(uint32_t value);           // maxDigits digits, "0A"
    bool setByte(uint8_t value) { return setValue(value); }

    // Whether typing and paste are held to hex digits (on by default). Off,
    // the edit takes any characters up to maxDigits, upper-cased, and a bad
    // text is refused when it is parsed.
    bool hexOnly() const { return m_hexOnly; }
    void setHexOnly(bool on);

    // Runs the exit rule now (leaving the edit does it by itself).
    void applyExitRule();

Q_SIGNALS:
    // Every change the user made: typing, paste, cut, and the exit rule.
    void userChanged(const QString& text);
    // A user change that left a complete value: the text holds maxDigits
    // digits, or the exit rule produced it.
    void valueCommitted(uint32_t value);
    // The focus left the edit (after the exit rule); a menu or another
    // program borrowing the focus is not leaving it (widgets/field_exit.h).
    void left();
    // The Reformat exit rule met a text it cannot parse (empty or not hex);
    // the text stays as it is. Windows report it (kit::refuseBadExit).
    void exitRefused(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void onTextEdited(const QString& text);

    int m_maxDigits = 2;
    int m_padDigits = 2;
    ExitRule m_exitRule = ExitRule::Pad;
    bool m_hexOnly = true;
    QString m_exitDefault = QStringLiteral("00");
};
