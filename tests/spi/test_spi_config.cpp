// The SPI configuration window: what it preselects from the adapter, the
// exact packets of OK, and what a failed send or Cancel leaves behind.
#include "spi_bench.h"

#include "spi/dialogs/frm_config.h"
#include "widgets/html_status_bar.h"
#include "widgets/settle.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// Indexes of the status bar panels that show the clock and the SPI mode after OK.
constexpr int kClock = HtmlStatusBar::StatusPanelFrequency;
constexpr int kMode = HtmlStatusBar::StatusPanelMode;

// Opens the window the way the main form's configuration action does and finds it by object name;
// the result is null if the window is missing or not a TfrmConfig, which callers check with
// QVERIFY.
spi::TfrmConfig* openConfig(SpiBench& b)
{
    b.frmMain->ConfigClick();
    return qobject_cast<spi::TfrmConfig*>(b.frmMain->form(QStringLiteral("frmConfig")));
}

// The main window shown and active, as the user has it.
bool showMain(SpiBench& b)
{
    b.frmMain->resize(1100, 760);
    b.frmMain->show();
    b.frmMain->activateWindow();
    // Focus and key tests need an active window, because QApplication::focusWidget reports nothing
    // otherwise; the result is returned so the caller can fail early.
    const bool active = QTest::qWaitForWindowActive(b.frmMain.get());
    // Lets pending show and activation events run before the caller looks at the focus.
    settleEvents();
    return active;
}

// Object name of the focused widget, or "none", so a failed QCOMPARE names whatever does have the
// focus.
QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("none");
}
} // namespace

class TestSpiConfig : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    // Fixed contents of the window, checked with no adapter plugged in.
    void controls()
    {
        SpiBench b;
        auto* w = openConfig(b);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("SPI Configuration"));
        QStringList list;
        // The list must match in content and order, and since it is not editable, no other value
        // can be typed.
        for (int i = 0; i < w->cmbFrequency->count(); ++i)
            list << w->cmbFrequency->itemText(i);
        QCOMPARE(list, (QStringList{"30 MHz", "15 MHz", "10 MHz", "7.5 MHz", "6 MHz", "5 MHz", "3 MHz", "2 MHz",
                                    "1 MHz", "500 kHz", "100 kHz", "50 kHz", "5 kHz"}));
        QVERIFY(!w->cmbFrequency->isEditable());
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblMode0"))->text(),
                 QStringLiteral("<B>Mode 0:</B> SCLK is low when idle.<BR>Data is sampled on the rising edge of the "
                                "clock and changes on the falling edge. "));
        QCOMPARE(w->findChild<QLabel*>(QStringLiteral("lblMode2"))->text(),
                 QStringLiteral("<B>Mode 2:</B> SCLK is high when idle.<BR>Data is sampled on the falling edge of the "
                                "clock and changes on the rising edge."));
        // A click on an item's text chooses it.
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lblMode3")), Qt::LeftButton);
        QCOMPARE(w->modeIndex(), 3);
    }

    // What the window preselects from the adapter's configuration.
    void preselection_data()
    {
        // cr0, scr and cpsdvsr are the adapter's registers as the simulator is set up; mode, entry
        // and frequency are what the window and bus must show afterwards.
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<int>("cr0");
        QTest::addColumn<int>("scr");
        QTest::addColumn<int>("cpsdvsr");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("frequency");
        // The expected frequencies, in kHz, all fit 60000 / (cpsdvsr × (scr + 1)): 60000 / (2 × 4)
        // = 7500 and 60000 / (60 × 200) = 5. The mode follows the top two bits of cr0, bit 7
        // counting 1 and bit 6 counting 2, so 0xC7 gives mode 3 and 0x47 gives mode 2.
        QTest::newRow("7.5 MHz mode 3") << true << 0xC7 << 3 << 2 << 3 << "7.5 MHz" << 7500;
        // 3750 kHz is stored in SpiFrequency and mode 1 is still taken, but the list keeps 1 MHz
        // because no entry matches.
        QTest::newRow("3750 kHz matches no entry") << true << 0x87 << 7 << 2 << 1 << "1 MHz" << 3750;
        QTest::newRow("5 kHz mode 2") << true << 0x47 << 199 << 60 << 2 << "5 kHz" << 5;
        // The fastest entry, with cr0 0x07 setting neither top bit.
        QTest::newRow("30 MHz mode 0") << true << 0x07 << 0 << 2 << 0 << "30 MHz" << 30000;
        // A zero divisor skips the whole readback: mode 0, 1 MHz and 1000 stay, although cr0 says
        // mode 3.
        QTest::newRow("zero divisor keeps the controls") << true << 0xC7 << 3 << 0 << 0 << "1 MHz" << 1000;
        // Without an adapter the same defaults stand as with the zero divisor.
        QTest::newRow("no adapter") << false << 0 << 0 << 0 << 0 << "1 MHz" << 1000;
    }
    void preselection()
    {
        QFETCH(bool, adapter);
        QFETCH(int, cr0);
        QFETCH(int, scr);
        QFETCH(int, cpsdvsr);
        QFETCH(int, mode);
        QFETCH(QString, entry);
        QFETCH(int, frequency);
        SpiBench b;
        // Default-constructed so that it stays empty in the no-adapter row.
        SpiBench::Plugged plugged;
        if (adapter) {
            plugged = b.plug("CFG1", 0x1000, [&](sim::SimSpiAdapter& s) {
                s.setConfiguration(uint8_t(cr0), uint8_t(scr), uint8_t(cpsdvsr));
            });
            // Clears the packets from plugging in, leaving only what opening the window sends.
            plugged.adapter->clearTranscript();
        }
        // Set before opening, so rows that read nothing back can be told apart from those that do.
        b.frmMain->bus().SpiFrequency = 1000;
        auto* w = openConfig(b);
        QVERIFY(w);
        QCOMPARE(w->modeIndex(), mode);
        QCOMPARE(w->cmbFrequency->currentText(), entry);
        QCOMPARE(b.frmMain->bus().SpiFrequency, frequency);
        // Opening the window sends exactly one packet, {0x01, 0xA6}.
        if (adapter)
            QCOMPARE(plugged.adapter->sentPackets(), (std::vector<Bytes>{{0x01, 0xA6}}));
    }

    // OK sends the clock, then the mode, and shows both; the adapter takes them.
    void okSendsClockThenMode_data()
    {
        // entry is an index into the frequency list. The clock packet carries scr and then cpsdvsr
        // after 0x01, 0xA4, and the mode packet carries cr0 after 0x01, 0xA5.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Bytes>("clockPacket");
        QTest::addColumn<Bytes>("modePacket");
        QTest::addColumn<QString>("clockText");
        QTest::newRow("7.5 MHz mode 3") << 3 << 3 << Bytes{0x01, 0xA4, 0x03, 0x02} << Bytes{0x01, 0xA5, 0xC7}
                                        << "7.5 MHz";
        QTest::newRow("5 kHz mode 2") << 12 << 2 << Bytes{0x01, 0xA4, 0xC7, 0x3C} << Bytes{0x01, 0xA5, 0x47}
                                      << "5 kHz";
        // 0x63 and 0x06 are scr 99 and cpsdvsr 6, and 60000 / (6 × 100) = 100 kHz, which matches
        // the entry.
        QTest::newRow("100 kHz mode 1") << 10 << 1 << Bytes{0x01, 0xA4, 0x63, 0x06} << Bytes{0x01, 0xA5, 0x87}
                                        << "100 kHz";
        // The panel writes 30 MHz as "30.0 MHz", not as the list entry "30 MHz".
        QTest::newRow("30 MHz mode 0") << 0 << 0 << Bytes{0x01, 0xA4, 0x00, 0x02} << Bytes{0x01, 0xA5, 0x07}
                                       << "30.0 MHz";
    }
    void okSendsClockThenMode()
    {
        QFETCH(int, entry);
        QFETCH(int, mode);
        QFETCH(Bytes, clockPacket);
        QFETCH(Bytes, modePacket);
        QFETCH(QString, clockText);
        SpiBench b;
        auto p = b.plug("CFG2");
        const int before = b.frmMain->bus().SpiFrequency;
        auto* w = openConfig(b);
        // Drops the packet sent on opening, so only OK's packets are compared.
        p.adapter->clearTranscript();
        w->cmbFrequency->setCurrentIndex(entry);
        w->rbMode[size_t(mode)]->click();
        w->btnOK->click();
        // The clock goes first and then the mode, each as its own packet.
        QCOMPARE(p.adapter->sentPackets(), (std::vector<Bytes>{clockPacket, modePacket}));
        QCOMPARE(b.bar().panelText(kClock),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">") + clockText + QStringLiteral("</FONT>"));
        QCOMPARE(b.bar().panelText(kMode),
                 QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">MODE %1</FONT>").arg(mode));
        // The adapter's registers take the bytes of the two packets: cr0 from the mode packet, scr
        // and cpsdvsr from the clock packet.
        QCOMPARE(p.adapter->cr0(), modePacket[2]);
        QCOMPARE(p.adapter->scr(), clockPacket[2]);
        QCOMPARE(p.adapter->cpsdvsr(), clockPacket[3]);
        QCOMPARE(b.frmMain->bus().SpiFrequency, before);  // read back only from the adapter
        // QTRY polls until the window is gone, because it may close only after further events run.
        QTRY_VERIFY(!b.frmMain->form(QStringLiteral("frmConfig")));
        QCOMPARE(p.adapter->protocolErrors(), std::vector<std::string>{});
    }

    // A clock packet that does not go out sends no mode; Cancel sends
    // nothing. Either way the window ends and the panels stay.
    void shortSendAndCancel()
    {
        SpiBench b;
        auto p = b.plug("CFG3");
        // Panel texts from before, to show that neither the failed OK nor Cancel changes them.
        const QString clock = b.bar().panelText(kClock);
        const QString mode = b.bar().panelText(kMode);
        auto* w = openConfig(b);
        p.adapter->clearTranscript();
        w->cmbFrequency->setCurrentIndex(0);
        w->rbMode[3]->click();
        p.adapter->injectFault(sim::SimSpiAdapter::Fault::ShortSend, 2);
        w->btnOK->click();
        QCOMPARE(p.adapter->sentPackets().size(), size_t(1));  // the clock packet, cut short
        // With the clock packet failed, neither panel is updated, yet the window still closes
        // below.
        QCOMPARE(b.bar().panelText(kClock), clock);
        QCOMPARE(b.bar().panelText(kMode), mode);
        QTRY_VERIFY(!b.frmMain->form(QStringLiteral("frmConfig")));

        w = openConfig(b);
        // A changed selection must still send nothing on Cancel.
        p.adapter->clearTranscript();
        w->cmbFrequency->setCurrentIndex(0);
        w->btnCancel->click();
        QVERIFY(p.adapter->sentPackets().empty());
        QCOMPARE(b.bar().panelText(kClock), clock);
        QTRY_VERIFY(!b.frmMain->form(QStringLiteral("frmConfig")));
        // Cancel removes the MDI sub-window that held the form as well as the form itself.
        QTRY_VERIFY(b.frmMain->mdiArea()->subWindowList().isEmpty());
    }

    // The focus starts on the mode the adapter has.
    void focusStartsOnTheCheckedMode_data()
    {
        QTest::addColumn<bool>("adapter");
        QTest::addColumn<int>("cr0");
        QTest::addColumn<QString>("focus");
        QTest::newRow("mode 1") << true << 0x87 << "rbMode1";
        QTest::newRow("mode 3") << true << 0xC7 << "rbMode3";
        QTest::newRow("mode 0") << true << 0x07 << "rbMode0";
        QTest::newRow("no adapter") << false << 0 << "rbMode0";
    }
    void focusStartsOnTheCheckedMode()
    {
        QFETCH(bool, adapter);
        QFETCH(int, cr0);
        QFETCH(QString, focus);
        SpiBench b;
        SpiBench::Plugged plugged;
        if (adapter)
            plugged = b.plug("CFG5", 0x1000, [&](sim::SimSpiAdapter& s) { s.setConfiguration(uint8_t(cr0), 29, 2); });
        // The focus can only be checked once the main window is active.
        QVERIFY(showMain(b));
        auto* w = openConfig(b);
        QVERIFY(w);
        // Lets the window's own focus handling run before the focus is read.
        settleEvents();
        QCOMPARE(focusName(), focus);
        // The digit at the end of the object name is the mode index, so "rbMode3" checks
        // rbMode[3].
        QVERIFY(w->rbMode[size_t(focus.back().digitValue())]->isChecked());
    }

    // Return, or Enter on the keypad, presses OK wherever the focus is in
    // the window, and Cancel when Cancel has the focus.
    void returnPressesOk_data()
    {
        // packets is what the key must send: OK's two packets, or none when Cancel has the focus.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<std::vector<Bytes>>("packets");
        // Entry 10 (100 kHz) and mode 2, as the test body selects them.
        const std::vector<Bytes> ok{{0x01, 0xA4, 0x63, 0x06}, {0x01, 0xA5, 0x47}};
        QTest::newRow("frequency list, Return") << "cmbFrequency" << int(Qt::Key_Return) << ok;
        QTest::newRow("frequency list, Enter") << "cmbFrequency" << int(Qt::Key_Enter) << ok;
        QTest::newRow("Mode 2, Return") << "rbMode2" << int(Qt::Key_Return) << ok;
        QTest::newRow("Mode 0, Return") << "rbMode0" << int(Qt::Key_Return) << ok;
        QTest::newRow("OK, Return") << "btnOK" << int(Qt::Key_Return) << ok;
        // With Cancel focused, Return presses Cancel: no packets go out and the window still
        // closes.
        QTest::newRow("Cancel, Return") << "btnCancel" << int(Qt::Key_Return) << std::vector<Bytes>{};
    }
    void returnPressesOk()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(std::vector<Bytes>, packets);
        SpiBench b;
        auto p = b.plug("CFG6");
        QVERIFY(showMain(b));
        const QString clock = b.bar().panelText(kClock);
        auto* w = openConfig(b);
        QVERIFY(w);
        settleEvents();
        w->cmbFrequency->setCurrentIndex(10);  // 100 kHz
        w->rbMode[2]->click();
        // The control is found by object name, so each row's name must match a widget of the form.
        auto* control = w->findChild<QWidget*>(focus);
        QVERIFY(control);
        control->setFocus();
        // Confirms that the focus took, so the key arrives where the row says.
        QCOMPARE(focusName(), focus);
        // Cleared after opening, so only the packets caused by the key are counted.
        p.adapter->clearTranscript();
        // The key goes to the main window's handle and reaches whatever has the focus; Enter is
        // sent with the keypad modifier, so it stands for the keypad key.
        QTest::keyClick(b.frmMain->windowHandle(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier
                                                                                      : Qt::NoModifier);
        QCOMPARE(p.adapter->sentPackets(), packets);
        QCOMPARE(b.bar().panelText(kClock),
                 packets.empty() ? clock
                                 : QStringLiteral("<P align=\"center\"><FONT color=\"clBlue\">100 kHz</FONT>"));
        // Closing may lag behind the key press, so the check polls for up to three seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!b.frmMain->form(QStringLiteral("frmConfig")), 3000);
    }
};

// Generates main for this class; the .moc include that follows is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(TestSpiConfig)
#include "test_spi_config.moc"
