// Which extension a chosen file-dialog filter adds to a bare name.

#include "widgets/services.h"

#include <QTest>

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
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
