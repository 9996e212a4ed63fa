// The Expert Mode editors of both programs, the first time they show, open
// centred on the main window and inside the work area of its screen, never
// where the window system would put a new window (at the screen's edge). The
// screen is 1400×900, as a user's; the main window has the start size, is
// maximised, or hangs off the screen's lower left. Later they show where the
// user moved them.
#include "i2c/expert/expert_windows.h"
#include "shell/i2c/main_bench.h"
#include "spi/spi_bench.h"
#include "widgets/expert_editors.h"
#include "widgets/expert_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class Where { StartSize, Maximised, OffLowerLeft };

void placeMain(QMainWindow& main, Where where)
{
    main.show();
    if (where == Where::Maximised) {
        main.showMaximized();
    } else {
        main.resize(1100, 760);
        main.move(where == Where::StartSize ? QPoint(150, 70) : QPoint(-300, 600));
    }
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QCoreApplication::processEvents();
}

// Opens the editor as a double-click does and checks where its frame is.
void checkEditor(QWidget& main, QWidget* expert, const char* name, Where where, const std::function<void()>& open)
{
    open();
    auto* editor = expert->findChild<QWidget*>(QString::fromLatin1(name));
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QCoreApplication::processEvents();
    const QRect work = main.screen()->availableGeometry();
    QCOMPARE(work, QRect(0, 0, 1400, 900));
    const QRect frame = editor->frameGeometry();
    const QRect over = main.frameGeometry();
    QVERIFY2(work.contains(frame), qPrintable(QStringLiteral("%1: frame %2,%3 %4x%5")
                                                  .arg(QString::fromLatin1(name))
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    if (where == Where::OffLowerLeft) {
        // Centred it would cross the screen's left and lower edges: it
        // stands against them instead.
        QCOMPARE(frame.left(), 0);
        QCOMPARE(frame.bottom(), 899);
        return;
    }
    const QPoint offCentre = frame.center() - over.center();
    QVERIFY2(std::abs(offCentre.x()) <= 1 && std::abs(offCentre.y()) <= 1,
             qPrintable(QStringLiteral("%1: %2,%3 off the main window's centre")
                            .arg(QString::fromLatin1(name))
                            .arg(offCentre.x())
                            .arg(offCentre.y())));
}

// The main window of either program, with the Expert window open from its
// Device menu.
struct Program {
    std::unique_ptr<MainBench> i2c;
    std::unique_ptr<SpiBench> spi;
    QMainWindow* main = nullptr;

    explicit Program(bool isSpi)
    {
        if (isSpi) {
            spi = std::make_unique<SpiBench>();
            main = spi->frmMain.get();
        } else {
            i2c = std::make_unique<MainBench>();
            i2c::registerExpertWindows(i2c->frmMain->windowRegistry(), i2c->frmMain->bus());
            i2c->frmMain->buildDeviceMenu();
            main = i2c->frmMain.get();
        }
    }
    ExpertWindow* openExpert()
    {
        AdapterMainWindow& frame = spi ? static_cast<AdapterMainWindow&>(*spi->frmMain) : *i2c->frmMain;
        frame.deviceItem(QStringLiteral("mnuExpert"))->trigger();
        return qobject_cast<ExpertWindow*>(frame.form(QStringLiteral("frmMessage")));
    }
};

// Opens an editor as a double-click does.
QWidget* openEditor(ExpertWindow& expert, const QString& editor)
{
    if (editor == u"frmEditor")
        expert.grdDataDblClick();
    else
        expert.edtSequenceDblClick();
    return expert.findChild<QWidget*>(editor);
}

} // namespace

class TestExpertEditorPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editors_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("editor");
        for (bool spi : {false, true})
            for (const char* editor : {"frmEditor", "frmSequenceEditor"}) {
                const char* program = spi ? "SPI" : "I2C";
                QTest::addRow("%s %s, start size", program, editor) << spi << int(Where::StartSize) << editor;
                QTest::addRow("%s %s, maximised", program, editor) << spi << int(Where::Maximised) << editor;
                QTest::addRow("%s %s, off the lower left", program, editor)
                    << spi << int(Where::OffLowerLeft) << editor;
            }
    }
    void editors()
    {
        QFETCH(bool, spi);
        QFETCH(int, where);
        QFETCH(QString, editor);
        const QByteArray name = editor.toLatin1();
        std::unique_ptr<MainBench> i2cBench;
        std::unique_ptr<SpiBench> spiBench;
        QMainWindow* main = nullptr;
        if (spi) {
            spiBench = std::make_unique<SpiBench>();
            main = spiBench->frmMain.get();
        } else {
            i2cBench = std::make_unique<MainBench>();
            i2c::registerExpertWindows(i2cBench->frmMain->windowRegistry(), i2cBench->frmMain->bus());
            i2cBench->frmMain->buildDeviceMenu();
            main = i2cBench->frmMain.get();
        }
        placeMain(*main, Where(where));
        if (spi)
            spiBench->frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        else
            i2cBench->frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        auto* expert = qobject_cast<ExpertWindow*>(spi ? spiBench->frmMain->form(QStringLiteral("frmMessage"))
                                                       : i2cBench->frmMain->form(QStringLiteral("frmMessage")));
        QVERIFY(expert);
        // The editors go the way a close takes them (hidden first), also
        // when a check fails.
        const auto hide = qScopeGuard([&] {
            for (const char* n : {"frmEditor", "frmSequenceEditor"})
                if (auto* e = expert->findChild<QWidget*>(QString::fromLatin1(n)))
                    e->hide();
        });
        checkEditor(*main, expert, name.constData(), Where(where), [&] {
            if (editor == u"frmEditor")
                expert->grdDataDblClick();
            else
                expert->edtSequenceDblClick();
        });
    }

    // An editor the user moved stands where it was put when it shows again,
    // after its close box and a double-click that opens it anew.
    void movedEditorKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("editor");
        for (bool spi : {false, true})
            for (const char* editor : {"frmEditor", "frmSequenceEditor"})
                QTest::addRow("%s %s", spi ? "SPI" : "I2C", editor) << spi << editor;
    }
    void movedEditorKeepsItsPlace()
    {
        QFETCH(bool, spi);
        QFETCH(QString, editor);
        Program program(spi);
        placeMain(*program.main, Where::StartSize);
        ExpertWindow* expert = program.openExpert();
        QVERIFY(expert);
        const auto hide = qScopeGuard([&] {
            for (const char* n : {"frmEditor", "frmSequenceEditor"})
                if (auto* e = expert->findChild<QWidget*>(QString::fromLatin1(n)))
                    e->hide();
        });
        QWidget* shown = openEditor(*expert, editor);
        QVERIFY(shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The user drags it by its title bar: the window system moves it.
        const QPoint moved(40, 60);
        QVERIFY(shown->frameGeometry().topLeft() != moved);
        shown->windowHandle()->setFramePosition(moved);
        QTRY_COMPARE(shown->frameGeometry().topLeft(), moved);
        QCloseEvent close;
        QCoreApplication::sendEvent(shown->windowHandle(), &close);
        QCoreApplication::processEvents();
        QVERIFY(!shown->isVisible());

        QCOMPARE(openEditor(*expert, editor), shown);
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QCoreApplication::processEvents();
        QCOMPARE(shown->frameGeometry().topLeft(), moved);
    }
};

// A screen of 1400×900 for this test alone: the offscreen platform reads
// its screens from a file named in the platform's options.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1400, "height": 900, )"
                   R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestExpertEditorPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_expert_editor_placement.moc"
