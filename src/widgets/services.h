#pragma once
// Every message box, question, file dialog and sleep of the programs goes
// through one Services object, so that tests run headless, never block on a
// modal and never really sleep.

#include "link/message_sink.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

struct FileDialogRequest {
    QString title;
    QString filter;            // Qt form: "Mem files (*.mem);;All files (*)"
    QString defaultSuffix;     // without the dot
    QString initialName;
    QString directory;         // folder the dialog starts in; empty = its own choice
    bool confirmOverwrite = true;
};

// What the user chose in a file dialog: the path, and which entry of the
// request's filter list the dialog showed when the user accepted (1 =
// first, as the classic dialogs count; 0 = the entry it opened on, the first).
struct FileChoice {
    QString path;
    int filterIndex = 0;
    bool isEmpty() const { return path.isEmpty(); }
};

// The format (an extension, lower case, without the dot) that a file
// dialog's answer means, for every Open and Save As of both programs alike:
// - an extension of the name that the filter offers decides;
// - else the entry chosen (1-based; 0 or an index past the list: the first,
//   which the dialog opens on) decides, whatever extension the name has;
// - an entry that takes any file ("All files") stands for `fallbackSuffix`.
// A name ending in a dot has no extension.
QString chosenFormat(const QString& filter, int chosen, const QString& name, const QString& fallbackSuffix);
// The same for a dialog's answer to a request (its default suffix is the fallback).
QString chosenFormat(const FileChoice& choice, const FileDialogRequest& request);

// What a Save As writes: the path, and the extension (lower case, without
// the dot) that decides the file's format.
struct SaveTarget {
    QString path;
    QString suffix;
};

// The Save As rule over the filter entry shown when the user accepted and
// the name typed, for every Save As of both programs: the format is
// chosenFormat(); a typed extension stays, and a bare name (also one ending
// in a dot, which is dropped) gets the format's extension.
SaveTarget saveTarget(const QString& filter, int shown, const QString& typed, const QString& fallbackSuffix);
// The same for a dialog's answer to a request (its default suffix is the fallback).
SaveTarget saveTarget(const FileChoice& choice, const FileDialogRequest& request);
// The program's title, as its message boxes show it. Kept apart from Qt's
// application display name, which the platform would append to every
// window caption ("... — Corvexa Prestan"): captions show as they are set.
void setApplicationTitle(const QString& title);
QString applicationTitle();

class Services : public usblink::MessageSink {
public:
    enum class Answer { Yes, No, Cancel, Ok };
    enum class BoxKind { Information, Warning, Error };

    virtual ~Services() = default;

    // An information box with an OK button.
    void showMessage(const QString& text) override { message(text); }
    virtual void message(const QString& text, const QString& title = QString()) = 0;
    // A box of the given kind with an OK button (warning and error icons).
    virtual void box(BoxKind kind, const QString& text, const QString& title = QString())
    {
        (void)kind;
        message(text, title);
    }
    // An information box that belongs to `owner`, a window of its own beside
    // the main window. Modal as every box, but the window system keeps it
    // over `owner` and brings that window forward with it, not the main
    // window, which would cover the program's other free-standing windows.
    virtual void messageFor(QWidget& owner, const QString& text)
    {
        (void)owner;
        message(text);
    }
    void warning(const QString& text, const QString& title = QString()) { box(BoxKind::Warning, text, title); }
    void error(const QString& text, const QString& title = QString()) { box(BoxKind::Error, text, title); }
    // Yes / No (/ Cancel when withCancel).
    virtual Answer question(const QString& text, const QString& title, bool withCancel) = 0;
    // Empty result = cancelled.
    virtual QString openFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    virtual QString saveFileName(QWidget* parent, const FileDialogRequest& request) = 0;
    // The same, telling also which filter entry was chosen.
    virtual FileChoice openFile(QWidget* parent, const FileDialogRequest& request)
    {
        return {openFileName(parent, request), 0};
    }
    virtual FileChoice saveFile(QWidget* parent, const FileDialogRequest& request)
    {
        return {saveFileName(parent, request), 0};
    }
    // A Save As of a window that writes one format: the path by the rule above.
    QString savePath(QWidget* parent, const FileDialogRequest& request)
    {
        return saveTarget(saveFile(parent, request), request).path;
    }
    // Shows a modal dialog and returns its result (QDialog::Accepted...).
    virtual int execDialog(QDialog& dialog) = 0;
    // A wait of the program (write cycles, delays between messages).
    virtual void sleep(int milliseconds) = 0;
    // A wait during which `pump` runs now and then, so the window keeps
    // painting; it ends at its deadline, measured from when it began. By
    // default one sleep() of the whole time, which is what tests record.
    virtual void wait(int milliseconds, const std::function<void()>& pump)
    {
        (void)pump;
        sleep(milliseconds);
    }
    // The same, ending early once `stop` (when given) is true; it is asked
    // after every pump. By default the whole wait().
    virtual void waitUntil(int milliseconds, const std::function<void()>& pump, const std::function<bool()>& stop)
    {
        (void)stop;
        wait(milliseconds, pump);
    }
    // Milliseconds since an arbitrary start; moves with sleep().
    virtual qint64 nowMs() = 0;
};

// The real thing: Qt dialogs and real sleeps. An optional hook runs after
// every sleep (the simulated bench uses it to move its clock along).
class QtServices : public Services {
public:
    explicit QtServices(QWidget* dialogParent = nullptr) : m_parent(dialogParent) {}
    void setDialogParent(QWidget* parent) { m_parent = parent; }
    void setSleepHook(std::function<void(int)> hook) { m_sleepHook = std::move(hook); }

    void message(const QString& text, const QString& title = QString()) override;
    void box(BoxKind kind, const QString& text, const QString& title = QString()) override;
    void messageFor(QWidget& owner, const QString& text) override;
    Answer question(const QString& text, const QString& title, bool withCancel) override;
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    FileChoice openFile(QWidget* parent, const FileDialogRequest& request) override;
    FileChoice saveFile(QWidget* parent, const FileDialogRequest& request) override;
    int execDialog(QDialog& dialog) override;
    void sleep(int milliseconds) override;
    void wait(int milliseconds, const std::function<void()>& pump) override;
    void waitUntil(int milliseconds, const std::function<void()>& pump, const std::function<bool()>& stop) override;
    qint64 nowMs() override;

private:
    QWidget* m_parent = nullptr;
    std::function<void(int)> m_sleepHook;
};
