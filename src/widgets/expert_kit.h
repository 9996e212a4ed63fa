#pragma once
// What both Expert Mode windows do alike: the "Save changes?" question
// before work is dropped, and sending the sequence over and over until the
// user stops it. Each window keeps its own grid, records, sends and file.

#include <QPointer>
#include <QSpinBox>
#include <QString>
#include <QStyledItemDelegate>

#include <cstdint>
#include <functional>
#include <optional>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class Host;
class LongRun;
class Services;

namespace expertkit {

inline const QString kSendContinuously = QStringLiteral("Send Continuously");
inline const QString kStopSequencing = QStringLiteral("Stop Sequencing");

// Asks "Save changes?" when `changed` (Yes, No and, withCancel, Cancel).
// True when the caller may drop the work: nothing changed, No, or Yes and
// `save` wrote the file. Cancel, or a save that was cancelled or failed,
// keeps it.
bool settleChanges(Services& services, bool changed, bool withCancel, const std::function<bool()>& save);

// The Send Continuously toggle and its loop. The button's caption is the
// state: "Send Continuously" idle, "Stop Sequencing" running; clicking it
// while running is the stop request. The loop is a long run without a
// disabled window: it keeps painting, its waits end at their deadline, and
// the user's input is dropped except clicks and keys for the toggle and the
// window's own close (its close box or mark, Ctrl+F4). The window's other
// commands are locked meanwhile. Stop, a close of the window or of the
// program ends the loop before the next message; a delay under way ends at
// once.
class ContinuousSending {
public:
    enum class Pass {
        Sent,     // sent something, go on
        Idle,     // nothing to send: going on would only spin
        Stopped,  // a send failed: the loop ends at once
    };

    // `window` holds the commands to lock; `button` is the toggle.
    ContinuousSending(Host& host, QWidget& window, QToolButton& button);

    bool running() const { return m_running; }
    // The loop's long run while it goes on, for the waits of its passes.
    LongRun* run() const { return m_run; }

    // The toggle's click: starts the loop, running `pass` until stopped, or
    // asks a running loop to stop.
    void click(const std::function<Pass()>& pass);

    // Between two messages of a pass: lets the window paint and take the
    // stop click; false once the loop is to end. True outside the loop.
    bool nextMessage();

    // For the window's close event: true when the loop runs. The close is
    // then turned into a stop request and `close` runs once the loop has let
    // go of the window.
    bool deferClose(const std::function<void()>& close);

private:
    bool stopAsked() const;
    void lock(bool locked);

    Host& m_host;
    QWidget& m_window;
    QToolButton& m_button;
    bool m_running = false;
    LongRun* m_run = nullptr;
    // The event loop's runs when the last message went out.
    int m_loopRunsAtMessage = 0;
    std::function<void()> m_closeAfter;
};

// ---- the window ------------------------------------------------------------

// A row of command buttons in a plain layout, which asks for the room of all
// its buttons, so none can drop off the window's edge (a tool bar would hide
// them behind its extension arrow).
QWidget* buttonRow(QWidget& parent, const QString& name);
// A text-only tool button added to `bar` (a QToolBar or a button row).
QToolButton* addButton(QWidget* bar, const QString& name, const QString& text, const QString& hint);
void addSeparator(QWidget* row);

// A key typed on the message grid that opens the message editor: a hex
// digit of the main keyboard.
bool opensEditor(const QKeyEvent& key);

// The input pin's label after a read: green with "Input Low" (0) or "Input
// High" (1), yellow when the read failed (none).
void showInputState(QLabel& label, std::optional<uint8_t> value);

// ---- the editors ----------------------------------------------------------

// The number-of-bytes box: changed by its arrows only.
class ArrowSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ArrowSpinBox(QWidget* parent = nullptr);
};

// True for a key press of printable text outside `allowed`, which a key
// filter drops; navigation and editing keys carry no text and pass.
bool dropKey(QEvent* event, const QString& allowed);

// Enter in an editor presses its default button, as in a dialog. The
// control being edited gives up the focus first, so its text is taken.
bool pressDefaultOnEnter(QWidget* window, QKeyEvent* event, QPushButton* button);

// The byte cells' editor: two characters, upper case, keys through
// `keyFilter`. Every keystroke reaches the cell, so closing the editor while
// a cell is being typed in still takes what was typed; `confirm`, when
// given, turns the text into what the cell keeps once the edit ends.
class ByteDelegate : public QStyledItemDelegate {
public:
    ByteDelegate(QObject* keyFilter, QObject* parent, std::function<QString(const QString&)> confirm = {});
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QObject* m_filter;
    std::function<QString(const QString&)> m_confirm;
};

} // namespace expertkit
