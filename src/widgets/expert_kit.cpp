/*
 * Implements the helpers both Expert Mode windows share: the save-or-drop question, the
 * continuous-sending loop, builders for button rows and text-only tool buttons, key tests for the
 * grid and editors, the input pin label, and the byte-cell delegate. ContinuousSending keeps its
 * state in the toggle's caption: click() starts a loop that holds a LongRun and calls the caller's
 * pass again and again, while nextMessage() and stopAsked() read the caption, a stored close and
 * the program's close request to decide when to end. deferClose() only stores its callback and
 * flips the caption; click() schedules that callback once the loop has let go. ByteDelegate writes
 * each keystroke into the model and applies its confirm rule only when the edit ends.
 */
#include "widgets/expert_kit.h"

#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <optional>
#include <utility>

namespace expertkit {

bool settleChanges(Services& services, bool changed, bool withCancel, const std::function<bool()>& save)
{
    if (!changed)
        return true;
    // Any answer other than Yes or No, Cancel included, falls to default and keeps the work.
    switch (services.question(QStringLiteral("Save changes?"), QStringLiteral("Confirm"), withCancel)) {
    case Services::Answer::Yes:
        // The save decides: a cancelled dialog or a failed write returns false, so the work is
        // kept.
        return save();
    case Services::Answer::No:
        return true;
    default:
        return false;
    }
}

ContinuousSending::ContinuousSending(Host& host, QWidget& window, QToolButton& button)
    : m_host(host), m_window(window), m_button(button)
{
    m_button.setText(kSendContinuously);
}

void ContinuousSending::click(const std::function<Pass()>& pass)
{
    // Any caption other than the idle text means a loop runs, so this click flips it back;
    // stopAsked() then sees the idle caption and the loop ends.
    if (m_button.text() != kSendContinuously) {
        m_button.setText(kSendContinuously);  // the stop request
        return;
    }
    // The caption is already idle while a stopped loop unwinds; a click in that gap must not start
    // a second loop inside the first.
    if (m_running)
        return;
    m_button.setText(kStopSequencing);
    // Goes null if the window is destroyed during a pass or while events are pumped; the loop then
    // returns without touching the window, its button or this object's state again.
    QPointer<QWidget> window(&m_window);
    // Held in an optional so the run can be ended at a chosen point, before the deferred close is
    // scheduled, rather than at scope exit.
    std::optional<LongRun> run(std::in_place, m_host);
    run->letThrough(&m_button);
    run->letClose(&m_window);
    // A wait under way ends as soon as a stop is asked, so a long delay does not hold up the stop.
    run->endWaitsWhen([this] { return stopAsked(); });
    // Published for nextMessage() and run(); cleared again before the run is destroyed, so nothing
    // reaches a LongRun that is gone.
    m_run = &*run;
    m_loopRunsAtMessage = run->loopRuns();
    m_running = true;
    lock(true);
    // Lets the new caption and the locked commands paint before the first pass starts.
    run->pump();
    for (;;) {
        // Sent goes on; Idle and Stopped both end the loop.
        const Pass outcome = pass();
        if (!window)
            return;
        if (outcome != Pass::Sent)
            break;
        // A pass without delays takes the stop click here. One that ended
        // with a delay took it while waiting, and the next message must
        // not wait for it after the deadline.
        if (run->loopRuns() == m_loopRunsAtMessage)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!window)
            return;
        if (stopAsked())
            break;
    }
    // The loop is over: outside it nextMessage() returns true again, and the window's commands and
    // toggle are back to idle.
    m_run = nullptr;
    m_button.setText(kSendContinuously);
    m_running = false;
    lock(false);
    // Input that came during the last pass is dropped as the run ends (the
    // filter is still on), not replayed on the commands now free.
    run.reset();
    if (!window)
        return;
    // std::exchange empties m_closeAfter, so a later loop does not see an old close as a stop
    // request; the single shot is tied to the window and is dropped if it goes first.
    if (m_closeAfter) {
        // Closed from the event loop, once this handler has returned.
        QTimer::singleShot(0, &m_window, std::exchange(m_closeAfter, {}));
    }
}

bool ContinuousSending::nextMessage()
{
    if (!m_run)
        return true;
    m_run->pump();
    // Marks this message, so click() can tell whether any wait of the pass ran the event loop
    // after it.
    m_loopRunsAtMessage = m_run->loopRuns();
    return !stopAsked();
}

bool ContinuousSending::stopAsked() const
{
    // A stop comes from any of three sources: the toggle clicked back to idle, a deferred close,
    // or a close of the program.
    return m_button.text() == kSendContinuously || m_closeAfter || LongRun::closeRequested();
}

bool ContinuousSending::deferClose(const std::function<void()>& close)
{
    // No loop: the caller closes at once.
    if (!m_running)
        return false;
    // Only stored; flipping the caption makes stopAsked() true, so the loop ends before its next
    // message.
    m_closeAfter = close;
    m_button.setText(kSendContinuously);
    return true;
}

void ContinuousSending::lock(bool locked)
{
    // Its menus may stand in the main window's menu bar: lock them there too.
    for (QMenuBar* bar : m_window.findChildren<QMenuBar*>()) {
        bar->setEnabled(!locked);
        for (QAction* menu : bar->actions())
            menu->setEnabled(!locked);
    }
    // Direct children only: grids and edits nested inside other widgets stay as they are.
    for (QAbstractItemView* view : m_window.findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
        view->setEnabled(!locked);
    for (QLineEdit* edit : m_window.findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
        edit->setEnabled(!locked);
    for (QAction* a : m_window.actions())
        a->setEnabled(!locked);
    // Tool buttons at any depth are locked, except the toggle, which must stay clickable to stop
    // the loop.
    for (QToolButton* b : m_window.findChildren<QToolButton*>())
        if (b != &m_button)
            b->setEnabled(!locked);
}

QWidget* buttonRow(QWidget& parent, const QString& name)
{
    auto* row = new QWidget(&parent);
    row->setObjectName(name);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    return row;
}

QToolButton* addButton(QWidget* bar, const QString& name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A QToolBar takes widgets through addWidget; any other bar must already have a layout, as
    // buttonRow gives.
    if (auto* toolBar = qobject_cast<QToolBar*>(bar))
        toolBar->addWidget(b);
    else
        bar->layout()->addWidget(b);
    return b;
}

void addSeparator(QWidget* row)
{
    auto* line = new QFrame(row);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->layout()->addWidget(line);
}

bool opensEditor(const QKeyEvent& key)
{
    const QString text = key.text();
    // Keypad digits are left out, so only the main keyboard's hex digits open the editor; for
    // example "7" opens it, "G" does not.
    const bool plain = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier));
    return plain && text.size() == 1 && QStringLiteral("0123456789ABCDEFabcdef").contains(text[0]);
}

void showInputState(QLabel& label, std::optional<uint8_t> value)
{
    if (!value) {
        label.setStyleSheet(QStringLiteral("QLabel { background-color: yellow; color: black; }"));
        return;
    }
    label.setStyleSheet(QStringLiteral("QLabel { background-color: green; color: white; }"));
    // Other values leave the text as it was.
    if (*value == 0)
        label.setText(QStringLiteral("Input Low"));
    else if (*value == 1)
        label.setText(QStringLiteral("Input High"));
}

ArrowSpinBox::ArrowSpinBox(QWidget* parent) : QSpinBox(parent)
{
    // Typing is off; the arrows still work (setReadOnly would stop them).
    lineEdit()->setReadOnly(true);
}

bool dropKey(QEvent* event, const QString& allowed)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shortcuts with Ctrl or Alt always pass, so a filtered cell does not swallow them.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const QString text = key->text();
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    // With allowed "0123456789ABCDEFabcdef", "g" is dropped and "a" passes.
    return !allowed.contains(text[0]);
}

bool pressDefaultOnEnter(QWidget* window, QKeyEvent* event, QPushButton* button)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    // Taking the focus away ends a cell or field edit, so its text is committed before the
    // button's handler reads it.
    if (QWidget* focus = window->focusWidget())
        focus->clearFocus();
    button->click();
    return true;
}

ByteDelegate::ByteDelegate(QObject* keyFilter, QObject* parent, std::function<QString(const QString&)> confirm)
    : QStyledItemDelegate(parent), m_filter(keyFilter), m_confirm(std::move(confirm))
{
}

QWidget* ByteDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    // Two characters hold one byte in hexadecimal.
    edit->setMaxLength(2);
    edit->installEventFilter(m_filter);
    // Keystrokes go straight into the cell; the confirm rule waits for the
    // edit to end, so it never rewrites a byte while it is being typed.
    const QPersistentModelIndex at(index);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, at](const QString& t) {
        // setText() moves the cursor to the end; restoring it keeps typing in place, e.g. "a"
        // typed before "F" gives "AF" with the cursor still at 1.
        const int pos = edit->cursorPosition();
        edit->setText(t.toUpper());
        edit->setCursorPosition(pos);
        // A persistent index follows the cell if rows move and turns invalid if the cell is
        // removed, so no write goes to a stale position.
        if (at.isValid())
            const_cast<QAbstractItemModel*>(at.model())->setData(at, edit->text(), Qt::EditRole);
    });
    return edit;
}

void ByteDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    // Without a confirm rule the cell keeps the raw text.
    if (!edit || !m_confirm) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    model->setData(index, m_confirm(edit->text()), Qt::EditRole);
}

} // namespace expertkit
