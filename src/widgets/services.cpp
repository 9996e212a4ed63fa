#include "widgets/services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

namespace {

QString boxTitle(const QString& title)
{
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

// Accepts both filter forms: Qt's "Mem files (*.mem);;All files (*)" and the
// classic "Mem files (*.mem)|*.mem|All files (*.*)|*.*" of description and
// pattern pairs. The dialog reads the patterns from the parentheses, so each
// description gets its pattern there; "*.*" means every file, which on Linux
// is "*" (many files have no dot).
QString qtFilter(const QString& filter)
{
    if (!filter.contains(u'|'))
        return filter;
    const QStringList parts = filter.split(u'|');
    static const QRegularExpression trailingGroup(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*")
                p = QStringLiteral("*");
        }
        description.remove(trailingGroup);
        entries << description + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

QString runFileDialog(QWidget* parent, const FileDialogSpec& options, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, options.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    const QString filter = qtFilter(options.filter);
    if (!filter.isEmpty())
        dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    if (!options.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    if (!options.initialName.isEmpty())
        dialog.selectFile(options.initialName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

void QtServices::message(const QString& text, const QString& title)
{
    QMessageBox::information(m_parent, boxTitle(title), text);
}

Services::Answer QtServices::question(const QString& text, const QString& title, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(m_parent, boxTitle(title), text, buttons, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Closing the box counts as the safest answer offered.
        return withCancel ? Answer::Cancel : Answer::No;
    }
}

QString QtServices::openFileName(QWidget* parent, const FileDialogSpec& options)
{
    return runFileDialog(parent ? parent : m_parent, options, QFileDialog::AcceptOpen);
}

QString QtServices::saveFileName(QWidget* parent, const FileDialogSpec& options)
{
    return runFileDialog(parent ? parent : m_parent, options, QFileDialog::AcceptSave);
}

int QtServices::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

void QtServices::sleep(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
    if (m_sleepHook)
        m_sleepHook(milliseconds > 0 ? milliseconds : 0);
}

qint64 QtServices::nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
