// Both programs as a user starts them, on a screen of 1024x768 that is
// smaller than their start size (1100x760): each real program runs on the
// simulated bench under X with a window manager that puts a frame round the
// window (CTest starts both, prestan_test_on_x11_wm), and the main
// window's frame, read from the window system, lies inside the screen once
// the program has settled. Settings, caches and runtime files live in a
// folder of the test's own.
#include "widgets/window_manager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kToolMs = 5000;      // one query of the X server
constexpr int kStartMs = 30000;    // a program's start under the sanitizers, on a busy machine
constexpr int kStableMs = 600;     // the frame has stopped moving

// A process that is ended, however the test leaves, within a bounded time.
struct Child {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    ~Child() { stop(); }
    void stop()
    {
        if (process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
};

// What the window system says about a program's main window.
struct Seen {
    bool found = false;
    QRect client;
    QRect frame;
    bool framed = false;   // the window manager has put its frame round it
    bool active = false;
    QString text;
};

QRegularExpressionMatch match(const QString& text, const char* pattern)
{
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption).match(text);
}

} // namespace

class TestProgramStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!windowmanager::present())
            QSKIP("runs under a window manager on a screen of 1024x768");
        for (const char* tool : {"xprop", "xwininfo"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/setup installs it)")
                                     .arg(QString::fromLatin1(tool))));
        QVERIFY(m_home.isValid());
        const QDir home(m_home.path());
        for (const char* sub : {".config", ".cache", ".local/share", "run"})
            QVERIFY(home.mkpath(QString::fromLatin1(sub)));
        QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("run")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        m_env.insert(QStringLiteral("HOME"), home.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("PRESTAN_SIMULATE"), QStringLiteral("1"));

        const auto root = query(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        QCOMPARE(QStringLiteral("%1x%2")
                     .arg(match(root, R"(^\s*Width: (\d+))").captured(1), match(root, R"(^\s*Height: (\d+))").captured(1)),
                 QStringLiteral("1024x768"));
    }

    void mainWindowFrameInsideTheScreen_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("caption");
        QTest::newRow("CorvexaPrestan") << QStringLiteral(CORVEXA_PROGRAM)
                                        << QStringLiteral("Corvexa Prestan (64-bit)");
        QTest::newRow("MolvanePrestan") << QStringLiteral(MOLVANE_PROGRAM) << QStringLiteral("Molvane Prestan");
    }
    void mainWindowFrameInsideTheScreen()
    {
        QFETCH(QString, program);
        QFETCH(QString, caption);
        Child child;
        child.process->setProcessEnvironment(m_env);
        child.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.process->start(program, {});
        QVERIFY(child.process->waitForStarted(kToolMs));
        const qint64 pid = child.process->processId();

        // Until the window is framed, active (where the program fits it
        // once more) and still for a while, or the time is up.
        Seen seen;
        QRect lastFrame;
        QElapsedTimer sinceStart;
        sinceStart.start();
        QElapsedTimer still;
        while (sinceStart.elapsed() < kStartMs && child.process->state() == QProcess::Running) {
            QTest::qWait(100);
            seen = look(pid, caption);
            if (!seen.found || !seen.framed || !seen.active || seen.frame != lastFrame) {
                lastFrame = seen.frame;
                still.invalidate();
                continue;
            }
            if (!still.isValid())
                still.start();
            else if (still.elapsed() >= kStableMs)
                break;
        }
        QVERIFY2(child.process->state() == QProcess::Running, "the program ended at its start");
        QVERIFY2(still.isValid() && still.elapsed() >= kStableMs,
                 qPrintable(QStringLiteral("no settled main window within %1 s: %2").arg(kStartMs / 1000).arg(seen.text)));
        const QRect screen(0, 0, 1024, 768);
        QVERIFY2(screen.contains(seen.frame), qPrintable(seen.text));
        // The frame is the window manager's, round the client.
        QVERIFY2(seen.frame != seen.client, qPrintable(seen.text));
    }

private:
    QString query(const QString& tool, const QStringList& arguments) const
    {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(tool, arguments);
        if (!p.waitForFinished(kToolMs)) {
            p.kill();
            p.waitForFinished(kToolMs);
            return {};
        }
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // The managed window of the program `pid` named `caption`: its client
    // area, its frame (client and the frame's extents) and whether it is
    // the active window.
    Seen look(qint64 pid, const QString& caption) const
    {
        Seen seen;
        const QString clients = query(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        QRegularExpressionMatchIterator ids = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(clients);
        QStringList windows;
        while (ids.hasNext()) {
            const QString id = ids.next().captured(0);
            const QString props = query(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_PID"),
                                                                   QStringLiteral("_NET_WM_NAME"),
                                                                   QStringLiteral("_NET_FRAME_EXTENTS")});
            const QString name = match(props, R"re(^_NET_WM_NAME\([^)]*\) = "(.*)"$)re").captured(1);
            windows << QStringLiteral("%1 \"%2\"").arg(id, name);
            if (match(props, R"(^_NET_WM_PID\(CARDINAL\) = (\d+))").captured(1) != QString::number(pid) ||
                name != caption)
                continue;
            const QString info = query(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
            const auto number = [&info](const char* pattern) { return match(info, pattern).captured(1).toInt(); };
            seen.found = match(info, R"(^\s*Map State: (\w+))").captured(1) == QStringLiteral("IsViewable");
            seen.client = QRect(number(R"(^\s*Absolute upper-left X:\s+(-?\d+))"),
                                number(R"(^\s*Absolute upper-left Y:\s+(-?\d+))"), number(R"(^\s*Width: (\d+))"),
                                number(R"(^\s*Height: (\d+))"));
            const auto extents = match(props, R"(^_NET_FRAME_EXTENTS\(CARDINAL\) = (\d+), (\d+), (\d+), (\d+))");
            seen.framed = extents.hasMatch();
            // left, right, top, bottom
            seen.frame = seen.client.adjusted(-extents.captured(1).toInt(), -extents.captured(3).toInt(),
                                              extents.captured(2).toInt(), extents.captured(4).toInt());
            const QString active = query(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
            seen.active = match(active, R"(window id # (0x[0-9a-fA-F]+))").captured(1).toULongLong(nullptr, 16) ==
                          id.toULongLong(nullptr, 16);
            const auto rect = [](const QRect& r) {
                return QStringLiteral("%1x%2 at %3,%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
            };
            seen.text = QStringLiteral("\"%1\": frame %2 (client %3)%4 on a screen of 1024x768")
                            .arg(caption, rect(seen.frame), rect(seen.client),
                                 QString::fromLatin1(seen.framed ? "" : ", not framed yet") +
                                     QString::fromLatin1(seen.active ? "" : ", not active"));
            return seen;
        }
        seen.text = QStringLiteral("no window \"%1\" of the program among: %2").arg(caption, windows.join(u' '));
        return seen;
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_env;
};

QTEST_GUILESS_MAIN(TestProgramStart)

#include "test_program_start.moc"
