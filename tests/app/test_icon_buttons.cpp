// The buttons and caption of a minimised child's icon, clicked as a desktop
// user clicks them, in windows that maximise themselves whenever they come
// to the front and beside ones that do not: the close box closes the window
// (asking what the window asks on its way out), the caption and the restore
// button bring it back maximised, as Return, Ctrl+Tab and the Window list
// do. A minimised window chosen again from its menu comes back as it was.
// An icon's caption that is a file's path keeps the file's name. Clicks and
// keys go to the main window as the window system sends them; CTest runs
// this test on the offscreen platform and, where a virtual X server is at
// hand, under xcb with and without a window manager.
#include "app/mdi_clicks.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "widgets/chip_window.h"
#include "widgets/style.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextItem>
#include <QtTest>

namespace {

QString stateOf(const QMdiSubWindow* sub)
{
    return sub->isMinimized() ? QStringLiteral("minimised")
                              : sub->isMaximized() ? QStringLiteral("maximised") : QStringLiteral("normal");
}

// Every child of the area with its state, in the order opened.
QString states(const QMdiArea& area)
{
    QStringList out;
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder))
        out << QStringLiteral("%1: %2").arg(sub->windowTitle(), stateOf(sub));
    return out.join(u'\n');
}

constexpr int minimizeAll = 2;

// Ways an icon comes back to the front.
enum class Back { Caption, RestoreButton, CloseBoxLeft, Return, CtrlTab, WindowList };

// Records the texts a widget draws.
class TextRecorder : public QPaintDevice {
public:
    QStringList texts;

    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return 2000;
        case PdmHeight: return 200;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(QStringList& texts) : QPaintEngine(AllFeatures), m_texts(texts) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_texts << item.text(); }
        Type type() const override { return User; }

    private:
        QStringList& m_texts;
    };
    mutable Engine m_engine{texts};
};

QStringList textsDrawnBy(QWidget* w)
{
    TextRecorder recorder;
    w->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return recorder.texts;
}

} // namespace

class TestIconButtons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The programs' own look: its title bars and the icons' size.
    void initTestCase() { applySlateClassico(*qApp); }
    void init() { settleEvents(); }

    // Windows opened in the order given (the first again at the end, so
    // that it is in front), Window > Minimize All, then a click on the close
    // box of one icon: that window closes; the others stay icons.
    void closeBoxClosesTheWindow_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("closed");  // index into items
        QTest::addColumn<QString>("after");
        const QString k1 = QStringLiteral("1024 Byte (8192 bit) EEPROM: minimised");
        const QString pca9536 = QStringLiteral("PCA9536 / PCA9537 I/O Expanders: minimised");
        // The SPI memory items open a new window each time.
        QTest::newRow("SPI 16 x 8 beside 1k x 8 and 2k x 8")
            << true << QStringList{"mnu8K", "mnu16K", "mnu16Byte"} << 2
            << k1 + "\n2048 Byte (16384 bit) EEPROM: minimised\n" + k1;
        QTest::newRow("SPI 128 x 8") << true << QStringList{"mnu8K", "mnu1K"} << 1 << k1 + "\n" + k1;
        QTest::newRow("SPI 256 x 8") << true << QStringList{"mnu8K", "mnu2K"} << 1 << k1 + "\n" + k1;
        QTest::newRow("SPI 512 x 8") << true << QStringList{"mnu8K", "mnu4K"} << 1 << k1 + "\n" + k1;
        QTest::newRow("I2C User Definable Device") << false << QStringList{"mnuPCA9536", "mnuCustom"} << 1 << pca9536;
        QTest::newRow("I2C NE1617") << false << QStringList{"mnuPCA9536", "mnuNE1617A"} << 1 << pca9536;
        QTest::newRow("I2C PCA9501") << false << QStringList{"mnuPCA9536", "mnuPCA9501", "mnuGPIO"} << 1
                                     << pca9536 + "\nGPIO Control: minimised";
    }
    void closeBoxClosesTheWindow()
    {
        QFETCH(bool, spi);
        QFETCH(QStringList, items);
        QFETCH(int, closed);
        QFETCH(QString, after);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QList<QPointer<QMdiSubWindow>> subs;
        for (const QString& item : items)
            QVERIFY2(subs.emplace_back(b.open(item)), qPrintable(item));
        QVERIFY(b.open(items.first()));
        b.windowMenu(minimizeAll);
        for (QMdiSubWindow* sub : std::as_const(subs))
            QCOMPARE(stateOf(sub), QStringLiteral("minimised"));

        clickTitleButton(b, subs[closed], QStyle::SC_TitleBarCloseButton);
        QTRY_VERIFY2_WITH_TIMEOUT(!subs[closed], qPrintable(states(*area)), 2000);
        QCOMPARE(states(*area), after);
    }

    // The User Definable Device with a register changed asks whether to
    // save it when the close box of its icon is clicked: No closes it; Yes
    // with the save cancelled keeps it, still an icon.
    void closeBoxAsksWhatTheWindowAsks()
    {
        ProgramBench b(false);
        QMdiArea* area = b.main->mdiArea();
        QVERIFY(b.open(QStringLiteral("mnuPCA9536")));
        QPointer<QMdiSubWindow> device = b.open(QStringLiteral("mnuCustom"));
        QVERIFY(device);
        auto* window = qobject_cast<i2c::TfrmLongI2C*>(device->widget());
        QVERIFY(window);
        QTableWidget* grid = window->stgMemory;
        b.click(grid->viewport(), grid->visualItemRect(grid->item(1, 1)).center());
        b.press(Qt::Key_4);
        b.press(Qt::Key_2);
        b.press(Qt::Key_Return);
        QVERIFY(window->DeviceChanged);
        QVERIFY(b.open(QStringLiteral("mnuPCA9536")));
        b.windowMenu(minimizeAll);
        QCOMPARE(stateOf(device), QStringLiteral("minimised"));

        b.services->answers.enqueue(Services::Answer::Yes);
        clickTitleButton(b, device, QStyle::SC_TitleBarCloseButton);
        QCOMPARE(b.services->questions.size(), qsizetype(1));
        QCOMPARE(b.services->questions[0].text, QStringLiteral("Would you like to save this device?"));
        QCOMPARE(b.services->saveDialogs.size(), qsizetype(1));
        QVERIFY(device);
        QCOMPARE(stateOf(device), QStringLiteral("minimised"));

        b.services->answers.enqueue(Services::Answer::No);
        clickTitleButton(b, device, QStyle::SC_TitleBarCloseButton);
        QTRY_VERIFY_WITH_TIMEOUT(!device, 2000);
        QCOMPARE(b.services->questions.size(), qsizetype(2));
        QCOMPARE(states(*area), QStringLiteral("PCA9536 / PCA9537 I/O Expanders: minimised"));
    }

    // The icon of a window that maximises itself, behind another: a click
    // on its close box as Qt draws it, at the box's edge too, closes it; a
    // click 4 px beside the box, on the icon's border, brings it back
    // maximised, as a click on the caption does.
    void closeBoxEdges_data()
    {
        QTest::addColumn<QPoint>("fromRight");  // x from the icon's right edge, y from its top
        QTest::addColumn<QString>("after");
        QTest::newRow("at the box's right edge") << QPoint(11, 15) << "closed";
        QTest::newRow("4 px right of the box") << QPoint(7, 15) << "maximised";
        QTest::newRow("4 px below the box") << QPoint(20, 28) << "maximised";
    }
    void closeBoxEdges()
    {
        QFETCH(QPoint, fromRight);
        QFETCH(QString, after);
        ProgramBench b(false);
        QMdiArea* area = b.main->mdiArea();
        QVERIFY(b.open(QStringLiteral("mnuPCA9536")));
        QPointer<QMdiSubWindow> device = b.open(QStringLiteral("mnuCustom"));
        QVERIFY(device);
        QVERIFY(b.open(QStringLiteral("mnuPCA9536")));
        b.windowMenu(minimizeAll);
        QCOMPARE(stateOf(device), QStringLiteral("minimised"));
        // The close box where Qt's own clicks find it: 18 x 18, 11 px from
        // the icon's right edge and 7 px from its top.
        const int w = device->width();
        QCOMPARE(titleButton(device, QStyle::SC_TitleBarCloseButton), QRect(QPoint(w - 28, 7), QPoint(w - 11, 24)));
        const QPoint at(w - fromRight.x(), fromRight.y());
        QVERIFY(device->rect().contains(at));

        clickAt(b, device, at);
        if (after == QStringLiteral("closed")) {
            QTRY_VERIFY2_WITH_TIMEOUT(!device, qPrintable(states(*area)), 2000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(stateOf(device), after, 2000);
            QCOMPARE(area->activeSubWindow(), device.data());
        }
    }

    // A restored window that maximises itself whenever it comes to the
    // front, tiled beside another that is in front: a click on a box of its
    // title bar does what the box says (close closes it, minimise
    // minimises it, maximise maximises it); a click on its caption brings it
    // to the front maximised.
    void titleBarBoxesDoWhatTheySay_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("otherItem");
        QTest::addColumn<int>("box");  // a title-bar button, or SC_TitleBarLabel for the caption
        QTest::addColumn<QString>("after");
        const struct {
            const char* name;
            bool spi;
            const char* item;
            const char* other;
        } windows[] = {{"SPI 16 x 8 beside 1k x 8", true, "mnu16Byte", "mnu8K"},
                       {"I2C User Definable Device beside PCA24S08", false, "mnuCustom", "mnuPCA24S08"},
                       {"I2C NE1617 beside LM75A", false, "mnuNE1617A", "mnuLM75A"},
                       {"I2C PCA9500 beside PCA9536", false, "mnuPCA9500", "mnuPCA9536"}};
        const struct {
            const char* name;
            QStyle::SubControl box;
            const char* after;
        } boxes[] = {{"close box", QStyle::SC_TitleBarCloseButton, "closed"},
                     {"minimise box", QStyle::SC_TitleBarMinButton, "minimised"},
                     {"maximise box", QStyle::SC_TitleBarMaxButton, "maximised"},
                     {"caption", QStyle::SC_TitleBarLabel, "maximised"}};
        for (const auto& w : windows)
            for (const auto& box : boxes)
                QTest::addRow("%s, %s", w.name, box.name)
                    << w.spi << w.item << w.other << int(box.box) << box.after;
    }
    void titleBarBoxesDoWhatTheySay()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, otherItem);
        QFETCH(int, box);
        QFETCH(QString, after);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QPointer<QMdiSubWindow> own = b.open(item);
        QMdiSubWindow* other = b.open(otherItem);
        QVERIFY(own && other && own != other);
        b.windowMenu(1);  // Tile
        QCOMPARE(stateOf(own), QStringLiteral("normal"));
        QCOMPARE(area->activeSubWindow(), other);

        if (box == QStyle::SC_TitleBarLabel) {
            const QRect label = titleBarLabel(*own, own->windowState(), own->width());
            clickAt(b, own, QPoint(label.left() + 10, label.center().y()));
        } else {
            clickTitleButton(b, own, QStyle::SubControl(box));
        }
        if (after == QStringLiteral("closed")) {
            QTRY_VERIFY2_WITH_TIMEOUT(!own, qPrintable(states(*area)), 2000);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(own), after, 2000);
        QCOMPARE(area->activeSubWindow(), own.data());
    }

    // A window that maximises itself whenever it comes to the front, an
    // icon behind another icon: a click on its caption or its restore
    // button, Ctrl+Tab or the Window list brings it back maximised; in
    // front already, so does Return.
    void iconComesBackMaximised_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("otherItem");
        QTest::addColumn<Back>("way");
        const std::pair<const char*, Back> ways[] = {{"caption", Back::Caption},
                                                      {"restore button", Back::RestoreButton},
                                                      {"close box pressed, released on the caption", Back::CloseBoxLeft},
                                                      {"Return", Back::Return},
                                                      {"Ctrl+Tab", Back::CtrlTab},
                                                      {"Window list", Back::WindowList}};
        for (const auto& [name, way] : ways) {
            QTest::addRow("SPI 16 x 8, %s", name) << true << "mnu16Byte" << "mnu8K" << way;
            QTest::addRow("I2C User Definable Device, %s", name) << false << "mnuCustom" << "mnuPCA9536" << way;
        }
    }
    void iconComesBackMaximised()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, otherItem);
        QFETCH(Back, way);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QMdiSubWindow* own = b.open(item);
        QMdiSubWindow* other = b.open(otherItem);
        QVERIFY(own && other && own != other);
        // Normal in front before they go down: nothing comes back maximised
        // but by the window's own rule.
        other->showNormal();
        settleEvents();
        QCOMPARE(stateOf(own), QStringLiteral("normal"));
        b.windowMenu(minimizeAll);
        QCOMPARE(stateOf(own), QStringLiteral("minimised"));
        QCOMPARE(area->activeSubWindow(), other);

        switch (way) {
        case Back::Caption: {
            const QRect label = titleBarLabel(*own, own->windowState(), own->width());
            clickAt(b, own, QPoint(label.left() + 10, label.center().y()));
            break;
        }
        case Back::RestoreButton:
            clickTitleButton(b, own, QStyle::SC_TitleBarNormalButton);
            break;
        case Back::CloseBoxLeft: {
            // The user thinks better of it: the pointer leaves the box with
            // the button held, and lets go over the caption.
            const QRect close = titleButton(own, QStyle::SC_TitleBarCloseButton);
            QVERIFY(close.isValid());
            const QPoint caption = own->mapTo(b.main, QPoint(titleBarLabel(*own, own->windowState(), own->width()).left() + 10,
                                                             close.center().y()));
            QTest::mouseMove(b.main->windowHandle(), own->mapTo(b.main, close.center()));
            QTest::mousePress(b.main->windowHandle(), Qt::LeftButton, {}, own->mapTo(b.main, close.center()));
            QTest::mouseMove(b.main->windowHandle(), caption);
            QTest::mouseRelease(b.main->windowHandle(), Qt::LeftButton, {}, caption);
            settleEvents();
            break;
        }
        case Back::Return:
            // In front (maximised), then down by its own button.
            b.press(Qt::Key_Tab, Qt::ControlModifier);
            QCOMPARE(area->activeSubWindow(), own);
            QCOMPARE(stateOf(own), QStringLiteral("maximised"));
            clickCornerButton(b, QStyle::SC_MdiMinButton);
            QCOMPARE(stateOf(own), QStringLiteral("minimised"));
            QCOMPARE(area->activeSubWindow(), own);
            b.press(Qt::Key_Return);
            break;
        case Back::CtrlTab:
            b.press(Qt::Key_Tab, Qt::ControlModifier);
            break;
        case Back::WindowList: {
            b.press(Qt::Key_W, Qt::AltModifier);
            QVERIFY(QApplication::activePopupWidget() == b.main->mnuWindow);
            b.press(Qt::Key(Qt::Key_1 + area->subWindowList().indexOf(own)));
            break;
        }
        }
        QTRY_COMPARE_WITH_TIMEOUT(stateOf(own), QStringLiteral("maximised"), 2000);
        QCOMPARE(area->activeSubWindow(), own);
    }

    // A window chosen again from its menu while it is an icon comes back
    // as it was before it went down: maximised if it was, else normal.
    void chosenAgainComesBackAsItWas_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");  // a Device-menu item, or the SPI program's Options item
        QTest::addColumn<bool>("maximised");
        QTest::newRow("I2C GPIO Control, maximised") << false << "mnuGPIO" << true;
        QTest::newRow("I2C GPIO Control, normal") << false << "mnuGPIO" << false;
        QTest::newRow("I2C PCA9536 (opened maximised), normal") << false << "mnuPCA9536" << false;
        QTest::newRow("SPI Configuration, maximised") << true << "mnuConfig" << true;
        QTest::newRow("SPI Configuration, normal") << true << "mnuConfig" << false;
    }
    void chosenAgainComesBackAsItWas()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(bool, maximised);
        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QAction* action = spi ? b.main->findChild<QAction*>(item) : b.main->deviceItem(item);
        QVERIFY(action);
        action->trigger();
        settleEvents();
        QPointer<QMdiSubWindow> sub = area->activeSubWindow();
        QVERIFY(sub);
        if (maximised && !sub->isMaximized())
            clickTitleButton(b, sub, QStyle::SC_TitleBarMaxButton);
        else if (!maximised && sub->isMaximized())
            clickCornerButton(b, QStyle::SC_MdiNormalButton);
        const QString was = stateOf(sub);
        QCOMPARE(was, maximised ? QStringLiteral("maximised") : QStringLiteral("normal"));
        // Its own minimise button: in the menu bar while maximised.
        if (maximised) {
            clickCornerButton(b, QStyle::SC_MdiMinButton);
        } else {
            clickTitleButton(b, sub, QStyle::SC_TitleBarMinButton);
        }
        QCOMPARE(stateOf(sub), QStringLiteral("minimised"));

        action->trigger();
        settleEvents();
        QVERIFY(sub);
        QCOMPARE(area->activeSubWindow(), sub.data());
        QCOMPARE(stateOf(sub), was);
        QCOMPARE(area->subWindowList().size(), qsizetype(1));
    }

    // A memory window holding a file shows its path as the caption; its
    // icon cuts the folders, not the file's name ("/tm…/board.bin"); a name
    // too long for the icon alone shows without its folders, cut in its
    // middle, its start and its ending kept.
    void iconCaptionKeepsTheFileName_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::newRow("SPI 64 KB EEPROM") << true << "mnu64Kx8" << "board.bin";
        QTest::newRow("I2C 64 KB EEPROM") << false << "mnu64Kx8" << "board.bin";
        QTest::newRow("SPI 64 KB EEPROM, a long name")
            << true << "mnu64Kx8" << "controller_board_image_rev7.bin";
    }
    void iconCaptionKeepsTheFileName()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, name);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("images/") + name);
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("images")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(QByteArray(65536, char(0x5A))) == 65536);
        file.close();

        ProgramBench b(spi);
        QMdiArea* area = b.main->mdiArea();
        QMdiSubWindow* sub = b.open(item);
        QVERIFY(sub);
        QAction* open = sub->widget()->findChild<QAction*>(QStringLiteral("mnuOpen"));
        QVERIFY(open);
        b.services->openNames.enqueue(path);
        open->trigger();
        settleEvents();
        QCOMPARE(sub->windowTitle(), path);
        QVERIFY(b.open(QString::fromLatin1(spi ? "mnu8K" : "mnuPCA9536")));
        b.windowMenu(minimizeAll);
        QCOMPARE(stateOf(sub), QStringLiteral("minimised"));
        QVERIFY(area->activeSubWindow() != sub);

        const QStringList drawn = textsDrawnBy(sub);
        QCOMPARE(drawn.size(), qsizetype(1));
        if (name == u"board.bin") {
            QVERIFY2(drawn[0].endsWith(QStringLiteral("\u2026/board.bin")), qPrintable(drawn[0]));
            QVERIFY2(path.startsWith(drawn[0].chopped(11)), qPrintable(drawn[0]));
            QVERIFY2(drawn[0].size() > 11, qPrintable(drawn[0]));
        } else {
            QVERIFY2(drawn[0].startsWith(QStringLiteral("contr")) && drawn[0].endsWith(QStringLiteral(".bin")) &&
                         drawn[0].contains(QChar(0x2026)) && !drawn[0].contains(u'/'),
                     qPrintable(drawn[0]));
        }
    }

    // A caption that only has a slash in it is no path: its icon keeps the
    // chip's name and loses the caption's end, as any other caption.
    void iconCaptionWithASlashKeepsItsStart()
    {
        ProgramBench b(false);
        QMdiSubWindow* sub = b.open(QStringLiteral("mnuPCA9956A"));
        QVERIFY(sub);
        QCOMPARE(sub->windowTitle(), QStringLiteral("PCA9956A  24-bit 57 mA/20 V constant current LED driver"));
        b.windowMenu(minimizeAll);
        QCOMPARE(stateOf(sub), QStringLiteral("minimised"));

        const QStringList drawn = textsDrawnBy(sub);
        QVERIFY(!drawn.isEmpty());
        for (const QString& text : drawn)
            QVERIFY2(text.startsWith(QStringLiteral("PCA9956A")) && text.endsWith(QChar(0x2026)), qPrintable(text));
    }
};

QTEST_MAIN(TestIconButtons)
#include "test_icon_buttons.moc"
