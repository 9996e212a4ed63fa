#pragma once
// Services for tests: records every message and question, answers questions
// from a queue, never opens a window and never really sleeps.

#include "widgets/services.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class WebUpdateFakeServices : public Services {
public:
    QStringList messages;
    QStringList questions;
    QList<Answer> answers;       // taken from the front; No when empty
    int unexpectedQuestions = 0; // asked with no answer queued
    qint64 clockMs = 0;

    void message(const QString& text, const QString& = QString()) override { messages.append(text); }
    Answer question(const QString& text, const QString&, bool) override
    {
        questions.append(text);
        if (answers.isEmpty()) {
            ++unexpectedQuestions;
            return Answer::No;
        }
        return answers.takeFirst();
    }
    QString openFileName(QWidget*, const FileDialogRequest&) override { return QString(); }
    QString saveFileName(QWidget*, const FileDialogRequest&) override { return QString(); }
    int execDialog(QDialog&) override { return QDialog::Rejected; }
    void sleep(int milliseconds) override { clockMs += milliseconds; }
    qint64 nowMs() override { return clockMs; }
};
