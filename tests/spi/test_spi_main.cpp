// The SPI main window as the user meets it: the seven panels following the
// adapter, power outputs behind the warning, the slave select in every bus
// command, the status texts, the window items, About and the settings.
#include "spi_bench.h"

#include "spi/dialogs/about.h"
#include "spi/dialogs/warning.h"
#include "widgets/html_status_bar.h"
#include "widgets/warning_dialog.h"
#include "widgets/settle.h"
#include "widgets/work_area.h"

#include <QCheckBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// These aliases give the status bar's panel indices readable names; their numeric values come from
// HtmlStatusBar, and the tests below rely only on the names, apart from the raw 0 to 2 in
// windowItemsFollowChildren.
constexpr int kMessage = HtmlStatusBar::StatusPanelMessage;
constexpr int kHardware = HtmlStatusBar::StatusPanelHardware;
constexpr int k3V3 = HtmlStatusBar::StatusPanel3V3;
constexpr int k5V = HtmlStatusBar::StatusPanel5V;
constexpr int kClock = HtmlStatusBar::StatusPanelFrequency;
constexpr int kMode = HtmlStatusBar::StatusPanelMode;

// The adapter's outputs as a status query will report them.
void switchOn(sim::SimSpiAdapter& a, uint8_t command)
{
    // The two-byte packet has the same framing that sentPackets later shows for the program's own
    // commands, such as {0x01, 0xB1}. It goes straight into the simulated adapter, so the main
    // window learns of the change only through its next query.
    const uint8_t packet[2] = {0x01, command};
    a.bulkOut(0x02, packet);
}

// Accepts the warning, unticking "Open each time Power is enabled" first.
int acceptWithoutAskingAgain(QDialog& d)
{
    // For any dialog other than a WarningDialog the cast yields null and the box is left alone,
    // but OK is still returned. Unticking chbShow is what makes the program stop asking;
    // powerBehindWarning reads this back as ShowWarning after a restart.
    if (auto* w = qobject_cast<WarningDialog*>(&d))
        w->chbShow->setChecked(false);
    return WarningDialog::ResultOK;
}
} // namespace

// Each private slot is one test function; a slot named X_data supplies the rows that the slot X
// runs once per row.
class TestSpiMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This runs once before the first test function. powerBehindWarning depends on settings
    // outlasting one bench, and it clears the settings itself when it ends.
    void initTestCase() { SpiBench::isolateSettings(); }

    // No adapter is plugged here, so every value checked is the window's start state.
    void startPanelsAndMenus()
    {
        SpiBench b;
        auto& m = *b.frmMain;
        QCOMPARE(m.windowTitle(), QStringLiteral("Molvane Prestan"));
        QCOMPARE(b.bar().panelCount(), 7);
        // The loop stops one short of the list's end, so only the first six widths are compared.
        const QList<int> widths{250, 0, 180, 60, 60, 76, 146};
        for (int i = 0; i < widths.size() - 1; ++i)
            QCOMPARE(b.bar().panelWidth(i), widths[i]);
        // panel() is compared with bare text and colour() with a colour name, whereas
        // bar().panelText() returns the whole HTML fragment with its alignment and FONT colour.
        QCOMPARE(b.panel(kMessage), QString());
        QCOMPARE(b.bar().panelText(kHardware),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGray\">Hardware Not Detected</FONT>"));
        QCOMPARE(b.panel(k3V3), QStringLiteral("3.3V Off"));
        QCOMPARE(b.panel(k5V), QStringLiteral("5.0V Off"));
        // The clock reads "100 kHz" at start, "1.0 MHz" once an adapter with its default
        // configuration is attached, and "1 MHz" after a detach. Each test pins the form for its
        // own path.
        QCOMPARE(b.panel(kClock), QStringLiteral("100 kHz"));
        QCOMPARE(b.panel(kMode), QStringLiteral("MODE 0"));
        for (int i : {kHardware, k3V3, k5V, kClock, kMode})
            QCOMPARE(b.colour(i), QStringLiteral("clGray"));
        // Options: seven fixed items, then "No device connected" with no separator after it.
        const auto options = m.mnuOptions->actions();
        // The entries at indices 1, 4 and 6 are counted but their texts are not checked; the last
        // entry is a disabled placeholder.
        QCOMPARE(options.size(), 8);
        QCOMPARE(options[0]->text(), QStringLiteral("SPI Configuration"));
        QCOMPARE(options[2]->text(), QStringLiteral("Enable 3.3V Output Power"));
        QCOMPARE(options[3]->text(), QStringLiteral("Enable 5V Output Power"));
        QCOMPARE(options[5]->text(), QStringLiteral("Update Molvane Prestan"));
        QCOMPARE(options[7]->text(), QStringLiteral("No device connected"));
        QVERIFY(!options[7]->isEnabled());
        QVERIFY(m.mnuSlaveSelect->menuAction()->isVisible());
        QVERIFY(m.mnuSSN0->isChecked());
        QCOMPARE(m.bus().SlaveSelect, uint8_t(0));
        // With no MDI child open, all three Window items are disabled; windowItemsFollowChildren
        // shows them enabling once a child opens.
        for (QAction* a : {m.WindowCascadeItem, m.WindowTileItem, m.WindowMinimizeItem})
            QVERIFY(!a->isEnabled());
    }

    // At start the program waits for an adapter that is being attached, and
    // chooses it at once.
    void startWaitsForFirstAdapter()
    {
        SpiBench b(false);
        // The adapter is plugged before FormShow runs, so the attach is already pending when the
        // 2000 ms wait begins.
        b.frmMain->usbLink().setFirstAttachWaitMs(2000);
        auto adapter = std::make_shared<sim::SimSpiAdapter>(b.clock, 0x1000, "WAIT");
        usbkit::DeviceInfo info;
        // The product ID matches the one given to the simulated adapter, so the kit pairs this
        // info with it.
        info.vendorId = 0x18E4;
        info.productId = 0x1000;
        b.kit.plug(adapter, info);
        b.frmMain->FormShow();
        QCOMPARE(b.frmMain->DeviceCount(), 1u);
        QVERIFY(b.frmMain->usbLink().hActiveDevice() != 0);
        QCOMPARE(b.panel(kHardware), QStringLiteral("Hardware Detected"));
        // The Hardware panel is already set when FormShow returns, but the adapter captions are
        // checked only after settle() has processed pending work.
        b.settle();
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN WAIT")});
    }

    void attachAndDetach()
    {
        SpiBench b;
        // The setup lambda configures the adapter and sets its outputs, then clears the
        // transcript. As a result, sentPackets holds only what the program itself sends while
        // attaching.
        auto plugged = b.plug("SPI1", 0x1000, [](sim::SimSpiAdapter& a) {
            a.setConfiguration(0x87, 0, 2);
            switchOn(a, 0xB5);
            a.clearTranscript();
        });
        auto& m = *b.frmMain;
        // Configuration (0x87, 0, 2) appears as 30.0 MHz and MODE 1, the same pairing the
        // clockAndModePanels rows give for cr0 0x87.
        QCOMPARE(b.bar().panelText(kHardware),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">Hardware Detected</FONT>"));
        QCOMPARE(b.bar().panelText(kClock),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">30.0 MHz</FONT>"));
        QCOMPARE(b.bar().panelText(kMode), QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">MODE 1</FONT>"));
        QCOMPARE(b.panel(k3V3), QStringLiteral("3.3V Off"));
        QCOMPARE(b.colour(k3V3), QStringLiteral("clRed"));
        QCOMPARE(b.panel(k5V), QStringLiteral("5.0V On"));
        QCOMPARE(b.colour(k5V), QStringLiteral("clGreen"));
        QVERIFY(m.mnu5VPower->isChecked());
        QVERIFY(!m.mnu3VPower->isChecked());
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN SPI1")});
        // Only the queries went out, whole and well framed.
        const auto sent = plugged.adapter->sentPackets();
        QVERIFY(!sent.empty());
        // slaveSelectInEveryCommand shows that 0xA6 is what DeviceAttachMessage sends and 0xF7
        // what GetHardwareStatus sends, so both steps of attaching ran. The empty protocolErrors
        // list means every packet was framed as the simulator expects.
        QCOMPARE(sent.front(), (Bytes{0x01, 0xA6}));
        QVERIFY(std::find(sent.begin(), sent.end(), Bytes{0x01, 0xF7}) != sent.end());
        QCOMPARE(plugged.adapter->protocolErrors(), std::vector<std::string>{});

        // The message panel gets text before the unplug, to prove that detaching empties it.
        b.bar().setPanelText(kMessage, QStringLiteral("left over"));
        b.unplug(plugged.id);
        QCOMPARE(b.bar().panelText(kHardware),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>"));
        // After a detach, every hardware panel turns gray and the clock reads "1 MHz" without a
        // decimal, whatever the adapter reported before.
        QCOMPARE(b.bar().panelText(kClock), QStringLiteral("<P align=\"center\"><FONT color=\"clGray\">1 MHz</FONT>"));
        QCOMPARE(b.bar().panelText(kMode), QStringLiteral("<P align=\"center\"><FONT color=\"clGray\">MODE 0</FONT>"));
        QCOMPARE(b.bar().panelText(k3V3), QStringLiteral("<P align=\"center\"><FONT color=\"clGray\">3.3V Off</FONT>"));
        QCOMPARE(b.bar().panelText(k5V), QStringLiteral("<P align=\"center\"><FONT color=\"clGray\">5.0V Off</FONT>"));
        QVERIFY(!m.mnu5VPower->isChecked());
        QCOMPARE(b.panel(kMessage), QString());
        QVERIFY(b.adapterCaptions().isEmpty());
    }

    // Clock and mode texts as the configuration reply gives them.
    void clockAndModePanels_data()
    {
        QTest::addColumn<int>("cr0");
        QTest::addColumn<int>("scr");
        QTest::addColumn<int>("cpsdvsr");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("mode");
        // All rows fit 60 MHz / (cpsdvsr × (scr + 1)). For example, 60 / (2 × 5) = 6 MHz, 60 / (2
        // × 7) ≈ 4.29 MHz shown as "4.3 MHz", and 60 MHz / (60 × 200) = 5 kHz. Values under 1 MHz
        // are shown in whole kHz.
        QTest::newRow("30 MHz mode 0") << 0x07 << 0 << 2 << "30.0 MHz" << "MODE 0";
        QTest::newRow("6 MHz mode 2") << 0x47 << 4 << 2 << "6.0 MHz" << "MODE 2";
        QTest::newRow("4285 kHz mode 3") << 0xC7 << 6 << 2 << "4.3 MHz" << "MODE 3";
        // cr0 0xC0 gives the same MODE 3 as 0xC7, so the low bits play no part in the mode text.
        QTest::newRow("100 kHz, low bits ignored") << 0xC0 << 99 << 6 << "100 kHz" << "MODE 3";
        QTest::newRow("5 kHz mode 1") << 0x87 << 199 << 60 << "5 kHz" << "MODE 1";
    }
    void clockAndModePanels()
    {
        QFETCH(int, cr0);
        QFETCH(int, scr);
        QFETCH(int, cpsdvsr);
        QFETCH(QString, clock);
        QFETCH(QString, mode);
        SpiBench b;
        // The lambda captures by reference and runs inside plug, before the program's first
        // configuration query.
        b.plug("CLK0", 0x1000, [&](sim::SimSpiAdapter& a) {
            a.setConfiguration(uint8_t(cr0), uint8_t(scr), uint8_t(cpsdvsr));
        });
        QCOMPARE(b.panel(kClock), clock);
        QCOMPARE(b.panel(kMode), mode);
    }

    // A configuration reply that is short or holds a zero divisor says
    // nothing: the panels keep what they showed.
    void unusableConfigurationKeepsPanels_data()
    {
        QTest::addColumn<bool>("zeroDivisor");
        QTest::newRow("zero divisor") << true;
        QTest::newRow("short reply") << false;
    }
    void unusableConfigurationKeepsPanels()
    {
        QFETCH(bool, zeroDivisor);
        SpiBench b;
        // A plug without setup leaves the simulator's default configuration, which shows 1.0 MHz
        // and MODE 0. Those are the values the panels must keep.
        auto p = b.plug("BAD0");
        QCOMPARE(b.panel(kClock), QStringLiteral("1.0 MHz"));
        if (zeroDivisor) {
            // With cpsdvsr 0 the clock formula from the rows above would divide by zero, so the
            // reply must be ignored.
            p.adapter->setConfiguration(0x87, 3, 0);
        } else {
            p.adapter->setConfiguration(0xC7, 0, 2);
            p.adapter->injectFault(sim::SimSpiAdapter::Fault::ShortReply, 2);
        }
        // Passing -1 reruns the attach queries against the adapter already plugged; the Hardware
        // panel staying "Detected" shows that the query itself went through.
        b.frmMain->DeviceAttachMessage(-1);
        QCOMPARE(b.panel(kHardware), QStringLiteral("Hardware Detected"));
        QCOMPARE(b.bar().panelText(kClock), QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">1.0 MHz</FONT>"));
        QCOMPARE(b.bar().panelText(kMode), QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">MODE 0</FONT>"));
        QCOMPARE(b.frmMain->bus().SpiFrequency, 1000);
    }

    // A power output whose status bit is clear shows off and is unchecked,
    // so the next click switches it on.
    void statusQueryUnchecksOutputThatIsOff()
    {
        SpiBench b;
        auto p = b.plug("PWR0");
        // From here on the warning is accepted with its box unticked, so this first click both
        // switches 3.3V on and ends further warnings.
        b.services.dialogHandler = acceptWithoutAskingAgain;
        b.frmMain->mnu3VPowerClick();
        QVERIFY(b.frmMain->mnu3VPower->isChecked());
        QCOMPARE(p.adapter->powerFlags(), uint8_t(0x01));
        // The adapter now reports both outputs off, but the window still shows 3.3V as checked
        // until it queries again.
        switchOn(*p.adapter, 0xB0);  // switched off behind the program's back
        b.frmMain->GetHardwareStatus();
        QVERIFY(!b.frmMain->mnu3VPower->isChecked());
        QCOMPARE(b.bar().panelText(k3V3), QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">3.3V Off</FONT>"));
        p.adapter->clearTranscript();
        b.frmMain->mnu3VPowerClick();
        // Because the status query unchecked the item, the click sends 0xB1, the same command as
        // the first switch-on, rather than a switch-off.
        QCOMPARE(lastOut(*p.adapter), (Bytes{0x01, 0xB1}));
    }

    void powerBehindWarning()
    {
        {
            // The inner block ends the first bench before the second one is built, so the second
            // sees only what the first left in settings.
            SpiBench b;
            auto p = b.plug("PWR1");
            p.adapter->clearTranscript();
            // Closing the warning sends nothing.
            b.frmMain->mnu3VPowerClick();
            // With no dialogHandler the warning is not accepted, so no command goes out and the
            // item stays unchecked.
            QCOMPARE(b.services.dialogs, QStringList{QStringLiteral("dlgWarning")});
            QVERIFY(p.adapter->sentPackets().empty());
            QVERIFY(!b.frmMain->mnu3VPower->isChecked());

            // OK with "Open each time" cleared: on, and no warning from now on.
            b.services.dialogHandler = acceptWithoutAskingAgain;
            // Double-clicking the 5V panel goes through the same warning and power path as the
            // menu item.
            b.frmMain->pnlStatusBarPanelDblClick(k5V);
            QCOMPARE(lastOut(*p.adapter), (Bytes{0x01, 0xB5}));
            QCOMPARE(b.bar().panelText(k5V), QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">5.0V On</FONT>"));
            QVERIFY(b.frmMain->mnu5VPower->isChecked());
            b.frmMain->mnu5VPowerClick();
            QCOMPARE(lastOut(*p.adapter), (Bytes{0x01, 0xB4}));
            QCOMPARE(b.bar().panelText(k5V), QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">5.0V Off</FONT>"));
            b.services.dialogHandler = {};
            b.frmMain->mnu3VPowerClick();
            QCOMPARE(lastOut(*p.adapter), (Bytes{0x01, 0xB1}));
            // Only two warnings were shown, the refused one and the accepted one. After the box
            // was unticked, neither the switch-off nor this switch-on raised a warning, even with
            // the handler cleared.
            QCOMPARE(b.services.dialogs.size(), 2);
            QCOMPARE(p.adapter->powerFlags(), uint8_t(0x01));

            // A command that does not go out leaves the output off.
            b.frmMain->mnu3VPowerClick();
            // The fault makes the next send fail, and the item and panel must then still show the
            // output as off.
            p.adapter->injectFault(sim::SimSpiAdapter::Fault::ShortSend, 1);
            b.frmMain->mnu3VPowerClick();
            QVERIFY(!b.frmMain->mnu3VPower->isChecked());
            QCOMPARE(b.bar().panelText(k3V3), QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">3.3V Off</FONT>"));
        }
        // The choice survives a restart.
        SpiBench again(true, false);
        QVERIFY(!again.frmMain->ShowWarning);
        again.plug("PWR2");
        again.frmMain->mnu3VPowerClick();
        QVERIFY(again.services.dialogs.isEmpty());
        QVERIFY(again.frmMain->mnu3VPower->isChecked());
        // The organisation and application names must match those the program stores under.
        // clear() removes ShowWarning, so later tests start with the warning shown again.
        QSettings reg(QStringLiteral("Quorbit"), QStringLiteral("Molvane Prestan"));
        QCOMPARE(reg.value(QStringLiteral("ShowWarning")).toBool(), false);
        QCOMPARE(reg.value(QStringLiteral("ShowSplash")).toBool(), true);
        reg.clear();
    }

    void warningDialogOfThisProgram()
    {
        // The dialog is built on its own, without a bench, because only its texts and buttons are
        // checked.
        spi::TdlgWarning dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Warning !"));
        QVERIFY(!dlg.findChild<QPushButton*>(QStringLiteral("CancelBtn")));
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("OKBtn")));
        QCOMPARE(dlg.chbShow->text(), QStringLiteral("Open each time Power is enabled"));
        QCOMPARE(dlg.findChild<QPlainTextEdit*>()->toPlainText(),
                 QStringLiteral("Important note:\n\nThe total current used by the Corvexa Prestan\n"
                                "hardware and your target system should not exceed\n"
                                "100mA.  The Corvexa Prestan hardware uses\n"
                                "approximately 75mA, therefore, you can use up to\n"
                                "25mA for your target application.\n"
                                "It is up to you to ensure that the current limits are \n"
                                "not exceeded."));
    }

    // Every SPI bus command carries the chosen line; nothing else does.
    void slaveSelectInEveryCommand_data()
    {
        QTest::addColumn<int>("line");
        QTest::newRow("SSN0") << 0;
        QTest::newRow("SSN1") << 1;
        QTest::newRow("SSN2") << 2;
    }
    void slaveSelectInEveryCommand()
    {
        QFETCH(int, line);
        SpiBench b;
        auto p = b.plug("SSN0");
        auto& m = *b.frmMain;
        // The data row's line number picks the menu action, so all three actions are covered
        // across the rows.
        QAction* item = QList<QAction*>{m.mnuSSN0, m.mnuSSN1, m.mnuSSN2}[line];
        p.adapter->clearTranscript();
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(int(m.bus().SlaveSelect), line);
        // Choosing a line only changes the bus object's SlaveSelect; it is applied to later
        // commands, not sent on its own.
        QVERIFY(p.adapter->sentPackets().empty());  // nothing goes to the adapter

        auto& bus = m.bus();
        // The 300-byte receive buffer is larger than any read below asks for.
        uint8_t rx[300] = {};
        const uint8_t data[3] = {1, 2, 3};
        bus.SPI_Write(2, data);
        bus.SPI_WriteByteOC(0x06, 0x02, 0x10, 0x55, rx);
        bus.SPI_WriteArrayOC(0x06, 0x02, 0x10, 3, data, rx);
        bus.SPI_ReadArray(0x03, 0x10, 16, rx);
        bus.SPI_ReadArrayDB(0x03, 0x01, 0x02, 2, 4, rx);
        bus.SPI_ReadArrayTB(0x03, 0x012345, 3, 4, rx);
        // The attach, status and power commands that follow must keep their fixed codes, 0xA6,
        // 0xF7 and 0xB1, whatever line is chosen.
        m.DeviceAttachMessage(-1);
        m.GetHardwareStatus();
        b.services.dialogHandler = acceptWithoutAskingAgain;
        m.mnu3VPowerClick();
        QList<int> codes;
        // Only the second byte of each packet is collected, because the first is the framing byte
        // already checked in attachAndDetach.
        for (const Bytes& packet : p.adapter->sentPackets())
            codes << packet.at(1);
        QCOMPARE(codes, (QList<int>{0x60 + line, 0x90 + line, 0x90 + line, 0x70 + line, 0x80 + line, 0x80 + line,
                                    0xA6, 0xF7, 0xB1}));
        QCOMPARE(p.adapter->protocolErrors(), std::vector<std::string>{});
    }

    void statusTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("html");
        QTest::newRow("0") << 0 << "<P align=\"center\"><FONT color=\"clGreen\">Transmission successful</FONT>";
        QTest::newRow("74") << 74 << "<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission Complete</FONT>";
        QTest::newRow("73") << 73 << "<P align=\"center\"><FONT color=\"clRed\">Verification not completed</FONT>";
        QTest::newRow("64") << 64 << "<P align=\"center\"><FONT color=\"clGreen\">Write and Verify Successful</FONT>";
        QTest::newRow("128") << 128 << "<P align=\"center\"><FONT color=\"clRed\">SCL stuck low</FONT>";
        // Code 255 reuses the Hardware Not Detected text in the message panel.
        QTest::newRow("255") << 255 << "<P align=\"center\"><FONT color=\"clRed\">Hardware Not Detected</FONT>";
        // Codes without a text leave the panel as it was.
        QTest::newRow("5") << 5 << "before";
        QTest::newRow("80") << 80 << "before";
    }
    void statusTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, html);
        SpiBench b;
        b.bar().setPanelText(kMessage, QStringLiteral("before"));
        b.frmMain->ErrorMessage(uint8_t(code));
        QCOMPARE(b.bar().panelText(kMessage), html);
    }

    // The Window items follow the number of children; the clock and mode
    // panels open the configuration window.
    void windowItemsFollowChildren()
    {
        SpiBench b;
        auto& m = *b.frmMain;
        // Double-clicking the mode panel opens the configuration child, which enables all three
        // Window items.
        m.pnlStatusBarPanelDblClick(kMode);
        QWidget* config = m.form(QStringLiteral("frmConfig"));
        QVERIFY(config);
        for (QAction* a : {m.WindowCascadeItem, m.WindowTileItem, m.WindowMinimizeItem})
            QVERIFY(a->isEnabled());
        m.pnlStatusBarPanelDblClick(kClock);
        // A second double-click, this time on the clock panel, brings back the same window instead
        // of opening another.
        QCOMPARE(m.form(QStringLiteral("frmConfig")), config);  // one window
        QCOMPARE(m.mdiArea()->subWindowList().size(), 1);
        config->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        // QTRY_VERIFY polls until the condition holds or its timeout passes, so the child may
        // finish closing after the click returns.
        QTRY_VERIFY(!m.form(QStringLiteral("frmConfig")));
        QTRY_VERIFY(!m.WindowCascadeItem->isEnabled());
        // Panels 0 to 2 do nothing.
        for (int i : {0, 1, 2})
            m.pnlStatusBarPanelDblClick(i);
        QVERIFY(m.mdiArea()->subWindowList().isEmpty());
        QVERIFY(b.services.dialogs.isEmpty());
    }

    // Several maximised children: minimising one restores the others to
    // their normal geometry, which must lie in the work area, also after the
    // main window became smaller (the 1 MB window was cut off below it, with
    // no scroll bar to reach it).
    void restoredChildrenStayInTheWorkArea()
    {
        SpiBench b;
        auto& m = *b.frmMain;
        m.resize(1100, 760);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // The lambda returns the QMdiSubWindow that wraps a launched form, or null if its parent
        // is not one.
        auto sub = [](QWidget* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); };
        QWidget* small = m.launch(QStringLiteral("mnu16Byte"));
        // settleEvents runs between steps so that each MDI geometry change is processed before the
        // next step begins.
        settleEvents();
        QWidget* expert = m.launch(QStringLiteral("mnuExpert"));
        settleEvents();
        QWidget* large = m.launch(QStringLiteral("mnu1M"));
        settleEvents();
        QVERIFY(sub(large)->isMaximized());
        // The user makes the main window smaller with its children maximised.
        m.resize(1000, 620);
        settleEvents();
        sub(small)->close();
        settleEvents();
        // Minimising one child takes the others out of the maximised state, which is why the check
        // that follows expects the large child to be no longer maximised.
        sub(expert)->showMinimized();
        settleEvents();
        QVERIFY(!sub(large)->isMaximized());
        const QStringList outside = childrenOutsideWorkArea(*m.mdiArea());
        // The list of offending children becomes the failure message, so a failure names every
        // child that lies outside the work area.
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    // A normal-size child minimised, the main window made smaller, the child
    // restored: Qt puts back its old place, beyond the smaller work area; it
    // comes back inside it.
    void childRestoredFromMinimisedStaysInTheWorkArea()
    {
        SpiBench b;
        auto& m = *b.frmMain;
        m.resize(1100, 760);
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QWidget* window = m.launch(QStringLiteral("mnu16Byte"));
        settleEvents();
        auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        // The child is brought out of the maximised state first so that it has a normal geometry
        // that can be moved.
        sub->showNormal();
        settleEvents();
        // The user drags it into the bottom right corner, minimises it and
        // makes the main window smaller.
        const QRect work = m.mdiArea()->viewport()->rect();
        // Placing the child flush with the viewport's bottom right corner means that any shrink of
        // the main window leaves its stored place outside the new work area.
        sub->move(work.width() - sub->width(), work.height() - sub->height());
        settleEvents();
        sub->showMinimized();
        settleEvents();
        m.resize(1000, 620);
        settleEvents();
        sub->showNormal();
        settleEvents();
        QVERIFY(!sub->isMinimized());
        const QStringList outside = childrenOutsideWorkArea(*m.mdiArea());
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }

    // The kit reports the adapters of this program's product table only.
    void adapterMatching()
    {
        SpiBench b;
        // Product 0x2009 is not in this program's table, so no device is counted even though the
        // kit holds an adapter.
        b.plug("I2C9", 0x2009);  // the I²C program's range only
        QCOMPARE(b.frmMain->DeviceCount(), 0u);
        QVERIFY(b.adapterCaptions().isEmpty());
        b.plug("SPI5", 0x2005);
        QCOMPARE(b.adapterCaptions(), QStringList{QStringLiteral("SN SPI5")});
        // With the 0x2005 adapter active, the link uses pipes 0x83 and 0x03, not the 0x02 endpoint
        // that switchOn writes to on the 0x1000 adapter.
        QCOMPARE(int(b.frmMain->usbLink().InPipe()), 0x83);
        QCOMPARE(int(b.frmMain->usbLink().OutPipe()), 0x03);
        b.plug("FAST", 0x200C);
        QCOMPARE(b.adapterCaptions().size(), 2);
    }

    void aboutWindow()
    {
        SpiBench b;
        {
            // A device count of 0 means no firmware query, so ProductName stays unset and the
            // label keeps its bare caption.
            spi::TfrmAboutPrestan about(*b.frmMain, 0, b.frmMain.get());
            QCOMPARE(about.windowTitle(), QStringLiteral("About Molvane Prestan"));
            QVERIFY(!about.ProductName);
            QCOMPARE(about.lblFirmware->text(), QStringLiteral("Firmware Version:"));
        }
        auto p = b.plug("ABT0");
        // The revision byte 0x23 is shown as "2.3", its high and low hex digits joined by a point.
        p.adapter->setFirmwareRevision(0x23);
        // The transcript is cleared so that the check that follows sees only what the constructor
        // sends, which is exactly one packet.
        p.adapter->clearTranscript();
        spi::TfrmAboutPrestan about(*b.frmMain, b.frmMain->DeviceCount(), b.frmMain.get());
        QCOMPARE(about.lblFirmware->text(), QStringLiteral("Firmware Revision: 2.3"));
        QCOMPARE(p.adapter->sentPackets(), (std::vector<Bytes>{{0x01, 0xF0}}));
        // AboutItemClick opens the form through the services, which record it by name instead of
        // showing it modally.
        b.frmMain->AboutItemClick();
        QCOMPARE(b.services.dialogs, QStringList{QStringLiteral("frmAboutPrestan")});
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs every test function in
// declaration order.
QTEST_MAIN(TestSpiMain)
#include "test_spi_main.moc"
