// Which extension a chosen file-dialog filter adds to a bare name, and the
// Save As rule: name and format follow the filter the dialog shows.

#include "widgets/services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

static QFileDialog* shownFileDialog(int timeoutMs)
{
    QFileDialog* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&found] {
            found = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return found && found->windowHandle() && found->windowHandle()->isExposed();
        },
        timeoutMs);
    return shown ? found : nullptr;
}

// Answers the next real file dialog as a user does: picks the filter entry
// `choose` (when given), types `name` into the name field (where the focus
// is) and accepts, as the dialog's button does. A dialog that does not come, a question it asks or a refusal to close ends
// it by force, so that the test fails on its result instead of blocking.
static void answerFileDialog(const QString& choose, const QString& name, bool& answered)
{
    QTimer::singleShot(0, [choose, name, &answered] {
        QPointer<QFileDialog> dialog = shownFileDialog(5000);
        if (!dialog) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        if (!choose.isEmpty())
            dialog->selectNameFilter(choose);
        for (QChar c : name)
            QTest::keyClick(dialog->windowHandle(), c.toLatin1());
        answered = true;
        QTimer::singleShot(0, dialog, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->reject();
        });
        static_cast<QDialog*>(dialog)->accept();
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
}

// A user at a real Save As dialog: with the filter entry `choose` shown
// (when given), types `typed` into the name field and presses Enter, both to
// the dialog's window; a question that comes is answered with a click on
// `reply`. A dialog still open after that is left with Escape. Every wait is
// bounded, and a dialog or box the input does not close is closed by force,
// so that a fault fails the test instead of blocking it.
struct SaveAsUser {
    QObject timers;  // what is scheduled goes with the user
    QString choose;
    QString typed;
    // The button clicked; NoButton: Return pressed, as a hurried user does.
    QMessageBox::StandardButton reply = QMessageBox::No;
    // What the user met.
    QString nameField;       // the focused field's text after typing
    QStringList questions;
    bool stayedOpen = false;  // the dialog still open after Enter (and the answer)
    bool done = false;
};

static void answerQuestion(SaveAsUser& user, const QPointer<QFileDialog>& dialog)
{
    QPointer<QMessageBox> box;
    const bool asked = QTest::qWaitFor(
        [&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (user.done || !dialog || !dialog->isVisible())
                return true;  // the dialog took the name without asking
            return box && box->windowHandle() && box->windowHandle()->isExposed();
        },
        3000);
    if (!asked || !box)
        return;
    user.questions << box->text();
    QAbstractButton* button = box->button(user.reply);
    if (user.reply == QMessageBox::NoButton)
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    else if (button)
        QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, button->mapTo(box, button->rect().center()));
    if (!QTest::qWaitFor([&box] { return !box || !box->isVisible(); }, 1000) && box)
        box->reject();
}

static void useSaveDialog(SaveAsUser& user)
{
    QTimer::singleShot(0, &user.timers, [&user] {
        QPointer<QFileDialog> dialog = shownFileDialog(5000);
        if (!dialog) {
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        if (!user.choose.isEmpty())
            dialog->selectNameFilter(user.choose);
        QWindow* window = dialog->windowHandle();
        for (QChar c : std::as_const(user.typed))
            QTest::keyClick(window, c.toLatin1());
        if (auto* field = qobject_cast<QLineEdit*>(dialog->focusWidget()))
            user.nameField = field->text();
        // Answered from inside the question's own event loop.
        QTimer::singleShot(0, &user.timers, [&user, dialog] { answerQuestion(user, dialog); });
        QTest::keyClick(window, Qt::Key_Return);
        user.done = true;
        if (!dialog)
            return;
        user.stayedOpen = !QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }, 300);
        if (dialog && dialog->isVisible())
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        if (!QTest::qWaitFor([&dialog] { return !dialog || !dialog->isVisible(); }, 1000) && dialog)
            dialog->reject();
    });
}

// The files of a folder with their contents: "name=content|...".
static QString folderState(const QString& path)
{
    QStringList out;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        QFile file(QDir(path).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        out << name + u'=' + QString::fromLatin1(file.readAll());
    }
    return out.join(u'|');
}

class TestServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Save As: (filter shown, name typed) -> the file written and the
    // extension that decides its format. 0 is the entry the dialog opens on.
    void saveRule_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("suffix");
        const QString memory = QStringLiteral(
            "bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|mem files (*.mem)|*.mem|csv files (*.csv)|*.csv");
        const QString text = QStringLiteral("Text files (*.txt);;All files (*.*)");
        QTest::newRow("opened on bin, bare name") << memory << 0 << "/d/image" << "hex" << "/d/image.bin" << "bin";
        QTest::newRow("bin shown, bare name") << memory << 1 << "/d/image" << "hex" << "/d/image.bin" << "bin";
        QTest::newRow("csv chosen, bare name") << memory << 4 << "/d/image" << "hex" << "/d/image.csv" << "csv";
        QTest::newRow("typed hex under bin") << memory << 1 << "/d/image.hex" << "hex" << "/d/image.hex" << "hex";
        QTest::newRow("typed upper case") << memory << 1 << "/d/IMAGE.MEM" << "hex" << "/d/IMAGE.MEM" << "mem";
        QTest::newRow("foreign extension kept, format shown") << memory << 3 << "/d/image.old" << "hex"
                                                               << "/d/image.old" << "mem";
        QTest::newRow("dot in the folder only") << memory << 2 << "/d.x/image" << "bin" << "/d.x/image.hex" << "hex";
        QTest::newRow("past the list: the first") << memory << 9 << "/d/image" << "hex" << "/d/image.bin" << "bin";
        QTest::newRow("text, bare name") << text << 0 << "/d/regs" << "txt" << "/d/regs.txt" << "txt";
        QTest::newRow("all files, bare name") << text << 2 << "/d/regs" << "txt" << "/d/regs.txt" << "txt";
        QTest::newRow("all files, own extension") << text << 2 << "/d/regs.log" << "txt" << "/d/regs.log" << "txt";
        // A name ending in a dot has an empty extension: it is bare.
        QTest::newRow("trailing dot, bin shown") << memory << 1 << "/d/image." << "hex" << "/d/image.bin" << "bin";
        QTest::newRow("trailing dot, hex chosen") << memory << 2 << "/d/image." << "bin" << "/d/image.hex" << "hex";
        QTest::newRow("trailing dot, all files") << text << 2 << "/d/regs." << "txt" << "/d/regs.txt" << "txt";
        QTest::newRow("trailing dots") << memory << 3 << "/d/image.." << "hex" << "/d/image.mem" << "mem";
        QTest::newRow("cancelled") << memory << 2 << "" << "hex" << "" << "";
    }
    void saveRule()
    {
        QFETCH(QString, filter);
        QFETCH(int, shown);
        QFETCH(QString, typed);
        QFETCH(QString, fallback);
        QFETCH(QString, path);
        QFETCH(QString, suffix);
        const SaveTarget target = saveTarget(filter, shown, typed, fallback);
        QCOMPARE(target.path, path);
        QCOMPARE(target.suffix, suffix);
    }

    // The format a dialog's answer means, for Open as for Save As, over
    // (entry chosen, name): an offered extension decides, else the entry
    // chosen; "All files" stands for the fallback. 0 is the entry the
    // dialog opens on.
    void chosenFormat_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("format");
        const QString memory = QStringLiteral(
            "bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|mem files (*.mem)|*.mem|csv files (*.csv)|*.csv");
        const QString withAll = QStringLiteral("bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|All files (*.*)|*.*");
        const QString text = QStringLiteral("Text Files (*.txt);;All Files (*)");
        QTest::newRow("bin files + b.txt") << memory << 1 << "/d/b.txt" << "hex" << "bin";
        QTest::newRow("hex files + b.bin: offered") << memory << 2 << "/d/b.bin" << "hex" << "bin";
        QTest::newRow("hex files + b.txt") << memory << 2 << "/d/b.txt" << "bin" << "hex";
        QTest::newRow("mem files + b.txt") << memory << 3 << "/d/b.txt" << "hex" << "mem";
        QTest::newRow("csv files + B.HEX: offered") << memory << 4 << "/d/B.HEX" << "bin" << "hex";
        QTest::newRow("as opened + b.txt") << memory << 0 << "/d/b.txt" << "hex" << "bin";
        QTest::newRow("past the list + b.txt") << memory << 9 << "/d/b.txt" << "hex" << "bin";
        QTest::newRow("hex files + bare name") << memory << 2 << "/d/b" << "bin" << "hex";
        QTest::newRow("csv files + trailing dot") << memory << 4 << "/d/b." << "bin" << "csv";
        QTest::newRow("mem files + dot in the folder") << memory << 3 << "/d.bin/b" << "hex" << "mem";
        QTest::newRow("all files + b.txt") << withAll << 3 << "/d/b.txt" << "hex" << "hex";
        QTest::newRow("all files + b.bin: offered") << withAll << 3 << "/d/b.bin" << "hex" << "bin";
        QTest::newRow("all files + bare name") << withAll << 3 << "/d/b" << "bin" << "bin";
        QTest::newRow("text: all files + b.log") << text << 2 << "/d/b.log" << "txt" << "txt";
        QTest::newRow("text: text files + b.log") << text << 1 << "/d/b.log" << "txt" << "txt";
    }
    void chosenFormat()
    {
        QFETCH(QString, filter);
        QFETCH(int, chosen);
        QFETCH(QString, name);
        QFETCH(QString, fallback);
        QFETCH(QString, format);
        QCOMPARE(::chosenFormat(filter, chosen, name, fallback), format);
        // Save As writes in the format that Open then reads.
        QCOMPARE(saveTarget(filter, chosen, name, fallback).suffix, format);
    }

    // The real dialog reports the entry it shows although the user never
    // touched it, and a bare name gets that entry's extension, not the
    // request's default.
    void qtDialogFollowsTheShownFilter_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("as opened") << QString() << "image" << 1 << "image.bin";
        QTest::newRow("hex chosen") << "hex files (*.hex)" << "image" << 2 << "image.hex";
        // The dialog names (and would ask about) the file that is written.
        QTest::newRow("trailing dot") << QString() << "image." << 1 << "image.bin";
        QTest::newRow("trailing dot, hex chosen") << "hex files (*.hex)" << "image." << 2 << "image.hex";
    }
    void qtDialogFollowsTheShownFilter()
    {
        QFETCH(QString, choose);
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QtServices services;
        FileDialogRequest request;
        request.filter = QStringLiteral("bin files (*.bin)|*.bin|hex files (*.hex)|*.hex");
        request.defaultSuffix = QStringLiteral("hex");
        request.directory = dir.path();
        bool answered = false;
        answerFileDialog(choose, typed, answered);
        const FileChoice choice = services.saveFile(nullptr, request);
        QVERIFY(answered);
        QCOMPARE(choice.filterIndex, index);
        QCOMPARE(choice.path, dir.filePath(name));
        QCOMPARE(saveTarget(choice, request).path, dir.filePath(name));
    }

    // Save As on the real dialog with the file to be written already there:
    // the name typed with the focus in the name field, then Enter. The
    // question names the file the rule writes, whatever name was typed; No
    // goes back to the dialog and leaves every file as it was.
    void qtSaveDialogAsksAboutTheFileWritten_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("files");
        // The memory windows' filter, the Expert Mode's, the PTN3500's one entry.
        const QString memory = QStringLiteral(
            "bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|mem files (*.mem)|*.mem|csv files (*.csv)|*.csv");
        const QString text = QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*");
        const QString mem = QStringLiteral("Mem files (*.mem)");
        const QStringList image{QStringLiteral("image.bin")};
        const int no = QMessageBox::No;
        const int yes = QMessageBox::Yes;
        const int returnKey = QMessageBox::NoButton;
        const QString replaceImageBin = QStringLiteral("image.bin already exists.\nDo you want to replace it?");
        QTest::newRow("trailing dot, No") << memory << "hex" << "" << image << "image." << no << replaceImageBin
                                          << "image.bin=OLD";
        QTest::newRow("trailing dot, Yes") << memory << "hex" << "" << image << "image." << yes << replaceImageBin
                                           << "image.bin=NEW";
        QTest::newRow("bare name, No") << memory << "hex" << "" << image << "image" << no << replaceImageBin
                                       << "image.bin=OLD";
        QTest::newRow("bare name, Yes") << memory << "hex" << "" << image << "image" << yes << replaceImageBin
                                        << "image.bin=NEW";
        // Return answers No: the file is not lost to a key pressed in a hurry.
        QTest::newRow("trailing dot, Return") << memory << "hex" << "" << image << "image." << returnKey
                                              << replaceImageBin << "image.bin=OLD";
        QTest::newRow("trailing dots, hex chosen, No")
            << memory << "bin" << "hex files (*.hex)" << QStringList{"image.bin", "image.hex"} << "image.." << no
            << "image.hex already exists.\nDo you want to replace it?" << "image.bin=OLD|image.hex=OLD";
        QTest::newRow("trailing dot, all files chosen, Yes")
            << text << "txt" << "All files (*)" << QStringList{"regs.txt"} << "regs." << yes
            << "regs.txt already exists.\nDo you want to replace it?" << "regs.txt=NEW";
        QTest::newRow("trailing dot, one entry, No") << mem << "mem" << "" << QStringList{"data.mem"} << "data." << no
                                                     << "data.mem already exists.\nDo you want to replace it?"
                                                     << "data.mem=OLD";
        QTest::newRow("trailing dot, one entry, Return")
            << mem << "mem" << "" << QStringList{"data.mem"} << "data." << returnKey
            << "data.mem already exists.\nDo you want to replace it?" << "data.mem=OLD";
        // Only the name as typed exists: it is not written, so nothing to ask.
        QTest::newRow("typed name present, file written absent")
            << memory << "hex" << "" << QStringList{"image."} << "image." << no << "" << "image.=OLD|image.bin=NEW";
    }
    void qtSaveDialogAsksAboutTheFileWritten()
    {
        QFETCH(QString, filter);
        QFETCH(QString, fallback);
        QFETCH(QString, choose);
        QFETCH(QStringList, present);
        QFETCH(QString, typed);
        QFETCH(int, reply);
        QFETCH(QString, question);
        QFETCH(QString, files);
        QTemporaryDir dir;
        for (const QString& name : present) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("OLD");
        }
        QtServices services;
        FileDialogRequest request;
        request.title = QStringLiteral("Save As");
        request.filter = filter;
        request.defaultSuffix = fallback;
        request.directory = dir.path();
        request.confirmOverwrite = true;
        SaveAsUser user;
        user.choose = choose;
        user.typed = typed;
        user.reply = QMessageBox::StandardButton(reply);
        useSaveDialog(user);
        // As every Save As does: write what the rule names.
        const FileChoice choice = services.saveFile(nullptr, request);
        if (!choice.isEmpty()) {
            QFile file(saveTarget(choice, request).path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("NEW");
        }
        QVERIFY(user.done);
        QCOMPARE(user.nameField, typed);
        QCOMPARE(folderState(dir.path()), files);
        QCOMPARE(user.questions, question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(user.stayedOpen, !question.isEmpty() && reply != QMessageBox::Yes);
    }

    // The real open dialog reports the entry chosen too, also for a file
    // that entry does not list.
    void qtOpenDialogReportsTheChosenFilter_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<int>("index");
        QTest::newRow("as opened") << QString() << 1;
        QTest::newRow("hex chosen") << "hex files (*.hex)" << 2;
    }
    void qtOpenDialogReportsTheChosenFilter()
    {
        QFETCH(QString, choose);
        QFETCH(int, index);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("b.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtServices services;
        FileDialogRequest request;
        request.filter = QStringLiteral("bin files (*.bin)|*.bin|hex files (*.hex)|*.hex");
        request.defaultSuffix = QStringLiteral("bin");
        request.directory = dir.path();
        bool answered = false;
        answerFileDialog(choose, QStringLiteral("b.txt"), answered);
        const FileChoice choice = services.openFile(nullptr, request);
        QVERIFY(answered);
        QCOMPARE(choice.filterIndex, index);
        QCOMPARE(choice.path, dir.filePath(QStringLiteral("b.txt")));
    }
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
