// The screenshot programs as scripts/screenshots runs them: each ends on its
// own (no box left waiting for a click), and together they write exactly
// the images in docs/screenshots, so that none there is left from older code.
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenshots : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void programsEndAndWriteEveryCommittedImage()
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
        const QStringList written = QDir(out.path()).entryList(png, QDir::Files, QDir::Name);
        const QStringList committed = QDir(QStringLiteral(SCREENSHOT_FOLDER)).entryList(png, QDir::Files, QDir::Name);
        QCOMPARE(written, committed);
    }
};

QTEST_GUILESS_MAIN(TestScreenshots)
#include "test_screenshots.moc"
