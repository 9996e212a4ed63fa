#include "widgets/services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include <sys/prctl.h>

namespace {

QString& storedTitle()
{
    static QString title;
    return title;
}

QString boxTitle(const QString& title)
{
    return title.isEmpty() ? applicationTitle() : title;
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

// The extension of one Qt filter entry: "hex" for "Hex files (*.hex)";
// empty when the entry takes any file.
QString entryExtension(const QString& entry)
{
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch m = pattern.match(entry);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The entries of a filter in Qt's form.
QStringList filterEntries(const QString& filter)
{
    const QString qt = qtFilter(filter);
    return qt.isEmpty() ? QStringList() : qt.split(QStringLiteral(";;"));
}

// The extension of a name, lower case; a name ending in a dot has none.
QString nameExtension(const QString& name) { return QFileInfo(name).suffix().toLower(); }

// Which entry of `entries` a dialog shows (1 = first); 0 when none matches.
int shownEntry(const QFileDialog& dialog, const QStringList& entries)
{
    const QString shown = dialog.selectedNameFilter().simplified();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].simplified() == shown)
            return int(i) + 1;
    return 0;
}

// A file dialog whose Save As names the file that saveTarget() writes. Its
// default suffix is that of the filter entry shown, as the dialog opens, as
// the user picks another and at the moment of saving (a filter can change
// without filterSelected). Where the rule still changes the name (a trailing
// dot), the dialog's own overwrite question would be about the name as typed,
// so it asks about the file really written itself.
class SaveRuleDialog : public QFileDialog {
public:
    SaveRuleDialog(QWidget* parent, const FileDialogRequest& request, const QStringList& entries)
        : QFileDialog(parent, request.title), m_request(request), m_entries(entries)
    {
    }
    void followShownFilter()
    {
        if (acceptMode() != AcceptSave || nameFilters().isEmpty())
            return;
        const QString ext = entryExtension(selectedNameFilter());
        setDefaultSuffix(ext.isEmpty() ? m_request.defaultSuffix : ext);
    }
    int shown() const { return shownEntry(*this, m_entries); }
    // The file a Save As writes, as of the user's last accept; empty where
    // the dialog's own answer stands.
    QString target() const { return m_target; }

protected:
    void accept() override
    {
        followShownFilter();
        m_target.clear();
        const QStringList files = selectedFiles();
        // A folder opens, "..", several names: the dialog's own business.
        if (acceptMode() != AcceptSave || files.size() != 1 || QFileInfo(files.first()).isDir()) {
            QFileDialog::accept();
            return;
        }
        const QString typed = files.first();
        const QString target = saveTarget(m_request.filter, shown(), typed, m_request.defaultSuffix).path;
        m_target = target;
        if (target == typed) {
            QFileDialog::accept();
            return;
        }
        if (m_request.confirmOverwrite && QFileInfo::exists(target) && !replaceConfirmed(target))
            return;
        // Asked already: the name as typed may exist too, and is not written.
        const bool ownCheck = testOption(DontConfirmOverwrite);
        setOption(DontConfirmOverwrite, true);
        QFileDialog::accept();
        setOption(DontConfirmOverwrite, ownCheck);
    }

private:
    // The dialog's own question, words, buttons and default: No keeps the
    // dialog open for another name.
    bool replaceConfirmed(const QString& path)
    {
        return QMessageBox::warning(this, windowTitle(),
                                    QFileDialog::tr("%1 already exists.\nDo you want to replace it?")
                                        .arg(QFileInfo(path).fileName()),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    }

    FileDialogRequest m_request;
    QStringList m_entries;
    QString m_target;
};

FileChoice runFileDialog(QWidget* parent, const FileDialogRequest& options, QFileDialog::AcceptMode mode)
{
    const QString filter = qtFilter(options.filter);
    const QStringList entries = filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"));
    SaveRuleDialog dialog(parent, options, entries);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // A platform's own save dialog asks about the name as typed and cannot
    // be kept from closing; the rule above needs this one.
    if (mode == QFileDialog::AcceptSave)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!entries.isEmpty())
        dialog.setNameFilters(entries);
    if (!options.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(options.defaultSuffix);
    dialog.followShownFilter();
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog] { dialog.followShownFilter(); });
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.confirmOverwrite);
    if (!options.directory.isEmpty())
        dialog.setDirectory(options.directory);
    if (!options.initialName.isEmpty())
        dialog.selectFile(options.initialName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    const QString path = !dialog.target().isEmpty() ? dialog.target() : files.isEmpty() ? QString() : files.first();
    if (path.isEmpty())
        return {};
    // The entry shown when the user accepted, whether or not it was changed.
    return {path, dialog.shown()};
}

} // namespace

void setApplicationTitle(const QString& title) { storedTitle() = title; }

QString applicationTitle()
{
    return storedTitle().isEmpty() ? QApplication::applicationName() : storedTitle();
}

QString chosenFormat(const QString& filter, int chosen, const QString& name, const QString& fallbackSuffix)
{
    const QStringList entries = filterEntries(filter);
    const QString ext = nameExtension(name);
    if (!ext.isEmpty())
        for (const QString& e : entries)
            if (entryExtension(e).toLower() == ext)
                return ext;
    const int index = (chosen >= 1 && chosen <= entries.size()) ? chosen : 1;
    const QString entryExt = entries.isEmpty() ? QString() : entryExtension(entries[index - 1]).toLower();
    return entryExt.isEmpty() ? fallbackSuffix.toLower() : entryExt;
}

QString chosenFormat(const FileChoice& choice, const FileDialogRequest& request)
{
    return chosenFormat(request.filter, choice.filterIndex, choice.path, request.defaultSuffix);
}

SaveTarget saveTarget(const QString& filter, int shown, const QString& typed, const QString& fallbackSuffix)
{
    if (typed.isEmpty())
        return {};
    const QString suffix = chosenFormat(filter, shown, typed, fallbackSuffix);
    if (!nameExtension(typed).isEmpty() || suffix.isEmpty())
        return {typed, suffix};
    // A name ending in a dot is bare: "image." becomes "image.bin", not "image..bin".
    QString bare = typed;
    const qsizetype nameStart = bare.lastIndexOf(u'/') + 1;
    while (bare.size() > nameStart + 1 && bare.endsWith(u'.'))
        bare.chop(1);
    return {bare + u'.' + suffix, suffix};
}

SaveTarget saveTarget(const FileChoice& choice, const FileDialogRequest& request)
{
    return saveTarget(request.filter, choice.filterIndex, choice.path, request.defaultSuffix);
}

void QtServices::message(const QString& text, const QString& title)
{
    box(BoxKind::Information, text, title);
}

void QtServices::box(BoxKind kind, const QString& text, const QString& title)
{
    switch (kind) {
    case BoxKind::Information:
        QMessageBox::information(m_parent, boxTitle(title), text);
        break;
    case BoxKind::Warning:
        QMessageBox::warning(m_parent, boxTitle(title), text);
        break;
    case BoxKind::Error:
        QMessageBox::critical(m_parent, boxTitle(title), text);
        break;
    }
}

void QtServices::messageFor(QWidget& owner, const QString& text)
{
    QMessageBox::information(&owner, boxTitle(QString()), text);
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

QString QtServices::openFileName(QWidget* parent, const FileDialogRequest& options)
{
    return openFile(parent, options).path;
}

QString QtServices::saveFileName(QWidget* parent, const FileDialogRequest& options)
{
    return saveFile(parent, options).path;
}

FileChoice QtServices::openFile(QWidget* parent, const FileDialogRequest& options)
{
    return runFileDialog(parent ? parent : m_parent, options, QFileDialog::AcceptOpen);
}

FileChoice QtServices::saveFile(QWidget* parent, const FileDialogRequest& options)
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

void QtServices::wait(int milliseconds, const std::function<void()>& pump) { waitUntil(milliseconds, pump, {}); }

void QtServices::waitUntil(int milliseconds, const std::function<void()>& pump, const std::function<bool()>& stop)
{
    // Sleep in slices up to an absolute deadline, so that painting between
    // the slices never makes the wait longer than asked, nor shorter. After
    // the first, no pump starts when less is left than twice the longest
    // pump of late (from 3 to 50 ms): it could run past the deadline, so the
    // last stretch is one sleep, and what follows the wait (the next message)
    // goes out on time. One freak pump (a box opened in it) must not keep
    // the later waits from painting.
    constexpr qint64 kSliceNs = 10 * 1000000;
    constexpr qint64 kLeastGuardNs = 3 * 1000000;
    constexpr qint64 kMostGuardNs = 50 * 1000000;
    // The kernel may add its default timer slack (50 µs) to every slice; a
    // write cycle of 5 ms would lose 1 % to it alone.
    static thread_local const bool kTightTimers = prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL) == 0;
    (void)kTightTimers;
    // What a pump costs: painting the program's windows. A slow one is
    // remembered for a few waits.
    static thread_local qint64 longestPumpNs = 0;
    longestPumpNs -= longestPumpNs / 4;
    const auto nowNs = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    const qint64 start = nowNs();
    const qint64 deadline = start + qint64(milliseconds > 0 ? milliseconds : 0) * 1000000;
    bool stopped = false;
    bool first = true;
    for (qint64 now = nowNs(); now < deadline; now = nowNs()) {
        if (pump && (first || deadline - now > std::clamp(2 * longestPumpNs, kLeastGuardNs, kMostGuardNs))) {
            const qint64 before = now;
            pump();
            now = nowNs();
            longestPumpNs = std::max(longestPumpNs, now - before);
        }
        first = false;
        if (stop && stop()) {
            stopped = true;
            break;
        }
        if (now >= deadline)
            break;
        const qint64 until = deadline - now < kSliceNs ? deadline : now + kSliceNs;
        const timespec at{time_t(until / 1000000000), long(until % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
    }
    // A wait cut short moves the bench's clock by the time it lasted.
    if (m_sleepHook)
        m_sleepHook(stopped ? int((nowNs() - start) / 1000000) : (milliseconds > 0 ? milliseconds : 0));
}

qint64 QtServices::nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
