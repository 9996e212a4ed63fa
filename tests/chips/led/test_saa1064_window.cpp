// The SAA1064 window end to end: opened from the Device menu of a real main
// window on the simulated adapter, clicked, and checked against the chip
// model, the packets on the wire, the status panel and the data files.

#include "chips/kit/address_combo.h"
#include "chips/kit/hex_lamp_display.h"
#include "chips/led/current_driver_windows.h"
#include "chips/led/frm_saa1064.h"
#include "chips/led/status_lamp.h"
#include "shell/i2c/main_bench.h"
#include "sim/saa1064.h"
#include "widgets/auto_write_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>

using i2c::TfrmSAA1064;
using Bytes = std::vector<uint8_t>;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// Drives the SAA1064 window the way a user would, through a bench that registers the
// current-driver windows, builds the Device menu, plugs in the simulated adapter and attaches a
// chip model at 0x39. Each test opens the window from the menu and clicks its boxes, buttons and
// menus. It then compares the window's fields, the packets the adapter recorded, the chip model's
// registers, the status panel and the files in a temporary directory. Opening clears the
// transcript and the recorded dialogs, so an expected packet list holds only what the test caused.
// File dialogs are answered from queued names, and a data file is these 15 signature bytes
// followed by the address, control and four digit bytes.
const QByteArray kSignature("SAA1064datafile");

// Owns the plugged adapter, the chip model and the temporary directory for one test; each test
// builds its own, so every test gets a fresh main window and chip.
struct SaaBench : MainBench {
    Plugged plugged;
    // The model answers at 7-bit address 0x39; shifted left one place this is 0x72, the address
    // byte seen in the expected packets.
    std::shared_ptr<sim::Saa1064> chip = std::make_shared<sim::Saa1064>(0x39);   // 0x72
    QTemporaryDir dir;

    SaaBench()
    {
        // The window is registered, then the Device menu built, then the adapter plugged and the
        // chip attached to it; open() later looks the item up in that menu by name.
        i2c::registerCurrentDriverWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        plugged = plug();
        plugged.adapter->attach(chip);
    }
    sim::SimI2cAdapter& adapter() { return *plugged.adapter; }

    // Opens the window as the menu would and aborts the whole run with qFatal if the item is
    // missing or disabled or no form appears. settle() lets the triggered action finish before the
    // form is looked up, and the transcript and service records are cleared last so that opening's
    // own traffic never shows in a test's comparisons.
    TfrmSAA1064* open()
    {
        QAction* action = frmMain->deviceItem(QStringLiteral("mnuSAA1064"));
        if (!action || !action->isEnabled())
            qFatal("SAA1064 item not available");
        action->trigger();
        settle();
        auto* w = qobject_cast<TfrmSAA1064*>(frmMain->form(QStringLiteral("frmSAA1064")));
        if (!w)
            qFatal("no SAA1064 window");
        adapter().clearTranscript();
        services.clear();
        return w;
    }
    // The user picks an address item.
    static void choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, which Qt raises only for user choices, so
        // the signal is emitted by hand to reach the window's handler.
        Q_EMIT combo->activated(index);
    }
    // Index 1 of the address list is 0x72, the chip's address, as creationAndControlRegister
    // checks; index 0 leaves the window on 0x70, where nothing answers.
    TfrmSAA1064* openAt72()
    {
        TfrmSAA1064* w = open();
        choose(w->cmbAddress, 1);
        return w;
    }
    std::vector<Bytes> sent() { return adapter().sentPackets(); }
    QString path(const QString& name) { return dir.filePath(name); }
    void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(path(name));
        // QVERIFY here returns only from this helper; the calling test goes on, and its later
        // checks show the failure.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString& name)
    {
        QFile f(path(name));
        // A missing or unreadable file gives an empty array instead of a failure, which the
        // caller's comparison then catches.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Builds a data file image: the signature followed by the given bytes, so six bytes give the full
// 21-byte file and fewer give a short one.
QByteArray record(const Bytes& tail)
{
    QByteArray b = kSignature;
    for (uint8_t v : tail)
        b.append(char(v));
    return b;
}

} // namespace

// Each slot builds its own bench, so no state carries over between tests.
class TestSaa1064Window : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creationAndControlRegister()
    {
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        QCOMPARE(w->windowTitle(), QStringLiteral("SAA1064 LED Driver"));
        // Four address items; openAt72 has already chosen index 1, so DeviceAddress is 0x72 and
        // choosing the address sent nothing.
        QCOMPARE(w->cmbAddress->count(), 4);
        QCOMPARE(w->DeviceAddress, uint8_t(0x72));
        // In static mode only the first two digit groups are shown.
        QVERIFY(w->grbDigit[2]->isHidden());
        QCOMPARE(w->edtControl->text(), QStringLiteral("00"));
        QVERIFY(b.sent().empty());

        // Dynamic mode shows digits 3 and 4 and writes the control register.
        QTest::mouseClick(w->chbControl[0], Qt::LeftButton);
        QVERIFY(!w->grbDigit[2]->isHidden());
        // Auto Write sends just the control register: after the address come the instruction byte
        // 0x00 and the control byte 0x01, two bytes as the length 0x02 says.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, 0x72, 0x00, 0x01}}));
        QCOMPARE(b.chip->control(), uint8_t(0x01));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));

        // Position 7 with all four boxes: 0x7F, 21 mA.
        for (int i = 1; i < 4; ++i)
            QTest::mouseClick(w->chbControl[size_t(i)], Qt::LeftButton);
        // The slider holds the current position in bits 4 to 6: the four boxes give 0x0F and
        // position 7 adds 0x70, making 0x7F. The current shown is 3 mA per step, 21 here and 3 at
        // position 1 in the round trip.
        w->trbBright->setValue(7);
        QCOMPARE(w->ControlByte, uint8_t(0x7F));
        QCOMPARE(w->edtControl->text(), QStringLiteral("7F"));
        QCOMPARE(w->ledCurrent->intValue(), 21);
        QCOMPARE(b.chip->control(), uint8_t(0x7F));

        // Unticking hides the digits again; their bytes stay.
        QTest::mouseClick(w->chbDigit[3][size_t(2)], Qt::LeftButton);
        QTest::mouseClick(w->chbControl[0], Qt::LeftButton);
        QVERIFY(w->grbDigit[3]->isHidden());
        QCOMPARE(w->DigitBytes[3], uint8_t(0x04));
        QCOMPARE(b.chip->digit(4), uint8_t(0x04));
    }

    void digitsAndWriteAll()
    {
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        // With Auto Write off, the clicks only change the window.
        w->chbEnabled->setAutoWrite(false);
        QTest::mouseClick(w->chbDigit[0][size_t(0)], Qt::LeftButton);
        QTest::mouseClick(w->chbDigit[0][size_t(7)], Qt::LeftButton);
        QTest::mouseClick(w->chbDigit[1][size_t(1)], Qt::LeftButton);
        // Bits 0 and 7 of the first digit make 0x81; the second digit gets bit 1, 0x02, and
        // LastRegister becomes 2, the chip's number for that digit.
        QCOMPARE(w->edtDigit[0]->text(), QStringLiteral("81"));
        QCOMPARE(w->LastRegister, 2);
        QVERIFY(b.sent().empty());   // Auto Write off

        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        // Length 6: the instruction byte and five data bytes.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x06, 0x72, 0x00, 0x00, 0x81, 0x02, 0x00, 0x00}}));
        QCOMPARE(b.chip->digit(1), uint8_t(0x81));
        QCOMPARE(b.chip->digit(2), uint8_t(0x02));
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        // Every reply byte of the write was read from the adapter.
        QCOMPARE(b.adapter().pendingReplyBytes(), size_t(0));

        // A short send of Write All records 170 and leaves Auto Write alone.
        b.adapter().injectFault(Fault::ShortSend, 3);
        QTest::mouseClick(w->btnWrite, Qt::LeftButton);
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        // The box was unticked beforehand by setAutoWrite(false); this shows the failed Write All
        // did not tick it again.
        QVERIFY(!w->chbEnabled->isChecked());
    }

    void failedAutoWriteUnticks()
    {
        SaaBench b;
        TfrmSAA1064* w = b.open();   // 0x70: nobody there
        // Auto Write is on by default, so the click writes at once, and at 0x70 the chip model at
        // 0x72 does not acknowledge.
        QTest::mouseClick(w->chbDigit[1][size_t(3)], Qt::LeftButton);
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        // A failed automatic write unticks Auto Write, and its caption follows.
        QVERIFY(!w->chbEnabled->isChecked());
        QCOMPARE(w->chbEnabled->text(), QStringLiteral("Auto Write Off"));
        // A second click therefore sends nothing: the transcript still holds only the one refused
        // packet.
        QTest::mouseClick(w->chbDigit[1][size_t(4)], Qt::LeftButton);
        QCOMPARE(b.sent().size(), size_t(1));
    }

    void readStatus()
    {
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        QTest::mouseClick(w->btnRead, Qt::LeftButton);
        // A read sends only the read address 0x73, which is the write address with its low bit
        // set.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x20, 0x00, 0x01, 0x73}}));
        QVERIFY(w->ledStatus->isLit());   // power-reset flag after power-on
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        // The first read cleared the model's flag, so the second read finds it off and the lamp
        // goes out.
        QTest::mouseClick(w->btnRead, Qt::LeftButton);
        QVERIFY(!w->ledStatus->isLit());

        // A failed read never changes the lamp; a short send records 170.
        b.chip->powerOn();
        b.adapter().injectFault(Fault::EmptyReply);
        QTest::mouseClick(w->btnRead, Qt::LeftButton);
        QVERIFY(!w->ledStatus->isLit());
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        b.adapter().injectFault(Fault::ShortSend, 2);
        QTest::mouseClick(w->btnRead, Qt::LeftButton);
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        QVERIFY(!w->ledStatus->isLit());
    }

    void saveAndOpenRoundTrip()
    {
        SaaBench b;
        TfrmSAA1064* w = b.open();
        // Index 2 is 0x74, where no chip answers; Auto Write is turned off next so that the clicks
        // send nothing.
        SaaBench::choose(w->cmbAddress, 2);   // 0x74
        w->chbEnabled->setAutoWrite(false);
        // Control 0x17: dynamic mode, both digit pairs, current position 1.
        for (int bit = 0; bit < 3; ++bit)
            QTest::mouseClick(w->chbControl[size_t(bit)], Qt::LeftButton);
        // Boxes 0 to 2 give 0x07 and position 1 adds 0x10, which is 0x17.
        w->trbBright->setValue(1);
        QCOMPARE(w->ControlByte, uint8_t(0x17));
        const uint8_t digits[4] = {0x3F, 0x06, 0x5B, 0x4F};
        // Each digit is built by ticking the boxes of its set bits, so 0x3F ticks boxes 0 to 5.
        for (int d = 0; d < 4; ++d)
            for (int bit = 0; bit < 8; ++bit)
                if ((digits[d] >> bit) & 1)
                    QTest::mouseClick(w->chbDigit[size_t(d)][size_t(bit)], Qt::LeftButton);

        // Over a longer file: the file afterwards is the record alone.
        b.writeFile(QStringLiteral("a.mem"), QByteArray(40, 'z'));
        // The next save dialog returns this path; the 40-byte file must end up as the 21-byte
        // record.
        b.services.saveNames.enqueue(b.path(QStringLiteral("a.mem")));
        w->mnuSaveAs->trigger();
        QCOMPARE(b.services.saveDialogs.last().title, QStringLiteral("Save SAA1064 Data As"));
        // Saved layout after the signature: address, control, then the four digits.
        QCOMPARE(b.readFile(QStringLiteral("a.mem")), record({0x74, 0x17, 0x3F, 0x06, 0x5B, 0x4F}));

        // A fresh window opens it: every value back, caption the file name,
        // the current display too, and one Write All with Auto Write on.
        w->mnuCloseClick();
        // mnuCloseClick leaves the window to deferred deletion; delivering DeferredDelete events
        // now destroys it, so open() builds a fresh window instead of finding the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        b.settle();
        TfrmSAA1064* v = b.open();
        b.services.openNames.enqueue(b.path(QStringLiteral("a.mem")));
        v->mnuOpen->trigger();
        QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open SAA1064 Data File"));
        // "All files" shows files without an extension too.
        QCOMPARE(b.services.openDialogs.last().filter, QStringLiteral("Mem files (*.mem);;All files (*)"));
        QCOMPARE(v->windowTitle(), QStringLiteral("a.mem"));
        QCOMPARE(v->cmbAddress->currentText(), QStringLiteral("0x74"));
        QCOMPARE(v->DeviceAddress, uint8_t(0x74));
        QCOMPARE(v->edtControl->text(), QStringLiteral("17"));
        QCOMPARE(v->edtDigit[2]->text(), QStringLiteral("5B"));
        QCOMPARE(v->trbBright->value(), 1);
        // Position 1 gives 3 mA.
        QCOMPARE(v->ledCurrent->intValue(), 3);
        QVERIFY(v->chbControl[2]->isChecked() && !v->chbControl[3]->isChecked());
        // 0x4F has bit 6 set and bit 7 clear.
        QVERIFY(v->chbDigit[3][size_t(6)]->isChecked() && !v->chbDigit[3][size_t(7)]->isChecked());
        QVERIFY(!v->grbDigit[3]->isHidden());
        QVERIFY(v->chbEnabled->isChecked());
        // The load's Write All goes to the loaded address 0x74 and carries all five register
        // values.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x06, 0x74, 0x00, 0x17, 0x3F, 0x06, 0x5B, 0x4F}}));
    }

    // Rows: the file's bytes, the panel text expected (empty means it is not checked), whether one
    // message box appears, and whether the values are taken. A full file is 15 signature bytes
    // plus six, 21 in all. Files of 10, 19 and 20 bytes are too short and get a message, a foreign
    // signature of full length gets only the panel note, and a full file with address 0x71 is
    // taken but its address refused.
    void openRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<bool>("message");
        QTest::addColumn<bool>("taken");
        QTest::newRow("cancelled") << QByteArray() << QString() << false << false;
        QTest::newRow("foreign signature") << QByteArray(21, 'x')
                                           << QStringLiteral("<FONT color=\"clBlack\"> Invalid Data File</FONT>") << false
                                           << false;
        QTest::newRow("10 bytes") << kSignature.left(10) << QString() << true << false;
        QTest::newRow("19 bytes") << record({0x72, 0x01, 0x02, 0x03}) << QString() << true << false;
        QTest::newRow("20 bytes") << record({0x72, 0x01, 0x02, 0x03, 0x04}) << QString() << true << false;
        QTest::newRow("address 0x71") << record({0x71, 0x01, 0x02, 0x03, 0x04, 0x05})
                                      << QStringLiteral("<FONT color=\"clBlack\"> Invalid address in datafile</FONT>")
                                      << false << true;
    }
    void openRefusesBadFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, panel);
        QFETCH(bool, message);
        QFETCH(bool, taken);
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        // Auto Write off here, so that a loaded file's Write All does not
        // replace the message; the round trip shows the write.
        w->chbEnabled->setAutoWrite(false);
        const QString title = w->windowTitle();
        // The cancelled row answers the dialog with an empty name and writes no file.
        if (QTest::currentDataTag() == QLatin1String("cancelled")) {
            b.services.openNames.enqueue(QString());
        } else {
            b.writeFile(QStringLiteral("f.mem"), file);
            b.services.openNames.enqueue(b.path(QStringLiteral("f.mem")));
        }
        w->mnuOpen->trigger();
        // Auto Write was off before the dialog and stays off after it, whatever the outcome.
        QVERIFY(!w->chbEnabled->isChecked());
        QCOMPARE(w->chbEnabled->text(), QStringLiteral("Auto Write Off"));
        QCOMPARE(b.services.messages.size(), message ? 1 : 0);
        // Rows with an empty panel text leave the panel unchecked.
        if (!panel.isEmpty())
            QCOMPARE(b.bar().panelText(0), panel);
        QCOMPARE(w->DeviceAddress, uint8_t(0x72));   // kept in every case
        // Taken rows show the file's name and values; control 0x01 and digit 4's 0x05 come from
        // the record.
        if (taken) {
            QCOMPARE(w->windowTitle(), QStringLiteral("f.mem"));
            QCOMPARE(w->edtDigit[3]->text(), QStringLiteral("05"));
            QCOMPARE(w->ControlByte, uint8_t(0x01));
        } else {
            QCOMPARE(w->windowTitle(), title);
            QCOMPARE(w->edtControl->text(), QStringLiteral("00"));
        }
        // Nothing is sent in any row, because Auto Write was off.
        QVERIFY(b.sent().empty());
    }

    // With Auto Write on the file's values go out at once, to the window's
    // own address; the write's status must not hide that the file's
    // address was refused.
    void badAddressStaysShownAfterTheAutoWrite()
    {
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        QVERIFY(w->chbEnabled->isChecked());
        b.writeFile(QStringLiteral("f.mem"), record({0x71, 0x01, 0x02, 0x03, 0x04, 0x05}));
        b.services.openNames.enqueue(b.path(QStringLiteral("f.mem")));
        w->mnuOpen->trigger();
        // The record's control and digits go out, but to 0x72, the window's address, since 0x71
        // was refused.
        QCOMPARE(b.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x06, 0x72, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05}}));
        QCOMPARE(b.chip->digit(4), uint8_t(0x05));
        QCOMPARE(b.bar().panelText(0), QStringLiteral("<FONT color=\"clBlack\"> Invalid address in datafile</FONT>"));
        QCOMPARE(w->DeviceAddress, uint8_t(0x72));
        // A write that fails shows its failure: that is never hidden.
        b.adapter().injectFault(Fault::ShortSend, 3);
        // The same file again, now with the send cut short: the failure replaces the address note
        // in the panel.
        b.services.openNames.enqueue(b.path(QStringLiteral("f.mem")));
        w->mnuOpen->trigger();
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
    }

    void openRestoresAutoWriteOnEveryPath()
    {
        // A short file fails after the dialog: Auto Write is back on and
        // nothing changed or went out.
        SaaBench b;
        TfrmSAA1064* w = b.openAt72();
        // Signature plus three bytes, 18 in all, too short to load.
        b.writeFile(QStringLiteral("s.mem"), record({0x72, 0x01, 0x02}));
        b.services.openNames.enqueue(b.path(QStringLiteral("s.mem")));
        w->mnuOpen->trigger();
        // Auto Write, on before the dialog, is on again after the failed load, caption included.
        QVERIFY(w->chbEnabled->isChecked());
        QCOMPARE(w->chbEnabled->text(), QStringLiteral("Auto Write On"));
        QCOMPARE(w->windowTitle(), QStringLiteral("SAA1064 LED Driver"));
        QVERIFY(b.sent().empty());
        // A cancelled dialog also leaves Auto Write on and sends nothing.
        b.services.openNames.enqueue(QString());
        w->mnuOpen->trigger();
        QVERIFY(w->chbEnabled->isChecked());
        QVERIFY(b.sent().empty());
    }
};

QTEST_MAIN(TestSaa1064Window)
#include "test_saa1064_window.moc"
