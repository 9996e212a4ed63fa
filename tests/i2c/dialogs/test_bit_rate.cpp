// The I²C Frequency dialog: frequency and SCL counts both ways, the bit-rate
// command it sends with OK, and the frequency panel.

#include "dialogs_bench.h"

#include "i2c/dialogs/frm_bit_rate.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using i2c::I2cClockState;
using i2c::TfrmBitRate_ARM;
namespace bitrate = i2c::bitrate;

namespace {
// These are the adapter clock rates: 60 MHz for product 0x1000 and 72 MHz for 0x200C, as
// okSendsCounts checks against the bus.
constexpr int k60 = 60000000;
constexpr int k72 = 72000000;

// The event goes through sendEvent, so it is handled before the next line runs. The dialog's
// focus-in and focus-out handling therefore runs without the window system having to grant real
// focus.
void focus(QWidget* w, bool in)
{
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// The menu handler creates or shows the dialog, and it is then looked up by form name.
// qobject_cast returns null if there is no such form or it has another type, which every caller
// checks with QVERIFY.
TfrmBitRate_ARM* openDialog(DialogBench& b)
{
    b.frmMain->BitRateClick();
    return qobject_cast<TfrmBitRate_ARM*>(b.frmMain->form(QStringLiteral("frmBitRate_ARM")));
}
} // namespace

class TestBitRate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frequencyToCounts_data();
    void frequencyToCounts();
    void countsToFrequency_data();
    void countsToFrequency();
    void okSendsCounts_data();
    void okSendsCounts();
    void spinEditsFollowOnlyWithFocus();
    void failedReplyKeepsPanel();
    void closeOnlyHides();
};

// The counts total clock / frequency, rounded with halves to even, and split between high and low.
// The frequency kept is clock / total with the fraction dropped: 60 000 000 / 192 000 = 312.5 →
// 312, giving 156/156, and 60 000 000 / 312 = 192307.69 → 192307.
void TestBitRate::frequencyToCounts_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("frequencySet");

    QTest::newRow("400 kHz, 60 MHz") << k60 << 400000 << 75 << 75 << 400000;
    QTest::newRow("100 kHz, 60 MHz") << k60 << 100000 << 300 << 300 << 100000;
    QTest::newRow("100 kHz, 72 MHz") << k72 << 100000 << 360 << 360 << 100000;
    // 312.5: halves to even keep 312 (half up would give 313).
    QTest::newRow("tie stays even") << k60 << 192000 << 156 << 156 << 192307;
    // 187.5 goes up to the even 188.
    QTest::newRow("tie goes up to even") << k60 << 320000 << 94 << 94 << 319148;
    // The total is 125 counts, which is odd, so high gets 62 and low gets the remaining 63.
    QTest::newRow("odd total, low gets the rest") << k60 << 480000 << 62 << 63 << 480000;
    // 60 000 000 / 458 = 131004, which is 65502 each and still fits 16 bits. 457 Hz would need
    // 131291, so both counts clamp to 65535, and 60 000 000 / 131070 = 457.77 → 457.
    QTest::newRow("458 Hz still fits") << k60 << 458 << 65502 << 65502 << 458;
    QTest::newRow("457 Hz clamped") << k60 << 457 << 65535 << 65535 << 457;
    // Any slower request reports the slowest reachable rate: 457 Hz at 60 MHz and 549 Hz at 72
    // MHz.
    QTest::newRow("100 Hz clamped, 60 MHz") << k60 << 100 << 65535 << 65535 << 457;
    QTest::newRow("100 Hz clamped, 72 MHz") << k72 << 100 << 65535 << 65535 << 549;
    QTest::newRow("1 Hz clamped") << k60 << 1 << 65535 << 65535 << 457;
    // 24 counts, 12 each, is the least allowed. 2.6 MHz would need 23 counts and is raised to 24,
    // so the result stays at 2.5 MHz, and 72 MHz / 24 gives 3 MHz.
    QTest::newRow("2.5 MHz, least counts") << k60 << 2500000 << 12 << 12 << 2500000;
    QTest::newRow("2.6 MHz clamped") << k60 << 2600000 << 12 << 12 << 2500000;
    QTest::newRow("7 digits clamped, 72 MHz") << k72 << 9999999 << 12 << 12 << 3000000;
}

void TestBitRate::frequencyToCounts()
{
    QFETCH(int, clock);
    QFETCH(int, frequency);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, frequencySet);
    const I2cClockState s = bitrate::countsFromFrequency(clock, frequency);
    QCOMPARE(int(s.SCLH), high);
    QCOMPARE(int(s.SCLL), low);
    QCOMPARE(s.I2CFrequency, frequencySet);
}

// Here the frequency is clock / (high + low) rounded with halves to even: 60 000 000 / 512 =
// 117187.5 → 117188, and 13 + 12 = 25 counts give 2.4 MHz.
void TestBitRate::countsToFrequency_data()
{
    QTest::addColumn<int>("clock");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("frequency");

    QTest::newRow("300/300") << k60 << 300 << 300 << 100000;
    QTest::newRow("150/150") << k60 << 150 << 150 << 200000;
    // 39062.5: halves to even stay at 39062 (qRound would give 39063).
    QTest::newRow("768/768 tie stays even") << k60 << 768 << 768 << 39062;
    QTest::newRow("256/256 tie goes up to even") << k60 << 256 << 256 << 117188;
    QTest::newRow("768/768, 72 MHz") << k72 << 768 << 768 << 46875;
    QTest::newRow("13/12") << k60 << 13 << 12 << 2400000;
    QTest::newRow("largest counts, 72 MHz") << k72 << 65535 << 65535 << 549;
}

void TestBitRate::countsToFrequency()
{
    QFETCH(int, clock);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, frequency);
    QCOMPARE(bitrate::frequencyFromCounts(clock, high, low), frequency);
}

// Typing a frequency into the real dialog and pressing OK: the counts shown,
// the bytes the adapter gets, the panel and the state the status bar keeps.
void TestBitRate::okSendsCounts_data()
{
    // Each row's packet is "01 D0" followed by the high and then the low count as big-endian
    // 16-bit values: 75 is 00 4B, 360 is 01 68, and 65535 is FF FF.
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveEdit");  // false: OK straight from the edit
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("packet");
    QTest::addColumn<QString>("panel");

    QTest::newRow("400 kHz, 60 MHz") << 0x1000 << "400000" << true << 75 << 75 << "400000"
                                     << "01 D0 00 4B 00 4B" << "400 kHz";
    QTest::newRow("100 kHz, 72 MHz") << 0x200C << "100000" << true << 360 << 360 << "100000"
                                     << "01 D0 01 68 01 68" << "100 kHz";
    QTest::newRow("OK without leaving") << 0x1000 << "192000" << false << 156 << 156 << "192307"
                                        << "01 D0 00 9C 00 9C" << "192 kHz";
    QTest::newRow("100 Hz clamped") << 0x1000 << "100" << true << 65535 << 65535 << "457"
                                    << "01 D0 FF FF FF FF" << "457 Hz";
    QTest::newRow("too fast, 72 MHz") << 0x200C << "9999999" << true << 12 << 12 << "3000000"
                                      << "01 D0 00 0C 00 0C" << "3.0 MHz";
    // Typing 0 or nothing leaves the counts at the 300/300 reported on plug, and OK still sends
    // them. At 72 MHz, 72 000 000 / 600 = 120000, so the panel reads "120 kHz".
    QTest::newRow("0 changes nothing") << 0x1000 << "0" << true << 300 << 300 << "100000"
                                       << "01 D0 01 2C 01 2C" << "100 kHz";
    QTest::newRow("empty changes nothing") << 0x200C << "" << true << 300 << 300 << "120000"
                                           << "01 D0 01 2C 01 2C" << "120 kHz";
}

void TestBitRate::okSendsCounts()
{
    QFETCH(int, productId);
    QFETCH(QString, typed);
    QFETCH(bool, leaveEdit);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(QString, shown);
    QFETCH(QString, packet);
    QFETCH(QString, panel);

    // The product id chooses the simulated clock; the bench matches both ids, so either one is
    // listed.
    DialogBench b{uint16_t(productId)};
    QCOMPARE(b.frmMain->bus().I2CClock(), productId == 0x200C ? k72 : k60);
    TfrmBitRate_ARM* dlg = openDialog(b);
    QVERIFY(dlg);
    QVERIFY(dlg->isVisible());
    QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dlg->windowTitle(), QString::fromUtf8("I²C Frequency"));
    // The adapter reported 300/300 when it was plugged.
    QCOMPARE(dlg->edtFrequency->text(), QString::number(b.frmMain->bus().I2CClock() / 600));
    QCOMPARE(dlg->spnSCLh->value(), 300);

    dlg->edtFrequency->clear();
    // keyClicks types character by character, so the edit's own input handling runs as it would
    // for a user.
    QTest::keyClicks(dlg->edtFrequency, typed);
    // Leaving the edit converts the text into counts and shows the frequency that was actually
    // reached. This must not send anything; only OK talks to the adapter.
    if (leaveEdit) {
        focus(dlg->edtFrequency, false);
        QCOMPARE(dlg->spnSCLh->value(), high);
        QCOMPARE(dlg->spnSCLl->value(), low);
        QCOMPARE(dlg->edtFrequency->text(), shown);
        QVERIFY(b.adapter->sentPackets().empty());
    }
    dlg->btnOK->click();
    QCOMPARE(b.sent(), packet);
    QCOMPARE(int(b.adapter->sclHighCount()), high);
    QCOMPARE(int(b.adapter->sclLowCount()), low);
    QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), panel);
    QCOMPARE(b.colour(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("clBlue"));
    // The reference reads the bus's live state, so every later check sees the state as it is after
    // OK.
    const I2cClockState& s = b.frmMain->bus().clockState();
    QCOMPARE(int(s.SCLH), high);
    QCOMPARE(int(s.SCLL), low);
    QCOMPARE(QString::number(s.I2CFrequency), shown);
    QVERIFY(b.adapter->protocolErrors().empty());

    // OK releases the dialog; the next click makes a fresh one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // OK releases the dialog with a deferred delete. Once the posted deletes are flushed, the form
    // lookup must come back empty.
    QVERIFY(!b.frmMain->form(QStringLiteral("frmBitRate_ARM")));
}

// Without focus a spin box change is ignored. With focus, 768/768 becomes 60 000 000 / 1536 =
// 39062.5 → 39062 in both the edit and the bus state.
void TestBitRate::spinEditsFollowOnlyWithFocus()
{
    DialogBench b;
    TfrmBitRate_ARM* dlg = openDialog(b);
    QVERIFY(dlg);

    // Without the focus a change is not followed.
    dlg->spnSCLh->setValue(150);
    QCOMPARE(dlg->edtFrequency->text(), QStringLiteral("100000"));
    QCOMPARE(int(b.frmMain->bus().clockState().SCLH), 300);

    focus(dlg->spnSCLh, true);
    dlg->spnSCLh->setValue(768);
    focus(dlg->spnSCLh, false);
    focus(dlg->spnSCLl, true);
    dlg->spnSCLl->setValue(768);
    focus(dlg->spnSCLl, false);
    QCOMPARE(dlg->edtFrequency->text(), QStringLiteral("39062"));
    const I2cClockState& s = b.frmMain->bus().clockState();
    QCOMPARE(s.I2CFrequency, 39062);
    QCOMPARE(int(s.SCLH), 768);
    QCOMPARE(int(s.SCLL), 768);

    // s still refers to the live state, so this shows that the unfocused change never reached it.
    // OK then sends the kept 768/768 (03 00 03 00), not the 12 shown in the box.
    dlg->spnSCLl->setValue(12);  // focus gone again
    QCOMPARE(int(s.SCLL), 768);

    dlg->btnOK->click();
    QCOMPARE(b.sent(), QStringLiteral("01 D0 03 00 03 00"));
    QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("39 kHz"));
}

// edtFrequencyExit is called directly instead of through a focus event. With an empty reply the
// packet still goes out, but the panel keeps "100 kHz", and the dialog is still released.
void TestBitRate::failedReplyKeepsPanel()
{
    DialogBench b;
    TfrmBitRate_ARM* dlg = openDialog(b);
    QVERIFY(dlg);
    dlg->edtFrequency->setText(QStringLiteral("400000"));
    dlg->edtFrequencyExit();
    b.adapter->injectFault(sim::SimI2cAdapter::Fault::EmptyReply);
    dlg->btnOK->click();
    QCOMPARE(b.sent(), QStringLiteral("01 D0 00 4B 00 4B"));
    QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("100 kHz"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!b.frmMain->form(QStringLiteral("frmBitRate_ARM")));
}

// Close only hides the dialog: after the deferred deletes the same object comes back, still
// showing 75. The bus state keeps the 400000 from leaving the edit, while nothing is sent and the
// panel stays at 100 kHz.
void TestBitRate::closeOnlyHides()
{
    DialogBench b;
    TfrmBitRate_ARM* dlg = openDialog(b);
    QVERIFY(dlg);
    dlg->edtFrequency->setText(QStringLiteral("400000"));
    dlg->edtFrequencyExit();
    dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(b.adapter->sentPackets().empty());
    QCOMPARE(b.frmMain->bus().clockState().I2CFrequency, 400000);
    QCOMPARE(openDialog(b), dlg);
    QVERIFY(dlg->isVisible());
    QCOMPARE(dlg->spnSCLh->value(), 75);
    QCOMPARE(b.panel(HtmlStatusBar::StatusPanelFrequency), QStringLiteral("100 kHz"));
}

QTEST_MAIN(TestBitRate)
#include "test_bit_rate.moc"
