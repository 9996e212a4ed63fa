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
// request's filter list was selected (1 = first, as the classic dialogs
// count; 0 = not known).
struct FileChoice {
    QString path;
    int filterIndex = 0;
    bool isEmpty() const { return path.isEmpty(); }
};

// The extension (without the dot) of the filter entry `index` (1-based) of
// `filter` in either form: "hex" for "Hex files (*.hex)". Empty for "all
// files" entries and for an index outside the list.
QString filterExtension(const QString& filter, int index);

// The path to write: a typed extension wins; a name without one gets the
// extension of the chosen filter entry, when that entry names one.
QString pathForChosenFilter(const FileChoice& choice, const QString& filter);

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
    // Shows a modal dialog and returns its result (QDialog::Accepted...).
    virtual int execDialog(QDialog& dialog) = 0;
    // A wait of the program (write cycles, delays between messages).
    virtual void sleep(int milliseconds) = 0;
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
    Answer question(const QString& text, const QString& title, bool withCancel) override;
    QString openFileName(QWidget* parent, const FileDialogRequest& request) override;
    QString saveFileName(QWidget* parent, const FileDialogRequest& request) override;
    FileChoice openFile(QWidget* parent, const FileDialogRequest& request) override;
    FileChoice saveFile(QWidget* parent, const FileDialogRequest& request) override;
    int execDialog(QDialog& dialog) override;
    void sleep(int milliseconds) override;
    qint64 nowMs() override;

private:
    QWidget* m_parent = nullptr;
    std::function<void(int)> m_sleepHook;
};
