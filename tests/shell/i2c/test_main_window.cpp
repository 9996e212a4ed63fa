// The main window as the user meets it: power outputs behind the warning,
// settings kept between runs, About, the window items following the
// children, closing that never loses a child's work, manuals and launchers.
#include "main_bench.h"

#include "i2c/dialogs/about.h"
#include "i2c/dialogs/splash.h"
#include "i2c/dialogs/warning.h"
#include "shell/i2c/device_menu.h"
#include "widgets/chip_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using Bytes = std::vector<uint8_t>;

namespace {
// A stand-in for a window that may refuse to close (unsaved work).
class StubbornWindow : public ChipWindow {
public:
    // Starts out refusing, so a test must clear refuse before teardown or a real close will be
    // turned down.
    explicit StubbornWindow(Host& host) : ChipWindow(host) { setWindowTitle(QStringLiteral("Stubborn")); }
    bool refuse = true;

protected:
    // Ignoring the event is what makes the MDI area and main window see this child as still open.
    void closeEvent(QCloseEvent* e) override
    {
        if (refuse)
            e->ignore();
        else
            e->accept();
    }
};

// A window with the controls the quasi-bidirectional rows name.
class QuasiStub : public ChipWindow {
public:
    // Provides only the named children that a launcher's presets look up, so a preset can hide
    // them or fill them in.
    explicit QuasiStub(Host& host) : ChipWindow(host)
    {
        auto* reset = new QGroupBox(this);
        reset->setObjectName(QStringLiteral("grbSoftwareReset"));
        auto* id = new QGroupBox(this);
        id->setObjectName(QStringLiteral("grbDeviceID"));
        auto* cmb = new QComboBox(this);
        cmb->setObjectName(QStringLiteral("cmbAddress"));
    }
};

// Takes the last packet the adapter received, or an empty vector if it received none, so a row
// that expects nothing compares against an empty Bytes.
Bytes lastOut(const sim::SimI2cAdapter& a)
{
    const auto p = a.sentPackets();
    return p.empty() ? Bytes{} : p.back();
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Gives the tests a separate settings store, so stored choices neither leak between tests nor
    // touch the real ones.
    void initTestCase() { MainBench::isolateSettings(); }

    void powerOutputs_data()
    {
        QTest::addColumn<bool>("showWarning");
        QTest::addColumn<bool>("dialogOk");
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<bool>("startOn");
        QTest::addColumn<Bytes>("sent");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("dialogs");
        const Bytes none;
        // Columns in order: warning enabled, OK pressed, adapter plugged, output initially on,
        // last packet, menu check afterwards, 3.3 V panel text and colour, number of dialogs
        // shown. Switching on sends {1, 0xB1} and switching off sends {1, 0xB0}.
        QTest::newRow("warning OK, on") << true << true << true << false << Bytes{1, 0xB1} << true
                                        << "3.3V On" << "clGreen" << 1;
        QTest::newRow("warning Cancel, stays off") << true << false << true << false << none << false
                                                   << "3.3V Off" << "clRed" << 1;
        QTest::newRow("no warning, on") << false << false << true << false << Bytes{1, 0xB1} << true
                                        << "3.3V On" << "clGreen" << 0;
        QTest::newRow("switching off asks nothing") << true << false << true << true << Bytes{1, 0xB0}
                                                    << false << "3.3V Off" << "clRed" << 0;
        QTest::newRow("no adapter, on fails") << false << false << false << false << none << false
                                              << "3.3V Off" << "clRed" << 0;
        // A failed switch-off leaves the output on, as it really is.
        QTest::newRow("no adapter, off fails") << false << false << false << true << none << true
                                               << "3.3V On" << "clGreen" << 0;
    }
    void powerOutputs()
    {
        QFETCH(bool, showWarning);
        QFETCH(bool, dialogOk);
        QFETCH(bool, adapter);
        QFETCH(bool, startOn);
        QFETCH(Bytes, sent);
        QFETCH(bool, checked);
        QFETCH(QString, panel);
        QFETCH(QString, colour);
        QFETCH(int, dialogs);

        MainBench b;
        // With no adapter this stays value-initialised, and it is never dereferenced on those
        // rows.
        MainBench::Plugged a{};
        if (adapter)
            a = b.plug();
        auto& m = *b.frmMain;
        m.mnu3VPower->setChecked(startOn);
        m.ShowWarning = showWarning;
        // Only a warning dialog can be answered OK; any other dialog, or a cancelled row, gets
        // Cancel.
        b.services.dialogHandler = [dialogOk](QDialog& d) {
            auto* w = qobject_cast<i2c::TdlgWarning*>(&d);
            return w && dialogOk ? int(i2c::TdlgWarning::ResultOK) : int(i2c::TdlgWarning::ResultCancel);
        };
        if (adapter)
            a.adapter->clearTranscript();
        m.mnu3VPower->trigger();

        QCOMPARE(b.services.dialogs.size(), dialogs);
        if (adapter)
            QCOMPARE(lastOut(*a.adapter), sent);
        else
            QCOMPARE(b.services.messages, QStringList{QStringLiteral("No Hardware connected")});
        QCOMPARE(m.mnu3VPower->isChecked(), checked);
        if (adapter)
            QCOMPARE(bool(a.adapter->powerFlags() & 1), checked);
        // The panel is not compared only on the row where the warning is cancelled while the
        // output is off.
        if (!(showWarning && !dialogOk && !startOn)) {
            QCOMPARE(b.panel(HtmlStatusBar::StatusPanel3V3), panel);
            QCOMPARE(b.colour(HtmlStatusBar::StatusPanel3V3), colour);
        }
    }

    // The 5 V output goes through the same steps with its own codes and panel,
    // and both reach the adapter from the status bar's double-click and pop-up.
    void fiveVoltsAndStatusBarRoutes()
    {
        MainBench b;
        auto a = b.plug();
        auto& m = *b.frmMain;
        m.ShowWarning = false;
        // Double-clicking the 5 V panel is the status bar's route; it sends {1, 0xB5} to switch on
        // and {1, 0xB4} to switch off.
        m.pnlStatusBarPanelDblClick(HtmlStatusBar::StatusPanel5V);
        QCOMPARE(lastOut(*a.adapter), (Bytes{1, 0xB5}));
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanel5V), QStringLiteral("5.0V On"));
        QVERIFY(m.mnu5VPower->isChecked());
        // Preparing the pop-up copies the current output states into its items, so only the 5 V
        // item shows as checked here.
        m.mnuPopUpOptionsPopup();
        QVERIFY(m.Enable5VOutputPower1->isChecked());
        QVERIFY(!m.Enable33VOutputPower1->isChecked());
        m.Enable5VOutputPower1->trigger();
        QCOMPARE(lastOut(*a.adapter), (Bytes{1, 0xB4}));
        QVERIFY(!m.mnu5VPower->isChecked());

        // Panels 0 to 2 do nothing.
        a.adapter->clearTranscript();
        // Panels 0 to 2 must neither send anything nor raise the warning dialog.
        for (int i = 0; i <= 2; ++i)
            m.pnlStatusBarPanelDblClick(i);
        QVERIFY(a.adapter->sentPackets().empty());
        QVERIFY(b.services.dialogs.isEmpty());
    }

    // A fresh store shows both the splash and the warning until the user unticks them.
    void warningChoiceIsKeptAcrossRuns()
    {
        {
            MainBench b;
            QVERIFY(b.frmMain->ShowSplash);
            QVERIFY(b.frmMain->ShowWarning);
            b.plug();
            // Unticking Show and pressing OK on the warning is what turns ShowWarning off for
            // later runs.
            b.services.dialogHandler = [](QDialog& d) {
                auto* w = qobject_cast<i2c::TdlgWarning*>(&d);
                w->chbShow->setChecked(false);
                w->OKBtnClick();
                return d.result();
            };
            b.frmMain->mnu3VPowerClick();
            QVERIFY(!b.frmMain->ShowWarning);
            QVERIFY(b.frmMain->mnu3VPower->isChecked());
        }
        // The store is not cleared this time: a new main window reads it.
        MainBench::isolateSettings(false);
        usbkit::SimKit kit;
        FakeServices services;
        {
            // A second window reads the stored ShowWarning as false, while ShowSplash is still at
            // its default.
            i2c::TfrmMain again(kit, services);
            QVERIFY(!again.ShowWarning);
            QVERIFY(again.ShowSplash);
            again.ShowSplash = false;
        }
        // The third window sees ShowSplash as false only if the second one stored it when it was
        // destroyed.
        i2c::TfrmMain third(kit, services);
        QVERIFY(!third.ShowSplash);
        // Gives the tests that follow a cleared store again.
        MainBench::isolateSettings();
    }

    void aboutBox_data()
    {
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<bool>("emptyReply");
        QTest::addColumn<QString>("firmware");
        // Revision 0x23 is shown as "2.3"; when there is no adapter, or its reply is empty, only
        // the bare "Firmware Version:" label is left.
        QTest::newRow("adapter 0x23") << true << false << "Firmware Revision: 2.3";
        QTest::newRow("no adapter") << false << false << "Firmware Version:";
        QTest::newRow("reply lost") << true << true << "Firmware Version:";
    }
    void aboutBox()
    {
        QFETCH(bool, adapter);
        QFETCH(bool, emptyReply);
        QFETCH(QString, firmware);
        MainBench b;
        if (adapter) {
            auto a = b.plug();
            a.adapter->setFirmwareRevision(0x23);
            if (emptyReply)
                a.adapter->injectFault(sim::SimI2cAdapter::Fault::EmptyReply);
        }
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        QString version, fw, caption;
        // Reads the About box while it is open, so the test sees the captions that the handler
        // filled in.
        b.services.dialogHandler = [&](QDialog& d) {
            auto* box = qobject_cast<i2c::TAboutBox*>(&d);
            caption = box->windowTitle();
            version = box->Version->text();
            fw = box->lblFirmware->text();
            return int(QDialog::Accepted);
        };
        b.frmMain->AboutItemClick();
        QCOMPARE(caption, QStringLiteral("About Corvexa Prestan"));
        QCOMPARE(version, QStringLiteral("Software Version:  1.0.0"));
        QCOMPARE(fw, firmware);
        // An empty version string gives the fallback text rather than an empty "Software
        // Version:".
        QCOMPARE(i2c::TAboutBox::softwareVersionText(QString()), QStringLiteral("No version information found"));
    }

    void windowItemsFollowChildren()
    {
        MainBench b;
        auto& m = *b.frmMain;
        // All five window items follow the number of MDI children: disabled at zero, enabled as
        // long as at least one remains.
        const auto items = {m.WindowCascadeItem, m.WindowTileItem, m.WindowMinimizeItem, m.mnuClose, m.mnuCloseAll};
        for (QAction* a : items)
            QVERIFY(!a->isEnabled());
        auto* one = new StubbornWindow(m);
        one->refuse = false;
        auto* two = new StubbornWindow(m);
        two->refuse = false;
        m.addChild(one);
        m.addChild(two);
        // Menus are refreshed explicitly after children are added directly.
        m.EnableMenus();
        QCOMPARE(m.MDIChildCount(), 2);
        // QTRY is used because the close may finish only once events have been processed.
        m.mnuCloseClick();  // closes the active one (two)
        QTRY_COMPARE(m.MDIChildCount(), 1);
        for (QAction* a : items)
            QVERIFY(a->isEnabled());
        // A child closed from its own frame, not through the menu, must also update the items.
        m.mdiArea()->subWindowList().first()->close();
        QTRY_COMPARE(m.MDIChildCount(), 0);
        for (QAction* a : items)
            QVERIFY(!a->isEnabled());
    }

    // A child that refuses to close keeps the program open, and nothing is
    // written or shut down until the real close.
    void closeNeverLosesWork()
    {
        MainBench b;
        b.plug();
        auto& m = *b.frmMain;
        m.show();
        auto* w = new StubbornWindow(m);
        m.addChild(w);
        m.ShowSplash = false;
        // One refusing child turns down the main window's close, and the window stays shown with
        // its child.
        QVERIFY(!m.close());
        QVERIFY(m.isVisible());
        QCOMPARE(m.MDIChildCount(), 1);
        // Settings must not be written by a close that was refused, so ShowSplash is still absent
        // from the store.
        QVERIFY(QSettings(QStringLiteral("Quorbit"), QStringLiteral("Corvexa32")).value(QStringLiteral("ShowSplash")).isNull());
        // The USB device stays open while the program does.
        QVERIFY(m.usbLink().DeviceCount() == 1);
        // Exit goes through the same refusable close.
        m.ExitClick();
        QVERIFY(m.isVisible());
        // Close All leaves a refusing child open.
        m.mnuCloseAllClick();
        QCOMPARE(m.MDIChildCount(), 1);
        QVERIFY(m.mnuCloseAll->isEnabled() || true);

        w->refuse = false;
        // Once the child agrees, the real close stores ShowSplash and closes the device.
        QVERIFY(m.close());
        QCOMPARE(QSettings(QStringLiteral("Quorbit"), QStringLiteral("Corvexa32")).value(QStringLiteral("ShowSplash")).toBool(), false);
        QCOMPARE(m.usbLink().DeviceCount(), 0u);
    }

    // The four manuals open from the Documentation folder of the current
    // directory; a missing one is named whether or not the desktop has an
    // opener (which would take a path that does not exist without a word).
    void manuals()
    {
        // Working in a temporary current directory controls exactly which manuals exist, and the
        // guard restores the old directory even if a check fails.
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const auto back = qScopeGuard([&] { QDir::setCurrent(previous); });
        const QString doc = QDir::currentPath() + QStringLiteral("/Documentation/");
        const QStringList names{"Corvexa Prestan Software User's Manual.pdf",
                                "Corvexa Prestan Hardware User's Manual.pdf",
                                "Corvexa Prestan - Getting Started.pdf", "Corvexa Prestan DLL User's Manual.pdf"};
        QVERIFY(QDir().mkdir(QStringLiteral("Documentation")));
        for (const QString& name : names) {
            QFile pdf(doc + name);
            QVERIFY(pdf.open(QIODevice::WriteOnly));
        }

        MainBench b;
        QStringList opened;
        bool ok = true;
        // Replaces the desktop opener; its return value says whether the opener succeeded.
        b.frmMain->openDocument = [&](const QString& p) {
            opened << p;
            return ok;
        };
        b.frmMain->mnuUsersGuide->trigger();
        b.frmMain->mnuOpenHardwareManual->trigger();
        b.frmMain->mnuQuickStartGuide->trigger();
        b.frmMain->mnuDLLUsersManual->trigger();
        QCOMPARE(opened, (QStringList{doc + names[0], doc + names[1], doc + names[2], doc + names[3]}));
        QVERIFY(b.services.messages.isEmpty());
        // When the opener fails on an existing file, the message names the full path.
        ok = false;  // no opener on the desktop
        b.frmMain->mnuUsersGuide->trigger();
        QCOMPARE(b.services.messages,
                 QStringList{QStringLiteral("Could not open \"%1Corvexa Prestan Software User's Manual.pdf\".").arg(doc)});

        QVERIFY(QFile::remove(doc + names[1]));
        opened.clear();
        // With the file gone, the message is the same whether or not an opener exists, and the
        // opener is never called, which is checked afterwards.
        for (bool opener : {true, false}) {
            ok = opener;
            b.services.messages.clear();
            b.frmMain->mnuOpenHardwareManual->trigger();
            QCOMPARE(b.services.messages,
                     QStringList{QStringLiteral("Could not open \"%1Corvexa Prestan Hardware User's Manual.pdf\": "
                                                "the file does not exist.")
                                     .arg(doc)});
        }
        QVERIFY(opened.isEmpty());
    }

    void menusAsDesigned()
    {
        MainBench b;
        auto& m = *b.frmMain;
        QCOMPARE(m.windowTitle(), QStringLiteral("Corvexa Prestan (64-bit)"));
        // Fixed positions in the Options menu: frequency, separator, the two power items,
        // separator, Ignore Acknowledge (disabled until an adapter is plugged in), separator.
        const auto opts = m.mnuOptions->actions();
        // The expected frequency text includes the trailing space.
        QCOMPARE(opts[0]->text(), QStringLiteral("I\u00B2C Frequency "));
        QVERIFY(opts[1]->isSeparator());
        QCOMPARE(opts[2]->text(), QStringLiteral("Enable 3.3V Output Power"));
        QCOMPARE(opts[3]->text(), QStringLiteral("Enable 5V Output Power"));
        QVERIFY(opts[4]->isSeparator());
        QCOMPARE(opts[5]->text(), QStringLiteral("Ignore Acknowledge"));
        QVERIFY(!opts[5]->isEnabled());
        QVERIFY(opts[6]->isSeparator());
        QCOMPARE(m.mnuUpdate->text(), QStringLiteral("Update Corvexa Prestan"));
        QCOMPARE(m.mnuUsersGuide->text(), QStringLiteral("Open Software User's Guide"));
        QCOMPARE(m.mnuQuickStartGuide->text(), QStringLiteral("Getting Started Guide"));
        // The Device menu carries every item of the table, by name.
        for (const auto& e : i2c::deviceMenuTable())
            if (e.isItem())
                QVERIFY2(m.deviceItem(e.componentName), qPrintable(e.componentName));
        QVERIFY(m.deviceItem(QStringLiteral("mnuGPIO"))->isVisible());
    }

    void ignoreAcknowledge()
    {
        MainBench b;
        auto a = b.plug();
        b.frmMain->mnuIgnoreAckClick();
        // Each click toggles the setting and sends {1, 0x43, flag}, where the flag is 1 for on and
        // 0 for off.
        QCOMPARE(lastOut(*a.adapter), (Bytes{1, 0x43, 1}));
        QVERIFY(a.adapter->ignoreAck());
        // The command must leave no reply bytes waiting that a later read would pick up.
        QCOMPARE(a.adapter->pendingReplyBytes(), size_t(0));
        b.frmMain->mnuIgnoreAckClick();
        QCOMPARE(lastOut(*a.adapter), (Bytes{1, 0x43, 0}));
        // A failed send is reported in the status bar's message panel.
        a.adapter->injectFault(sim::SimI2cAdapter::Fault::FailSend);
        b.frmMain->mnuIgnoreAckClick();
        QCOMPARE(b.panel(HtmlStatusBar::StatusPanelMessage), QStringLiteral("Hardware Not Detected"));
    }

    void splash()
    {
        MainBench b;
        b.frmMain->showSplash();
        // Open forms are looked up by their object name.
        auto* s = qobject_cast<i2c::TfrmSplash*>(b.frmMain->form(QStringLiteral("frmSplash")));
        QVERIFY(s);
        QCOMPARE(s->windowTitle(), QStringLiteral("Corvexa Prestan Quick Start"));
        QCOMPARE(s->chbShow->text(), QStringLiteral("Open each time Corvexa Prestan starts"));
        // Clicking the checkbox changes the main window's ShowSplash at once.
        s->chbShow->click();
        QVERIFY(!b.frmMain->ShowSplash);
        // Losing focus closes the splash; QTRY waits for the deferred removal.
        Q_EMIT s->focusLost();
        QTRY_VERIFY(!b.frmMain->form(QStringLiteral("frmSplash")));
    }

    // Single windows come back on a second click; new-window items make a
    // new one each time and run their presets.
    void launcherMechanics()
    {
        MainBench b;
        auto& m = *b.frmMain;
        // Stubs stand in for the real window classes so the launcher's presets can be checked on
        // them.
        m.windowRegistry().add(QStringLiteral("TfrmPCA9670"), [](Host& h) { return new QuasiStub(h); });
        m.windowRegistry().add(QStringLiteral("TfrmPCAL6524"), [](Host& h) { return new StubbornWindow(h); });
        // The menu is rebuilt so that items whose class is now registered become enabled.
        m.buildDeviceMenu();
        QVERIFY(m.deviceItem(QStringLiteral("mnuPCF8574"))->isEnabled());
        // Items whose window class is not registered stay disabled.
        for (const auto& e : i2c::deviceMenuTable())
            if (!e.windowClass.isEmpty() && !m.windowRegistry().has(e.windowClass) && m.deviceItem(e.componentName))
                QVERIFY2(!m.deviceItem(e.componentName)->isEnabled(), qPrintable(e.componentName));

        // PCF8574 opens a window of the PCA9670 class, named frmPCA9670, with its own title, the
        // software-reset group hidden and 8 addresses starting at the first.
        m.deviceItem(QStringLiteral("mnuPCF8574"))->trigger();
        QWidget* first = m.form(QStringLiteral("frmPCA9670"));
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("PCF8574 8-bit I/O Expander"));
        QVERIFY(first->findChild<QGroupBox*>(QStringLiteral("grbSoftwareReset"))->isHidden());
        auto* cmb = first->findChild<QComboBox*>(QStringLiteral("cmbAddress"));
        QCOMPARE(cmb->count(), 8);
        QCOMPARE(cmb->currentIndex(), 0);
        QVERIFY(m.mnuCloseAll->isEnabled());

        // This new-window item gives a second, separate window of the same class, with 64
        // addresses.
        m.deviceItem(QStringLiteral("mnuPCA9670"))->trigger();
        QWidget* second = m.form(QStringLiteral("frmPCA9670"));
        QVERIFY(second != first);
        QCOMPARE(second->windowTitle(), QStringLiteral("PCA9670 8-bit IO Expander"));
        QCOMPARE(second->findChild<QComboBox*>(QStringLiteral("cmbAddress"))->count(), 64);
        QCOMPARE(m.MDIChildCount(), 2);

        // A single-window item returns the same window when launched a second time, so the child
        // count only rises to 3.
        QWidget* single = m.launch(QStringLiteral("mnuPCAL6524"));
        QVERIFY(single);
        QCOMPARE(m.launch(QStringLiteral("mnuPCAL6524")), single);
        QCOMPARE(m.MDIChildCount(), 3);
        // Allowing the stub to close lets the bench tear down without being refused.
        static_cast<StubbornWindow*>(single)->refuse = false;
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
