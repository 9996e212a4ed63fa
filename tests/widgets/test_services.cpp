// Which extension a chosen file-dialog filter adds to a bare name, and the
// Save As rule: name and format follow the filter the dialog shows.

#include "widgets/services.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Answers the next real file dialog as a user does: picks the filter entry
// `choose` (when given), types `name` and accepts, as the dialog's button does.
static void answerFileDialog(const QString& choose, const QString& name, bool& answered)
{
    QTimer::singleShot(0, [choose, name, &answered] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!choose.isEmpty())
            dialog->selectNameFilter(choose);
        dialog->selectFile(name);
        answered = true;
        static_cast<QDialog*>(dialog)->accept();
    });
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
