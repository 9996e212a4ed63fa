#pragma once
// Expert Mode as both programs have it: a grid of numbered messages under a
// File and an Edit menu, the send commands (one message, all of them, a
// numbered sequence, the sequence over and over until stopped), the row
// tools, the two editors, the data file and the rules for closing and
// saving. A program completes it with what its bus makes different: the
// message form and its columns, how a message goes out and its reply is
// shown, the file's grammar, and its texts.

#include "widgets/chip_window.h"
#include "widgets/expert_kit.h"
#include "widgets/reentry_guard.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ExpertMessageEditor;
class ExpertSequenceEditor;
class LongRun;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;

class ExpertWindow : public ChipWindow {
    Q_OBJECT
public:
    // The texts in which the two programs' windows differ.
    struct Texts {
        QString caption;
        QStringList columns;
        bool fileShortcuts = false;  // Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+X
        QString saveItem;            // the File menu's save item
        QString clearItemName;       // object name of "Clear current message"
        QString copyHint;
        QString pasteHint;
        QString sendOneHint;
        QString sendAllHint;
        QString sequenceHint;
        QString continuousHint;
        QString triggerHighHint;
        QString triggerLowHint;
        QString triggerOut;          // the trigger output's label at first
        QString activeMessage;       // edtRow at first
        QString sequence;            // edtSequence at first
    };

    ~ExpertWindow() override;

    bool messagesChanged() const { return MessagesChanged; }
    void setMessagesChanged(bool changed) { MessagesChanged = changed; }
    bool sending() const { return m_continuous->running(); }
    QString sequence() const;
    // The message of the grid's current row, from 1.
    virtual int currentMessage() const = 0;

    // ---- handlers --------------------------------------------------------
    void btnSendOneClick();
    void btnSendAllClick();
    void btnSequenceClick();
    void btnSendContinuousClick();
    void mnuNewClick();
    void mnuOpenClick();
    // True when a file was written.
    bool mnuSaveClick();
    void mnuCloseClick();
    virtual void mnuCloseAllClick();
    void mnuExitClick();
    virtual void btnAddRowClick() = 0;
    virtual void btnDeleteRowClick() = 0;
    virtual void btnClearRowClick() = 0;
    virtual void btnCopyClick() = 0;
    virtual void btnPasteClick() = 0;
    virtual void btnCompressClick() = 0;
    virtual void btnReadClick() = 0;
    void grdDataDblClick();
    void edtSequenceDblClick();

    // ---- controls --------------------------------------------------------
    QTableWidget* grdData = nullptr;
    QLineEdit* edtSequence = nullptr;
    QLabel* edtRow = nullptr;
    QLabel* lblSending = nullptr;
    QMenuBar* mnuMain = nullptr;
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QWidget* tlbMain = nullptr;  // file and row commands
    QWidget* tlbSend = nullptr;  // send commands
    QToolBar* tlbTriggerOut = nullptr;
    QToolBar* tlbTriggerIn = nullptr;
    QToolButton* btnSendOne = nullptr;
    QToolButton* btnSendAll = nullptr;
    QToolButton* btnSequence = nullptr;
    QToolButton* btnSendContinuous = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnOpen = nullptr;
    QToolButton* btnSave = nullptr;
    QToolButton* btnClose = nullptr;
    QToolButton* btnAddRow = nullptr;
    QToolButton* btnDeleteRow = nullptr;
    QToolButton* btnClearRow = nullptr;
    QToolButton* btnCopy = nullptr;
    QToolButton* btnPaste = nullptr;
    QToolButton* btnCompress = nullptr;
    QToolButton* btnTriggerHigh = nullptr;
    QToolButton* btnTriggerLow = nullptr;
    QToolButton* btnRead = nullptr;
    QLabel* lblTriggerOut = nullptr;
    QLabel* lblTrigger = nullptr;
    QAction* mnuNew = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuSave = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuInsertRow = nullptr;
    QAction* mnuDeleteRow = nullptr;
    QAction* mnuClearRow = nullptr;
    QAction* mnuCopyRow = nullptr;
    QAction* mnuPasteRow = nullptr;
    QAction* mnuCompactRows = nullptr;

protected:
    ExpertWindow(Host& host, const Texts& texts, QWidget* parent);

    // ---- what the program's window gives ---------------------------------
    // Send Message, Send All and one pass of the sequence, with the Part's
    // statuses, stop rules and what each shows.
    virtual void sendOne() = 0;
    virtual void sendAll() = 0;
    virtual void sendSequence() = 0;
    virtual expertkit::ContinuousSending::Pass continuousPass() = 0;
    // The list of a new window.
    virtual void newList() = 0;
    // The data file: its bytes for a save; a file read into the window,
    // false when it is refused (the window then stays as it was).
    virtual QByteArray fileBytes() const = 0;
    virtual bool loadFile(const QByteArray& bytes) = 0;
    // A file that cannot be written or read, in the program's own box.
    virtual void fileError(const QString& text) = 0;
    // The grid's cursor moved: which message is active.
    virtual void grdDataSelectCell() = 0;
    // The program's editors, made on first use.
    virtual ExpertMessageEditor* createMessageEditor() = 0;
    virtual ExpertSequenceEditor* createSequenceEditor() = 0;

    // ---- for the program's window ----------------------------------------
    // Runs `body` as a long run: the window shows disabled, input that comes
    // meanwhile is dropped, and wait() keeps painting.
    void asLongRun(const std::function<void()>& body);
    // The delay after a message: a wait of the long run going on (Send All,
    // Send Sequence, Send Continuously), which Stop ends early.
    void wait(int ms);
    // Before each message of a pass: false once Send Continuously is to
    // stop (it also lets the window paint and take the stop click).
    bool nextMessage() { return m_continuous->nextMessage(); }
    // lblSending's text, shown at once: by the run's next pump when it keeps
    // pumping (a paint now would hold up the next message), else painted.
    void showSending(const QString& text);
    // Puts `widget` into the button row of `anchor`, right after it.
    static void insertAfter(QWidget* anchor, QWidget* widget);
    QVBoxLayout* windowLayout() const;
    // Asks "Save changes?"; false when the work must stay (Cancel, or a
    // save that did not happen).
    bool settleChanges(bool withCancel);

    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    ExpertMessageEditor* messageEditor() const { return m_editor; }
    ExpertSequenceEditor* sequenceEditor() const { return m_sequenceEditor; }

    bool MessagesChanged = false;
    ReentryGuard m_sendGuard;

private:
    void buildControls(const Texts& texts);
    void openMessageEditor();

    QString m_caption;
    LongRun* m_run = nullptr;
    std::unique_ptr<expertkit::ContinuousSending> m_continuous;
    QPointer<ExpertMessageEditor> m_editor;
    QPointer<ExpertSequenceEditor> m_sequenceEditor;
};
