#pragma once
// The adapter's two switchable power outputs as both programs show them:
// an Options item and a status panel each, switched on only after the
// warning dialog (while the user wants it), with the same commands.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class Host;
class QAction;
class QIcon;
class QWidget;
class WarningDialog;

// The item's image: a lit or a dark lamp.
QIcon powerIcon(bool on);

class PowerOutputs {
public:
    struct Output {
        QAction* item = nullptr;
        int panel = 0;
        uint8_t onCode = 0;
        uint8_t offCode = 0;
        QString onText;
        QString offText;
    };
    using WarningFactory = std::function<std::unique_ptr<WarningDialog>(QWidget* parent)>;

    PowerOutputs(Host& host, bool& ShowWarning, WarningFactory makeWarning);

    Output v3V3;
    Output v5V;

    // The item's click: ask first when the output is about to go on, send
    // the on or off command (no reply is read) and show what took effect.
    void click(Output& o);
    // The adapter's own state: green On or red Off, item checked or not.
    void show(Output& o, bool on);
    // Nothing known (no adapter): grey Off, item unchecked.
    void showUnknown(Output& o);

private:
    void set(Output& o, bool on, const QString& colour);

    Host& m_host;
    bool& m_showWarning;
    WarningFactory m_makeWarning;
};
