// Which extension a chosen file-dialog filter adds to a bare name, and the
// Save As rule: name and format follow the filter the dialog shows.

#include "widgets/services.h"

#include <QApplication>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chosenFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QString>("path");
        const QString classic = QStringLiteral("bin files (*.bin)|*.bin|hex files (*.hex)|*.hex|All files (*.*)|*.*");
        const QString qt = QStringLiteral("Definition files (*.def);;All files (*)");
        QTest::newRow("bare name, hex chosen") << classic << "/d/image" << 2 << "/d/image.hex";
        QTest::newRow("typed extension wins") << classic << "/d/image.bin" << 2 << "/d/image.bin";
        QTest::newRow("all files adds nothing") << classic << "/d/image" << 3 << "/d/image";
        QTest::newRow("filter not known") << classic << "/d/image" << 0 << "/d/image";
        QTest::newRow("past the list") << classic << "/d/image" << 4 << "/d/image";
        QTest::newRow("Qt form") << qt << "/d/dev" << 1 << "/d/dev.def";
        QTest::newRow("dot in the folder only") << classic << "/d.x/image" << 1 << "/d.x/image.bin";
        QTest::newRow("cancelled") << classic << "" << 2 << "";
    }
    void chosenFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(int, chosen);
        QFETCH(QString, path);
        QCOMPARE(pathForChosenFilter(FileChoice{typed, chosen}, filter), path);
    }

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

    // The real dialog reports the entry it shows although the user never
    // touched it, and a bare name gets that entry's extension, not the
    // request's default.
    void qtDialogFollowsTheShownFilter_data()
    {
        QTest::addColumn<QString>("choose");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("as opened") << QString() << 1 << "image.bin";
        QTest::newRow("hex chosen") << "hex files (*.hex)" << 2 << "image.hex";
    }
    void qtDialogFollowsTheShownFilter()
    {
        QFETCH(QString, choose);
        QFETCH(int, index);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QtServices services;
        FileDialogRequest request;
        request.filter = QStringLiteral("bin files (*.bin)|*.bin|hex files (*.hex)|*.hex");
        request.defaultSuffix = QStringLiteral("hex");
        request.directory = dir.path();
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!choose.isEmpty())
                dialog->selectNameFilter(choose);
            dialog->selectFile(QStringLiteral("image"));
            answered = true;
            static_cast<QDialog*>(dialog)->accept();   // as the Save button does
        });
        const FileChoice choice = services.saveFile(nullptr, request);
        QVERIFY(answered);
        QCOMPARE(choice.filterIndex, index);
        QCOMPARE(choice.path, dir.filePath(name));
        QCOMPARE(saveTarget(choice, request).path, dir.filePath(name));
    }
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
