#pragma once
// A window that sees every key before its controls do and lets only hex
// digits, Backspace, Tab and Enter through; other characters are dropped.
// Keys that type no character (arrows, Delete, function keys) and
// shortcuts with Ctrl or Alt pass untouched. Controls created later (a
// grid's cell editor) are watched as well; the window's menus are not.

#include <QObject>

#include <functional>

class QWidget;

namespace kit {

class HexKeyFilter : public QObject {
    Q_OBJECT
public:
    // onPassed runs for every character key let through.
    explicit HexKeyFilter(QWidget* window, std::function<void()> onPassed = {});

    // Whether a typed character gets through.
    static bool passes(QChar c);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);

    std::function<void()> m_onPassed;
};

} // namespace kit
