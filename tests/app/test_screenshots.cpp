// The screenshot programs as scripts/screenshots runs them: each ends on its
// own (no box left waiting for a click), and together they draw exactly the
// images in docs/screenshots, pixel for pixel, so that none there is left
// from older code and none changes from one run to the next.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programsEndAndDrawTheCommittedImages()
    {
        QTemporaryDir out;
        QTemporaryDir settings;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The programs keep their settings; not in the user's.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), settings.path());
        for (const char* program : {CORVEXA_SCREENSHOTS, MOLVANE_SCREENSHOTS}) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QString::fromLocal8Bit(program), {out.path()});
            QVERIFY(p.waitForStarted());
            const bool ended = p.waitForFinished(240000);
            if (!ended) {
                p.kill();
                p.waitForFinished();
            }
            QVERIFY2(ended, program);
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
        }
        const QStringList png{QStringLiteral("*.png")};
        const QDir drawn(out.path());
        const QDir committed(QStringLiteral(SCREENSHOT_FOLDER));
        const QStringList names = committed.entryList(png, QDir::Files, QDir::Name);
        QCOMPARE(drawn.entryList(png, QDir::Files, QDir::Name), names);

        // Pixels, not file bytes: another zlib packs the same picture otherwise.
        QStringList differing;
        for (const QString& name : names) {
            const QImage now = QImage(drawn.filePath(name)).convertToFormat(QImage::Format_ARGB32);
            const QImage before = QImage(committed.filePath(name)).convertToFormat(QImage::Format_ARGB32);
            if (now.isNull() || before.isNull() || now != before)
                differing << name;
        }
        if (!differing.isEmpty())
            out.setAutoRemove(false);   // to look at what was drawn
        QVERIFY2(differing.isEmpty(),
                 qPrintable(QStringLiteral("drawn otherwise than in docs/screenshots (drawn now in %1; "
                                           "scripts/screenshots draws them all again): %2")
                                .arg(out.path(), differing.join(QStringLiteral(", ")))));
    }
};

QTEST_GUILESS_MAIN(TestScreenshots)
#include "test_screenshots.moc"
