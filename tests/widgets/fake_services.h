#pragma once
// Services for tests: records every message and question, answers from a
// script, never blocks, and keeps a virtual clock that sleeps move along.

#include "widgets/services.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QTest>
#include <QWidget>

#include <functional>

class FakeServices : public Services {
public:
    struct Question {
        QString text;
        QString title;
        bool withCancel;
    };

    // Recorded calls.
    QStringList messages;
    QStringList messageTitles;
    QList<BoxKind> messageKinds;     // one per message, in order
    // The window each box belongs to, one per message: the one the program
    // named, or nullptr for the main window, which owns boxes by default.
    QList<const QWidget*> messageOwners;
    QList<Question> questions;
    QList<FileDialogRequest> openDialogs;
    QList<FileDialogRequest> saveDialogs;
    QList<int> sleeps;
    QStringList dialogs;             // objectName() or class name of each dialog shown

    // Scripts: taken from the front; when empty, the defaults answer.
    QQueue<Answer> answers;
    Answer defaultAnswer = Answer::Yes;
    QQueue<QString> openNames;   // "" = cancelled
    QQueue<QString> saveNames;
    // The filter entry (1-based) shown with each name; 0 when empty: the entry
    // the dialog opens on, which the user left as it was.
    QQueue<int> openFilters;
    QQueue<int> saveFilters;

    // Modal dialogs: the handler may fill in the dialog and returns its
    // result; without one every dialog is rejected (Cancel).
    std::function<int(QDialog&)> dialogHandler;
    // Runs after each recorded sleep (e.g. to move a simulated clock).
    std::function<void(int)> sleepHook;
    // Runs inside message() and question(), standing for what can happen
    // while a real modal box is open (clicks, adapter events).
    std::function<void()> whileModal;
    // While a box is open, the window it belongs to (the one the program
    // named, else `mainWindow`) is the active window, as the window system
    // makes it; ownerWasActive tells whether it became so (until whileModal
    // is set anew).
    void ownerActiveWhileModal(QWidget& mainWindow)
    {
        whileModal = [this, &mainWindow] {
            QWidget* owner = m_owner ? m_owner : &mainWindow;
            owner->raise();
            owner->activateWindow();
            ownerWasActive = QTest::qWaitForWindowActive(owner);
        };
    }
    bool ownerWasActive = false;

    qint64 clockMs = 0;

    void message(const QString& text, const QString& title = QString()) override
    {
        box(BoxKind::Information, text, title);
    }
    void messageFor(QWidget& owner, const QString& text) override
    {
        m_owner = &owner;
        box(BoxKind::Information, text);
        m_owner = nullptr;
    }
    void box(BoxKind kind, const QString& text, const QString& title = QString()) override
    {
        messages << text;
        messageTitles << title;
        messageKinds << kind;
        messageOwners << m_owner;
        if (whileModal)
            whileModal();
    }
    Answer question(const QString& text, const QString& title, bool withCancel) override
    {
        questions.append({text, title, withCancel});
        if (whileModal)
            whileModal();
        return answers.isEmpty() ? defaultAnswer : answers.dequeue();
    }
    QString openFileName(QWidget* parent, const FileDialogRequest& options) override
    {
        return openFile(parent, options).path;
    }
    QString saveFileName(QWidget* parent, const FileDialogRequest& options) override
    {
        return saveFile(parent, options).path;
    }
    FileChoice openFile(QWidget*, const FileDialogRequest& options) override
    {
        openDialogs.append(options);
        FileChoice choice{openNames.isEmpty() ? QString() : openNames.dequeue(), 0};
        choice.filterIndex = openFilters.isEmpty() ? 0 : openFilters.dequeue();
        return choice;
    }
    FileChoice saveFile(QWidget*, const FileDialogRequest& options) override
    {
        saveDialogs.append(options);
        FileChoice choice{saveNames.isEmpty() ? QString() : saveNames.dequeue(), 0};
        choice.filterIndex = saveFilters.isEmpty() ? 0 : saveFilters.dequeue();
        return choice;
    }
    int execDialog(QDialog& dialog) override
    {
        dialogs << (dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                  : dialog.objectName());
        return dialogHandler ? dialogHandler(dialog) : int(QDialog::Rejected);
    }
    void sleep(int milliseconds) override
    {
        sleeps << milliseconds;
        clockMs += milliseconds > 0 ? milliseconds : 0;
        if (sleepHook)
            sleepHook(milliseconds);
    }
    qint64 nowMs() override { return clockMs; }

    int totalSleepMs() const
    {
        int sum = 0;
        for (int s : sleeps)
            sum += s;
        return sum;
    }
    void clear()
    {
        messages.clear();
        messageTitles.clear();
        messageKinds.clear();
        messageOwners.clear();
        questions.clear();
        openDialogs.clear();
        saveDialogs.clear();
        sleeps.clear();
        dialogs.clear();
    }

private:
    QWidget* m_owner = nullptr;  // of the box being shown by messageFor()
};
