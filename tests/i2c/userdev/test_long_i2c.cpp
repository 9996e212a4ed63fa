// The User Definable Device window opened from the Device menu of a real
// main window on the simulated adapter, with its register chip on the bench.

#include "core/hex_text.h"
#include "shell/i2c/main_bench.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/userdev_windows.h"
#include "sim/userdev_bench.h"
#include "widgets/auto_write_box.h"
#include "widgets/hex_edit.h"
#include "widgets/style.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

using namespace i2c;
using Bytes = std::vector<uint8_t>;

namespace {

// The bench chip's address shifted left one bit, the 8-bit form in which it appears inside the
// packets below. Setting the low bit (kW | 1) gives the form that follows it in the expected
// reads, as in the usual I2C read/write convention.
constexpr uint8_t kW = sim::kUserDeviceBenchAddress << 1;  // 0xB4

// Each test builds its own Fixture: a MainBench main window with the user device windows
// registered and the Device menu built, optionally an adapter carrying the bench register chip,
// and the window opened from the menu. w is a QPointer so that tests can check it becomes null
// once a close and the deferred deletes have run.
struct Fixture {
    MainBench bench;
    MainBench::Plugged plugged;
    std::shared_ptr<sim::RegisterChip> chip;
    QPointer<TfrmLongI2C> w;

    explicit Fixture(bool withAdapter = true)
    {
        // Clears the stored recent-file list before the window opens, so entries saved by an
        // earlier test cannot show up. saveOpenAndRecentFiles shows that a reopened window reads
        // this store back.
        QSettings(TfrmLongI2C::mruOrganization(), TfrmLongI2C::mruApplication()).clear();
        // The window types are registered before the Device menu is built; open() then looks for
        // its "mnuCustom" item in that menu.
        registerUserDeviceWindows(bench.frmMain->windowRegistry(), bench.frmMain->bus());
        bench.frmMain->buildDeviceMenu();
        // With withAdapter false, plugged stays default-constructed and chip stays null. Such
        // tests must not call sent(), clearTranscript() or chip.
        if (withAdapter) {
            plugged = bench.plug();
            chip = sim::makeUserDeviceBenchChip();
            plugged.adapter->attach(chip);
        }
        // The transcript is cleared only after the window has opened, so traffic during opening
        // never counts in sent(). The call is guarded because there is no adapter to clear when
        // withAdapter is false.
        w = open();
        if (withAdapter)
            plugged.adapter->clearTranscript();
    }

    // Triggers the same menu item a user would, then fetches the form by name. The result is null
    // if no such form exists or it is not a TfrmLongI2C. launchFromDeviceMenu shows that a second
    // call returns the window already open.
    TfrmLongI2C* open()
    {
        bench.frmMain->deviceItem(QStringLiteral("mnuCustom"))->trigger();
        return qobject_cast<TfrmLongI2C*>(bench.frmMain->form(QStringLiteral("frmLongI2C")));
    }

    // A device of `count` registers at the bench chip through the definition dialog.
    void define(int count)
    {
        // Goes through the real definition dialog rather than setting fields directly: address B4
        // (the bench chip), count registers, then accept. registersBeyondMaxRegister shows that
        // count 10 yields MaxRegister 9, one less than the count.
        TfrmDefine* d = w->mnuDefineClick();
        d->edtAddress->setText(QStringLiteral("B4"));
        d->edtSpin->setText(QString::number(count));
        d->btnReadCATClick();
    }

    // Packets sent since the last clearTranscript(), oldest first.
    std::vector<Bytes> sent() const { return plugged.adapter->sentPackets(); }
    QString status() { return bench.panel(HtmlStatusBar::StatusPanelMessage); }
};

// Takes a by value, so the caller's vector is copied and only the copy is extended. It builds the
// expected block-write packet as header bytes followed by the 32 written values.
Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The colour of a widget's text as drawn: "red", "green", or "plain" when
// it has neither (a light text on the slate face).
QString textTone(QWidget& w)
{
    // Grabs the widget as rendered, so the check sees the colour the style sheet actually draws
    // and not merely a palette entry.
    const QImage image = w.grab().toImage();
    int red = 0, green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when its red channel is above 200 and green and blue are below
            // 150. It counts as green when green is above 170, red below 150 and blue below 170.
            // Other pixels, including the light plain text and the background, count as neither.
            if (c.red() > 200 && c.green() < 150 && c.blue() < 150)
                ++red;
            else if (c.green() > 170 && c.red() < 150 && c.blue() < 170)
                ++green;
        }
    // Red needs more than 10 pixels and more than the green count, so a few stray edge pixels
    // cannot decide the tone. For example, 40 red and 50 green pixels give "green", and 8 red with
    // 3 green give "plain".
    if (red > 10 && red > green)
        return QStringLiteral("red");
    if (green > 10)
        return QStringLiteral("green");
    return QStringLiteral("plain");
}

} // namespace

class TestLongI2C : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, so each one uses the test-mode locations for standard paths
    // and never the user's real ones.
    void init() { QStandardPaths::setTestModeEnabled(true); }

    void launchFromDeviceMenu()
    {
        Fixture f;
        QVERIFY(f.w);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("User Definable Device"));
        // A fresh window has no definition: register 0 is selected and has no description.
        QCOMPARE(f.w->pnlRegister->text(), QStringLiteral("0x00: Undefined Register"));
        // Every one of the 256 cells starts at FF, so the last register, 255, already shows it.
        QCOMPARE(f.w->cellText(255), QStringLiteral("FF"));
        QVERIFY(f.w->subWindow()->isMaximized());
        QCOMPARE(f.open(), f.w.data());  // single window: shown again
    }

    void addressAndOneRegister()
    {
        Fixture f;
        f.w->edtAddress->setText(QString());
        // Typed keys go through the field's own input handling, which turns "b5" into "B4": upper
        // case, and an odd second digit drops to the even value below it. definitionDialog shows
        // the same for "91" becoming "90".
        QTest::keyClicks(f.w->edtAddress, QStringLiteral("b5"));
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("B4"));
        // The register must be selected before btnWriteOne, which writes the selected register's
        // cell and not one named by the click.
        f.w->selectRegister(5);
        f.w->setCellText(5, QStringLiteral("5A"));
        f.w->btnWriteOne->click();
        QCOMPARE(f.chip->reg(5), uint8_t(0x5A));
        f.chip->setReg(6, 0x66);
        f.w->selectRegister(6);
        f.w->btnReadOne->click();
        QCOMPARE(f.w->cellText(6), QStringLiteral("66"));
        // One packet for each button: the write carries register 5 and 0x5A, and the read ends
        // with register 6, the pointer it reads from.
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, kW, 0x05, 0x5A},
                                               {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, kW, kW | 1, 0x06}}));
        QCOMPARE(f.status(), QStringLiteral("Transmission successful"));
        // The window stays enabled after the transfers, so no step leaves it locked.
        QVERIFY(f.w->isEnabled());

        // One digit is no address: nothing goes out.
        f.w->edtAddress->setText(QStringLiteral("B"));
        // Cleared here, so the empty check below covers only the two clicks made with the
        // one-digit address.
        f.plugged.adapter->clearTranscript();
        f.w->btnWriteOne->click();
        f.w->btnRead->click();
        QCOMPARE(f.status(), QStringLiteral("Invalid address"));
        QCOMPARE(f.bench.colour(HtmlStatusBar::StatusPanelMessage), QStringLiteral("clRed"));
        QVERIFY(f.sent().empty());
    }

    void registersBeyondMaxRegister()
    {
        Fixture f;
        // Defining 10 registers (0 to 9) leaves only the grid's first row visible. Row 1 would
        // begin at register 16, since the grid has 16 columns, as
        // longDescriptionsAreCutAndLeaveTheLayoutAlone counts.
        f.define(10);
        QCOMPARE(f.w->MaxRegister, 9);
        QVERIFY(!f.w->stgMemory->isRowHidden(0));
        QVERIFY(f.w->stgMemory->isRowHidden(1));
        // Register 0x0A is on the visible row but above MaxRegister, so its cell is blank instead
        // of holding a value.
        QCOMPARE(f.w->cellText(0x0A), QString());
        // 0x0C is 12, above MaxRegister 9, so selecting it marks the selection invalid.
        f.w->selectRegister(0x0C);
        QCOMPARE(f.w->pnlRegister->text(), QStringLiteral("Invalid Register selection"));
        f.plugged.adapter->clearTranscript();
        f.w->btnWriteOne->click();
        f.w->btnReadOne->click();
        QCOMPARE(f.w->btnSliderClick(), nullptr);
        // Each of the three refused actions reports its own message, in the order clicked. The
        // slider editor is not opened at all and comes back null.
        QCOMPARE(f.bench.services.messages,
                 (QStringList{"Invalid register ... no write performed", "Invalid device register ... no read performed",
                              "Cannot edit an undefined cell"}));
        QVERIFY(f.sent().empty());
    }

    void blockModeReadAndWriteAll()
    {
        Fixture f;
        f.define(32);
        f.plugged.adapter->clearTranscript();
        f.w->btnRead->click();
        // The whole block goes out as a single read from register 0. Its two length bytes, 0x00
        // 0x20, give 32, as 0x01 0x00 gives 256 in the read further down.
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, 0x20, kW, kW | 1, 0x00, 0x00}}));
        for (int r = 0; r < 32; ++r)
            QCOMPARE(f.w->cellValue(r), std::optional<uint8_t>(f.chip->reg(size_t(r))));

        f.plugged.adapter->clearTranscript();
        Bytes values;
        for (int r = 0; r < 32; ++r) {
            f.w->setCellText(r, QString::fromStdString(core::hexByte(uint8_t(0xA0 + r))));
            values.push_back(uint8_t(0xA0 + r));
        }
        f.w->btnWrite->click();
        // The block write is one packet: register 0 followed by all 32 values, 0xA0 through 0xBF.
        QCOMPARE(f.sent(), (std::vector<Bytes>{concat({0x01, 0x00, 0x00, 0x21, kW, 0x00}, values)}));
        for (int r = 0; r < 32; ++r)
            QCOMPARE(f.chip->reg(size_t(r)), uint8_t(0xA0 + r));
        QCOMPARE(f.status(), QStringLiteral("Transmission successful"));
        QVERIFY(f.plugged.adapter->protocolErrors().empty());

        // All 256 registers: read length 0x0100, 257 reply bytes.
        f.w->MaxRegister = 255;
        f.plugged.adapter->clearTranscript();
        f.w->btnRead->click();
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x01, 0x00, kW, kW | 1, 0x00, 0x00}}));
        // Register 255 reads the chip's register 255 mod 32 = 31. The block write above left 0xA0
        // + 31 = 0xBF there.
        QCOMPARE(f.w->cellText(255), QStringLiteral("BF"));  // the chip's pointer wraps at 32
    }

    void byteModeReadAndWriteAll()
    {
        Fixture f;
        f.define(3);
        // With One At A Time checked, every register gets its own packet in register order: three
        // writes of one value each, then three reads of length one.
        f.w->chbOneAtATime->setChecked(true);
        for (int r = 0; r < 3; ++r)
            f.w->setCellText(r, QString::fromStdString(core::hexByte(uint8_t(0x70 + r))));
        f.plugged.adapter->clearTranscript();
        f.w->btnWrite->click();
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, kW, 0x00, 0x70},
                                               {0x01, 0x00, 0x00, 0x02, kW, 0x01, 0x71},
                                               {0x01, 0x00, 0x00, 0x02, kW, 0x02, 0x72}}));
        QCOMPARE(f.chip->reg(2), uint8_t(0x72));

        // Changed on the chip behind the window's back, so cell 1 showing 11 proves the value came
        // from the read and not from the earlier write.
        f.chip->setReg(1, 0x11);
        f.plugged.adapter->clearTranscript();
        f.w->btnRead->click();
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x40, 0x00, 0x01, 0x00, 0x01, kW, kW | 1, 0x00},
                                               {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, kW, kW | 1, 0x01},
                                               {0x01, 0x40, 0x00, 0x01, 0x00, 0x01, kW, kW | 1, 0x02}}));
        QCOMPARE(f.w->cellText(1), QStringLiteral("11"));
        QCOMPARE(f.status(), QStringLiteral("Transmission successful"));

        // A device that does not answer: every register is tried, the cells
        // keep their values, the last status shows.
        f.chip->setPresent(false);
        f.w->setCellText(1, QStringLiteral("C3"));
        f.plugged.adapter->clearTranscript();
        f.w->btnRead->click();
        QCOMPARE(f.sent().size(), size_t(3));
        QCOMPARE(f.w->cellText(1), QStringLiteral("C3"));
        QCOMPARE(f.status(), QStringLiteral("Address not acknowledged"));
    }

    void emptyReplyIsNoSuccess()
    {
        Fixture f;
        // The fixture's address field starts at A0 (see writersSaveTheAddressShown), so B4 is set
        // first so that the read is addressed to the bench chip.
        f.w->edtAddress->setText(QStringLiteral("B4"));
        f.w->setCellText(0, QStringLiteral("42"));
        // The adapter answers the next transfer with no bytes. The read must then report that no
        // hardware was detected and leave cell 0 holding 42 instead of treating the empty reply as
        // a success.
        f.plugged.adapter->injectFault(sim::SimI2cAdapter::Fault::EmptyReply);
        f.w->btnReadOne->click();
        QCOMPARE(f.status(), QStringLiteral("Hardware Not Detected"));
        QCOMPARE(f.w->cellText(0), QStringLiteral("42"));
    }

    void registerEditors()
    {
        Fixture f;
        f.define(32);
        f.w->setCellText(3, QStringLiteral("00"));
        f.w->selectRegister(3);
        // The bits editor is titled with the selected register in hex, taken at the moment it is
        // opened.
        auto* bits = qobject_cast<TfrmBits*>(f.w->btnBitsClick());
        QVERIFY(bits);
        QCOMPARE(bits->windowTitle(), QStringLiteral("0x03"));
        f.plugged.adapter->clearTranscript();
        // Clicking digit 3 sets bit 3: 0x00 becomes 0x08. Auto Write is on by default, so that one
        // click also writes register 3.
        QTest::mouseClick(bits->edtDigit[3], Qt::LeftButton);
        QCOMPARE(f.w->cellText(3), QStringLiteral("08"));
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, kW, 0x03, 0x08}}));
        QCOMPARE(f.chip->reg(3), uint8_t(0x08));

        // Two sliders: activation moves the selection, each writes its own register.
        f.w->selectRegister(7);
        auto* s7 = qobject_cast<TfrmSlider*>(f.w->btnSliderClick());
        f.w->selectRegister(4);
        auto* s4 = qobject_cast<TfrmSlider*>(f.w->btnSliderClick());
        s7->FormActivate();
        QCOMPARE(f.w->CurrentRegister, 7);
        f.plugged.adapter->clearTranscript();
        s7->Slider->setValue(0x77);
        s4->Slider->setValue(0x44);
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, kW, 0x07, 0x77},
                                               {0x01, 0x00, 0x00, 0x02, kW, 0x04, 0x44}}));
        QCOMPARE(f.w->cellText(7), QStringLiteral("77"));

        // Activation shows the cell without writing it.
        f.w->setCellText(4, QStringLiteral("12"));
        f.plugged.adapter->clearTranscript();
        // Activation loads the control from the cell's current text (0x12, set just above) and
        // sends nothing.
        s4->FormActivate();
        QCOMPARE(s4->controlValue(), uint8_t(0x12));
        QVERIFY(f.sent().empty());

        // Auto Write off: the cell and the changed flag, no transfer.
        QTest::mouseClick(s4->autoWriteBox(), Qt::LeftButton);
        QCOMPARE(s4->autoWriteBox()->text(), QStringLiteral("Auto Write Off"));
        // Cleared first, so the later check proves that the slider change itself marked the device
        // as changed.
        f.w->DeviceChanged = false;
        s4->Slider->setValue(0x21);
        QCOMPARE(f.w->cellText(4), QStringLiteral("21"));
        QVERIFY(f.w->DeviceChanged);
        QVERIFY(f.sent().empty());

        // Spin: writes the value it shows.
        f.w->selectRegister(9);
        auto* spin = qobject_cast<TfrmSpin*>(f.w->btnSpinClick());
        // The spin editor writes its value straight away and displays it in hex.
        spin->spnRegister->setValue(0xC5);
        QCOMPARE(f.chip->reg(9), uint8_t(0xC5));
        QCOMPARE(spin->spnRegister->text(), QStringLiteral("C5"));

        // The register dialog changes value and description and sends nothing.
        f.w->selectRegister(2);
        f.plugged.adapter->clearTranscript();
        TfrmEditCell* cell = f.w->mnuCurrentRegisterClick();
        // While the register dialog is open, the File menu is disabled.
        QVERIFY(!f.w->mnuFile->isEnabled());
        cell->edtDefault->setText(QStringLiteral("07"));
        cell->edtDescription->setText(QStringLiteral("Mode"));
        cell->btnOKClick();
        // Runs the pending deferred deletions, so the dialog closed by OK is really gone before
        // the menu and cell checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.w->cellText(2), QStringLiteral("07"));
        QCOMPARE(f.w->RegisterDescriptions[2], QStringLiteral("Mode"));
        QCOMPARE(f.w->pnlRegister->text(), QStringLiteral("0x02: Mode"));
        QVERIFY(f.w->mnuFile->isEnabled());
        QVERIFY(f.sent().empty());
    }

    // Arrow keys typed quickly into an editor with Auto Write: each is one
    // step and one write, as each click of the mouse is.
    void arrowKeysEachWriteOnce_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::newRow("spin") << QStringLiteral("spin");
        QTest::newRow("slider") << QStringLiteral("slider");
    }
    // Each row runs the same key sequence against a different editor, starting from cell 9 at
    // 0x10.
    void arrowKeysEachWriteOnce()
    {
        QFETCH(QString, editor);
        Fixture f;
        // Moves the address from the fixture's A0 to the bench chip, so the writes reach chip
        // register 9.
        f.w->edtAddress->setText(QStringLiteral("B4"));
        f.w->selectRegister(9);
        f.w->setCellText(9, QStringLiteral("10"));
        TfrmRegisterEditor* e = editor == u"spin" ? f.w->btnSpinClick() : f.w->btnSliderClick();
        QVERIFY(e);
        QWidget* control = editor == u"spin" ? static_cast<QWidget*>(qobject_cast<TfrmSpin*>(e)->spnRegister)
                                             : static_cast<QWidget*>(qobject_cast<TfrmSlider*>(e)->Slider);
        // The editor must be shown and exposed before key events can be delivered to its native
        // window. The focus check makes sure the keys will land on the control.
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        control->setFocus();
        QCOMPARE(e->focusWidget(), control);
        f.plugged.adapter->clearTranscript();
        // Through the editor's window, as typed keys go: to the control that has the focus.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(e->windowHandle(), Qt::Key_Up);
        QCOMPARE(f.sent(), (std::vector<Bytes>{{0x01, 0x00, 0x00, 0x02, kW, 0x09, 0x11},
                                               {0x01, 0x00, 0x00, 0x02, kW, 0x09, 0x12},
                                               {0x01, 0x00, 0x00, 0x02, kW, 0x09, 0x13}}));
        QCOMPARE(f.chip->reg(9), uint8_t(0x13));
        QCOMPARE(f.w->cellText(9), QStringLiteral("13"));
    }

    void editorWithoutAdapter()
    {
        // No adapter is plugged, so plugged and chip stay empty and only the window's own state is
        // checked.
        Fixture f(false);
        f.w->edtAddress->setText(QStringLiteral("B4"));
        auto* bits = qobject_cast<TfrmBits*>(f.w->btnBitsClick());
        // Digit 0 clears bit 0, so the cell goes from FF to FE even though the write fails. The
        // failure turns Auto Write off and reports that no hardware is connected.
        bits->edtDigitClick(0);
        QCOMPARE(f.status(), QStringLiteral("No Hardware Connected"));
        QVERIFY(!bits->autoWriteBox()->isChecked());
        QCOMPARE(bits->autoWriteBox()->text(), QStringLiteral("Auto Write Off"));
        QCOMPARE(f.w->cellText(0), QStringLiteral("FE"));
        QVERIFY(f.w->isEnabled());
    }

    // Under the program's style, Auto Write shows red when off and green
    // when on again, also when a failed write turns it off.
    void autoWriteColoursShowUnderTheStyle()
    {
        // The palette and style sheet are installed before the Fixture exists, so every widget it
        // creates is built under them.
        qApp->setPalette(slateClassicoPalette());
        qApp->setStyleSheet(slateClassicoStyleSheet());
        Fixture f(false);
        f.w->edtAddress->setText(QStringLiteral("B4"));
        auto* bits = qobject_cast<TfrmBits*>(f.w->btnBitsClick());
        QVERIFY(bits);
        bits->show();
        // Auto Write is on before any failure, and in that state the tone is plain, not green.
        QCOMPARE(textTone(*bits->autoWriteBox()), QStringLiteral("plain"));
        bits->edtDigitClick(0);  // no adapter: the write fails and Auto Write goes off
        QCOMPARE(textTone(*bits->autoWriteBox()), QStringLiteral("red"));
        QTest::mouseClick(bits->autoWriteBox(), Qt::LeftButton);
        QCOMPARE(bits->autoWriteBox()->text(), QStringLiteral("Auto Write On"));
        QCOMPARE(textTone(*bits->autoWriteBox()), QStringLiteral("green"));
        // Uses click() instead of a second synthetic mouse click, which would be taken as a double
        // click.
        bits->autoWriteBox()->click();  // a second mouse click so soon would be a double click
        QCOMPARE(bits->autoWriteBox()->text(), QStringLiteral("Auto Write Off"));
        QCOMPARE(textTone(*bits->autoWriteBox()), QStringLiteral("red"));
        // The style sheet is cleared so that later tests do not render under it.
        qApp->setStyleSheet(QString());
    }

    void editorsAndDialogsGoWithTheWindow()
    {
        Fixture f;
        QPointer<TfrmRegisterEditor> slider = f.w->btnSliderClick();
        QPointer<TfrmDefine> define = f.w->mnuCurrentDeviceClick();
        QPointer<TfrmEditCell> cell = f.w->mnuCurrentRegisterClick();
        QVERIFY(slider && define && cell);
        // Cleared so that closing asks no save question and the window goes at once.
        f.w->DeviceChanged = false;
        f.w->mnuCloseClick();
        // The window and the editors and dialogs opened from it are deleted through deferred
        // deletion, so pending deletes are run before checking that every pointer has become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.w);
        QVERIFY(!slider && !define && !cell);
        QVERIFY(!f.bench.frmMain->form(QStringLiteral("frmLongI2C")));
    }

    void definitionDialog()
    {
        Fixture f;
        TfrmDefine* d = f.w->mnuDefineClick();
        QCOMPARE(d->windowTitle(), QStringLiteral("Define New Device"));
        // A new definition dialog proposes AE, not the window's own address.
        QCOMPARE(d->edtAddress->text(), QStringLiteral("AE"));
        // The Edit menu is disabled while the definition dialog is open and enabled again once it
        // closes.
        QVERIFY(!f.w->mnuEdit->isEnabled());
        d->edtName->setText(QStringLiteral("Gauge"));
        d->edtAddress->setText(QString());
        QTest::keyClicks(d->edtAddress, QStringLiteral("91"));
        QCOMPARE(d->edtAddress->text(), QStringLiteral("90"));
        // Both 0 and 300 lie outside 1 to 256, and each value set triggers its own message. The
        // two messages differ in wording, in the order the values were set.
        d->edtSpin->setText(QStringLiteral("0"));
        d->edtSpin->setText(QStringLiteral("300"));
        QCOMPARE(f.bench.services.messages, (QStringList{"Please enter a number between 1 and 256",
                                                         "Please enter an integer between 1 and 256"}));
        d->edtSpin->setText(QStringLiteral("4"));
        d->spnRegistersUpClick();
        QCOMPARE(d->edtSpin->text(), QStringLiteral("5"));
        d->edtFill->setText(QString());
        // Typing a fill value asks for confirmation. No answer is queued, and the 00 in cell 4
        // below shows the services answered Yes.
        QTest::keyClicks(d->edtFill, QStringLiteral("00"));
        QCOMPARE(f.bench.services.questions.last().text, QStringLiteral("Are you sure you want to set all the values to 00?"));
        d->btnReadCATClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.w->frmDefine());
        QVERIFY(f.w->mnuEdit->isEnabled());
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Gauge"));
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("90"));
        // Five registers, 0 to 4, give MaxRegister 4. Cell 4 holds the 00 fill and cell 5 is
        // blank.
        QCOMPARE(f.w->MaxRegister, 4);
        QCOMPARE(f.w->cellText(4), QStringLiteral("00"));
        QCOMPARE(f.w->cellText(5), QString());
        QVERIFY(f.w->DeviceChanged);
    }

    // The window's own title (21 characters) goes through Edit > Current
    // Device and OK whole; typing can shorten it but stays within 20
    // characters.
    void currentDeviceKeepsItsWholeName()
    {
        Fixture f;
        QCOMPARE(f.w->windowTitle(), QStringLiteral("User Definable Device"));
        TfrmDefine* d = f.w->mnuCurrentDeviceClick();
        // The dialog takes the window's 21-character title whole, although typing cannot lengthen
        // the field past 20.
        QCOMPARE(d->edtName->text(), QStringLiteral("User Definable Device"));
        d->edtName->setFocus();
        d->edtName->end(false);
        QTest::keyClick(d->edtName, Qt::Key_X);
        // The field is already over 20 characters, so a typed key is refused and the name stays
        // whole.
        QCOMPARE(d->edtName->text(), QStringLiteral("User Definable Device"));
        d->btnReadCATClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("User Definable Device"));

        d = f.w->mnuCurrentDeviceClick();
        d->edtName->setFocus();
        d->edtName->end(false);
        // Backspace brings 21 characters down to 20. The S and X that follow would make 21 and are
        // both refused.
        QTest::keyClick(d->edtName, Qt::Key_Backspace);
        QTest::keyClick(d->edtName, Qt::Key_S);
        QTest::keyClick(d->edtName, Qt::Key_X);
        QCOMPARE(d->edtName->text(), QStringLiteral("User Definable Devic"));
        d->edtName->clear();
        // Of 21 typed letters only the first 20 are kept.
        QTest::keyClicks(d->edtName, QStringLiteral("abcdefghijklmnopqrstu"));
        QCOMPARE(d->edtName->text(), QStringLiteral("abcdefghijklmnopqrst"));
        d->btnReadCATClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("abcdefghijklmnopqrst"));
    }

    void saveOpenAndRecentFiles()
    {
        QTemporaryDir dir;
        // The "&" checks that the file name survives unchanged on disk while the menu shows it
        // escaped.
        const QString rd = dir.filePath(QStringLiteral("R&D.def"));
        {
            Fixture f;
            f.define(3);
            f.w->setCellText(1, QStringLiteral("4B"));
            f.w->RegisterDescriptions[1] = QStringLiteral("Low limit");
            f.bench.services.saveNames.enqueue(rd);
            // With no current file, Save goes through Save As, which consumes the queued name.
            QVERIFY(f.w->mnuSaveClick());  // no file yet: Save As
            QVERIFY(!f.w->DeviceChanged);
            QVERIFY(QFile::exists(rd));  // "&" kept in the path
            // The dialog starts in the folder with no name typed for the user.
            const FileDialogRequest& asked = f.bench.services.saveDialogs.last();
            QCOMPARE(asked.title, QStringLiteral("Save Device Information"));
            QCOMPARE(asked.initialName, QString());
            QCOMPARE(asked.directory, QDir::currentPath());
            QCOMPARE(f.w->mru[0]->data().toString(), rd);
            // The action's data holds the real path. Its text doubles the "&" because Qt would
            // otherwise take a single "&" as a shortcut marker.
            QCOMPARE(f.w->mru[0]->text(), dir.filePath(QStringLiteral("R&&D.def")));

            QStringList names;
            // Five saves in all, each new name going to the front. Only four entries remain, so
            // R&D.def, the oldest, has dropped off.
            for (int i = 0; i < 4; ++i) {
                names << dir.filePath(QStringLiteral("f%1.def").arg(i));
                f.bench.services.saveNames.enqueue(names.last());
                f.w->mnuSaveAsClick();
            }
            QCOMPARE(f.w->MruList, (QStringList{names[3], names[2], names[1], names[0]}));
            // Opening one already listed moves it first, once.
            f.bench.services.openNames.enqueue(names[1]);
            // Loading names[1], already in the list, moves it to the front instead of adding a
            // second entry.
            f.w->mnuLoadClick();
            QCOMPARE(f.w->MruList, (QStringList{names[1], names[3], names[2], names[0]}));
            QCOMPARE(f.w->CurrentFileName, names[1]);
            QFile::remove(names[0]);
            // Entry 3 is names[0], just deleted from disk. Clicking it reports the missing file,
            // removes the entry and hides the fourth menu action.
            f.w->mruClick(3);
            QCOMPARE(f.bench.services.messages.last(), QStringLiteral("File does not exist"));
            QCOMPARE(f.w->MruList.size(), 3);
            QVERIFY(!f.w->mru[3]->isVisible());
            // Closing writes the list to the settings store: a count and then keys numbered from
            // 1, with mru1 holding the first entry.
            f.w->mnuCloseClick();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!f.w);
            QSettings s(TfrmLongI2C::mruOrganization(), TfrmLongI2C::mruApplication());
            QCOMPARE(s.value(QStringLiteral("MRUS/numMRUs")).toInt(), 3);
            QCOMPARE(s.value(QStringLiteral("MRUS/mru1")).toString(), names[1]);

            // A restart of the window reads the list back; an entry reopens the device.
            f.w = f.open();
            QCOMPARE(f.w->MruList.size(), 3);
            QCOMPARE(f.w->MruList.first(), names[1]);
            // names[1] was saved after define(3) with cell 1 at 4B. Reopening it restores the
            // dialog's default name, MaxRegister 2 (3 - 1), the description and the B4 address,
            // and leaves cell 3 blank.
            f.w->mruClick(0);
            QCOMPARE(f.w->windowTitle(), QStringLiteral("New Device"));
            QCOMPARE(f.w->MaxRegister, 2);
            QCOMPARE(f.w->cellText(1), QStringLiteral("4B"));
            QCOMPARE(f.w->RegisterDescriptions[1], QStringLiteral("Low limit"));
            QCOMPARE(f.w->cellText(3), QString());
            QCOMPARE(f.w->edtAddress->text(), QStringLiteral("B4"));
        }
    }

    void noWorkLostOnCancel()
    {
        QTemporaryDir dir;
        Fixture f;
        f.w->setCellText(0, QStringLiteral("12"));
        // Marked as changed so that every path below first asks whether to save.
        f.w->DeviceChanged = true;

        // Save As cancelled: still changed.
        f.w->mnuSaveAsClick();
        QVERIFY(f.w->DeviceChanged);
        // Open: Yes to saving, save cancelled: nothing is opened.
        f.bench.services.openNames.enqueue(dir.filePath(QStringLiteral("x.def")));
        f.w->mnuLoadClick();
        QVERIFY(f.bench.services.openDialogs.isEmpty());
        QCOMPARE(f.w->cellText(0), QStringLiteral("12"));
        // Open dialog cancelled (No to saving): file name and flag stay.
        f.w->CurrentFileName = dir.filePath(QStringLiteral("kept.def"));
        // Answering No skips saving. The open-name queue is emptied, so the open dialog itself is
        // cancelled.
        f.bench.services.answers.enqueue(Services::Answer::No);
        f.bench.services.openNames.clear();
        f.w->mnuLoadClick();
        QCOMPARE(f.w->CurrentFileName, dir.filePath(QStringLiteral("kept.def")));
        QVERIFY(f.w->DeviceChanged);
        // With no current file, the Save triggered by closing goes through Save As, so the empty
        // name queue can cancel it.
        f.w->CurrentFileName.clear();

        // Close, Yes, save cancelled: the window stays.
        f.w->mnuCloseClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.w);
        QCOMPARE(f.bench.services.questions.last().text, QStringLiteral("Would you like to save this device?"));
        // The main window does not close over it either.
        f.bench.frmMain->close();
        QVERIFY(f.w);
        // Close, Yes, saved: gone.
        f.bench.services.saveNames.enqueue(dir.filePath(QStringLiteral("saved.def")));
        f.w->mnuCloseClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.w);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("saved.def"))));
    }

    void badFileLeavesWindowUsable()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.def"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Register 0's value is XY, which is not hex, so loading fails with the window left as
            // it was.
            file.write("[Device Data]\r\nAddress=B4\r\nMaxRegister=1\r\nName=Broken\r\n[Register Data]\r\n0=XY\r\n");
        }
        Fixture f;
        f.bench.services.openNames.enqueue(path);
        f.w->mnuLoadClick();
        QVERIFY(f.bench.services.messages.last().contains(QStringLiteral("not a valid device definition file")));
        QCOMPARE(f.w->windowTitle(), QStringLiteral("User Definable Device"));
        // Nothing from the bad file is kept: the title, the 256 registers and an empty recent list
        // remain.
        QCOMPARE(f.w->MaxRegister, 255);
        QVERIFY(f.w->MruList.isEmpty());
        // Moves the address to the bench chip, so the write shows that transfers still work after
        // the failed load.
        f.w->edtAddress->setText(QStringLiteral("B4"));
        f.w->btnWrite->click();
        QVERIFY(f.w->isEnabled());
        QCOMPARE(f.status(), QStringLiteral("Transmission successful"));
    }

    // A description longer than the register dialog takes (40) is cut on
    // reading, said once, and no text's length moves the window's layout;
    // the next ordinary file shows its grid as before.
    void longDescriptionsAreCutAndLeaveTheLayoutAlone()
    {
        QTemporaryDir dir;
        const QString longFile = dir.filePath(QStringLiteral("long.def"));
        const QString normalFile = dir.filePath(QStringLiteral("normal.def"));
        {
            QFile file(longFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Device Data]\r\nAddress=B4\r\nMaxRegister=1\r\nName=Long\r\n[Register Data]\r\n0=12\r\n"
                       "1=34\r\n[Register Description]\r\n"
                       "0=Temperature limit register for the second channel, high byte\r\n"
                       "1=Conversion rate and one-shot control of both channels, at once\r\n");
            QFile normal(normalFile);
            QVERIFY(normal.open(QIODevice::WriteOnly));
            normal.write("[Device Data]\r\nAddress=B4\r\nMaxRegister=2\r\nName=Plain\r\n[Register Data]\r\n0=01\r\n"
                         "1=02\r\n2=03\r\n[Register Description]\r\n0=Mode\r\n1=Gain\r\n2=Offset\r\n");
        }
        Fixture f;
        // Lets pending layout and resize work finish, so the sizes recorded next are the settled
        // ones.
        f.bench.settle();
        const QSize hint = f.w->sizeHint();
        const QSize minimum = f.w->minimumSizeHint();
        const QSize size = f.w->size();
        QList<int> columns;
        for (int c = 0; c < 16; ++c)
            columns << f.w->stgMemory->columnWidth(c);

        f.bench.services.openNames.enqueue(longFile);
        f.w->mnuLoadClick();
        f.bench.settle();
        // Cut to the first 40 characters.
        QCOMPARE(f.w->RegisterDescriptions[0], QStringLiteral("Temperature limit register for the secon"));
        QCOMPARE(f.w->RegisterDescriptions[0].size(), 40);
        // The blank the cut leaves at the end goes, as a read after a save drops it.
        QCOMPARE(f.w->RegisterDescriptions[1], QStringLiteral("Conversion rate and one-shot control of"));
        // One message covers both cut descriptions and names the file by its base name only.
        QCOMPARE(f.bench.services.messages,
                 QStringList{QStringLiteral("Register descriptions in long.def that are longer than 40 characters "
                                            "were cut to 40.")});
        f.w->selectRegister(0);
        QCOMPARE(f.w->pnlRegister->text(), QStringLiteral("0x00: Temperature limit register for the secon"));
        QCOMPARE(f.w->sizeHint(), hint);
        QCOMPARE(f.w->minimumSizeHint(), minimum);
        QCOMPARE(f.w->size(), size);

        f.bench.services.openNames.enqueue(normalFile);
        f.w->mnuLoadClick();
        f.bench.settle();
        // The ordinary file adds no message, so the count stays at one.
        QCOMPARE(f.bench.services.messages.size(), 1);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Plain"));
        QCOMPARE(f.w->RegisterDescriptions[2], QStringLiteral("Offset"));
        QCOMPARE(f.w->cellText(2), QStringLiteral("03"));
        QCOMPARE(f.w->cellText(3), QString());
        QVERIFY(!f.w->stgMemory->isRowHidden(0));
        QVERIFY(f.w->stgMemory->isRowHidden(1));
        QCOMPARE(f.w->size(), size);
        for (int c = 0; c < 16; ++c)
            QCOMPARE(f.w->stgMemory->columnWidth(c), columns[c]);

        // A long text typed into the definition dialog does not move it either.
        TfrmDefine* d = f.w->mnuCurrentDeviceClick();
        // Cell (0, 1) of the definition grid is register 0's description. The 40-character cut
        // applies on reading files, and this text is kept whole, as the panel shows.
        d->stgDefinition->item(0, 1)->setText(QString(300, u'x'));
        d->btnReadCATClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.w->selectRegister(0);
        f.bench.settle();
        QCOMPARE(f.w->pnlRegister->text(), QStringLiteral("0x00: ") + QString(300, u'x'));
        QCOMPARE(f.w->minimumSizeHint(), minimum);
        QCOMPARE(f.w->size(), size);
    }

    // Every writer saves the address the field shows, also when the field
    // already showed it before (a new window, a file at the shown address,
    // Reset Grid), and a saved device reopens at its address.
    void writersSaveTheAddressShown()
    {
        QTemporaryDir dir;
        // Returns an empty array if the file cannot be opened, so a comparison fails instead of
        // the test aborting.
        auto readFile = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        auto writeFile = [](const QString& path, const QByteArray& bytes) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        Fixture f;
        // A new window's address field starts at A0.
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("A0"));

        // A new window: Save As, the text export and the printout.
        const QString fresh = dir.filePath(QStringLiteral("fresh.def"));
        f.bench.services.saveNames.enqueue(fresh);
        QVERIFY(f.w->mnuSaveAsClick());
        // The .def format lists registers as unpadded decimal keys, such as "0=FF".
        QVERIFY(readFile(fresh).startsWith("[Device Data]\r\nAddress=A0\r\nMaxRegister=255\r\n"
                                           "Name=User Definable Device\r\n[Register Data]\r\n0=FF\r\n"));
        const QString text = dir.filePath(QStringLiteral("fresh.txt"));
        f.bench.services.saveNames.enqueue(text);
        f.w->mnuSaveASCIIClick();
        // The text export uses two-digit keys and appends each register's description after "  ;".
        QVERIFY(readFile(text).startsWith("[Device Data]\r\nAddress=A0\r\nMaxRegister=255\r\n"
                                          "[Register Data]\r\n00=FF  ;Undefined Register\r\n"));
        QCOMPARE(f.w->printLines().at(1), QStringLiteral("Device Address is: 0xA0"));

        // Files at the address shown and at another: Save and Save As keep it.
        for (const char* address : {"A0", "B4"}) {
            // The same file, at A0 (the address already shown) and at B4, must come back byte for
            // byte after Save and after Save As.
            const QByteArray file = QByteArray("[Device Data]\r\nAddress=") + address +
                                    "\r\nMaxRegister=1\r\nName=Probe\r\n[Register Data]\r\n0=12\r\n1=34\r\n"
                                    "[Register Description]\r\n0=Mode\r\n1=Gain\r\n";
            const QString path = dir.filePath(QStringLiteral("probe%1.def").arg(address));
            const QString copy = dir.filePath(QStringLiteral("copy%1.def").arg(address));
            writeFile(path, file);
            f.bench.services.openNames.enqueue(path);
            f.w->mnuLoadClick();
            QCOMPARE(f.w->edtAddress->text(), QString::fromLatin1(address));
            QVERIFY(f.w->mnuSaveClick());
            QCOMPARE(readFile(path), file);
            f.bench.services.saveNames.enqueue(copy);
            QVERIFY(f.w->mnuSaveAsClick());
            QCOMPARE(readFile(copy), file);
            QCOMPARE(f.w->printLines().at(1), QStringLiteral("Device Address is: 0x") + QString::fromLatin1(address));
        }

        // Reset Grid leaves the field at B4: that is what is saved.
        f.w->mnuResetGridClick();
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("B4"));
        const QString reset = dir.filePath(QStringLiteral("reset.def"));
        f.bench.services.saveNames.enqueue(reset);
        QVERIFY(f.w->mnuSaveAsClick());
        QVERIFY(readFile(reset).startsWith("[Device Data]\r\nAddress=B4\r\nMaxRegister=255\r\n"));

        // The new window's file reopens at A0 in a window showing another address.
        f.w->setAddressText(QStringLiteral("90"));
        f.bench.services.openNames.enqueue(fresh);
        f.w->mnuLoadClick();
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("A0"));
        QVERIFY(f.w->mnuSaveClick());
        QVERIFY(readFile(fresh).startsWith("[Device Data]\r\nAddress=A0\r\n"));
    }

    // One Backspace leaves a single digit in the field: every writer saves
    // the address the field last showed whole, in a new window (its first
    // text) and after Reset Grid, which leaves the field as it is.
    void writersSaveTheLastWholeAddress_data()
    {
        // The data rows follow this column order: typed text, whether Reset Grid runs, the digit
        // left after Backspace, and the address expected in every output.
        QTest::addColumn<QString>("typed");  // keys typed over the field's text first: it shows `saved`
        QTest::addColumn<bool>("resetGrid");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("saved");
        QTest::newRow("new window") << QString() << false << "A" << "A0";
        QTest::newRow("new window, Reset Grid") << QString() << true << "A" << "A0";
        QTest::newRow("B4 shown") << "b5" << false << "B" << "B4";
        QTest::newRow("B4 shown, Reset Grid") << "b5" << true << "B" << "B4";
        // Typed as it stays: the field, not a correction, gave the address.
        QTest::newRow("90 typed") << "90" << false << "9" << "90";
    }
    void writersSaveTheLastWholeAddress()
    {
        QFETCH(QString, typed);
        QFETCH(bool, resetGrid);
        QFETCH(QString, left);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        auto readFile = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        Fixture f;
        // The main window is shown and active so that keys sent to its native window reach the
        // focused address field. The check just below confirms the MDI child shares that native
        // window.
        f.bench.frmMain->show();
        f.bench.frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.bench.frmMain.get()));
        QWindow* top = f.w->window()->windowHandle();
        QCOMPARE(top, f.bench.frmMain->windowHandle());
        f.w->edtAddress->setFocus();
        QCOMPARE(QApplication::focusWidget(), f.w->edtAddress);
        QCOMPARE(f.w->edtAddress->text(), QStringLiteral("A0"));
        if (!typed.isEmpty()) {
            // The typed characters replace the whole selected text. "b5" then shows as B4, while
            // "90" stays as typed.
            f.w->edtAddress->selectAll();
            for (QChar c : typed)
                QTest::keyClick(top, c.toLatin1());
            QCOMPARE(f.w->edtAddress->text(), saved);
        }
        // One Backspace leaves a single digit, which is not a whole address.
        QTest::keyClick(top, Qt::Key_Backspace);
        QCOMPARE(f.w->edtAddress->text(), left);
        if (resetGrid) {
            f.w->mnuResetGridClick();
            QCOMPARE(f.bench.services.questions.last().text, QStringLiteral("Are you sure you want to reset the grid?"));
            // Reset Grid retitles the window "Unknown Device", which is why the expected name
            // below depends on resetGrid.
            QCOMPARE(f.w->windowTitle(), QStringLiteral("Unknown Device"));
        }
        const QByteArray name = resetGrid ? "Unknown Device" : "User Definable Device";

        const QString def = dir.filePath(QStringLiteral("device.def"));
        f.bench.services.saveNames.enqueue(def);
        QVERIFY(f.w->mnuSaveAsClick());
        // On failure this prints the file's first 60 bytes.
        QVERIFY2(readFile(def).startsWith("[Device Data]\r\nAddress=" + saved.toLatin1() +
                                          "\r\nMaxRegister=255\r\nName=" + name +
                                          "\r\n[Register Data]\r\n0=FF\r\n"),
                 readFile(def).left(60).constData());
        const QString text = dir.filePath(QStringLiteral("device.txt"));
        f.bench.services.saveNames.enqueue(text);
        f.w->mnuSaveASCIIClick();
        QVERIFY2(readFile(text).startsWith("[Device Data]\r\nAddress=" + saved.toLatin1() +
                                           "\r\nMaxRegister=255\r\n[Register Data]\r\n00=FF  ;Undefined Register\r\n"),
                 readFile(text).left(60).constData());
        QCOMPARE(f.w->printLines().at(1), QStringLiteral("Device Address is: 0x") + saved);
        // The field still shows what the user left in it.
        QCOMPARE(f.w->edtAddress->text(), left);
    }

    void printToPdf()
    {
        QTemporaryDir dir;
        Fixture f;
        f.define(2);
        f.w->setWindowTitle(QStringLiteral("Sensor"));
        f.w->RegisterDescriptions[1] = QStringLiteral("Low limit");
        f.w->setCellText(1, QStringLiteral("4B"));
        QCOMPARE(f.w->printLines(), (QStringList{"Device Name is: Sensor", "Device Address is: 0xB4",
                                                 "Register  Value  Register Description",
                                                 "  0x00     FF    ;Undefined Register", "  0x01     4B    ;Low limit"}));
        const QString pdf = dir.filePath(QStringLiteral("device.pdf"));
        f.w->setPrintFileName(pdf);
        // With no dialog handler set, the print dialog is rejected and no PDF is written.
        f.w->mnuPrintClick();  // the print dialog is cancelled
        QVERIFY(!QFile::exists(pdf));
        // The handler accepts every dialog, so the second print writes the file.
        f.bench.services.dialogHandler = [](QDialog&) { return int(QDialog::Accepted); };
        f.w->mnuPrintClick();
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        // Both prints showed the print dialog, the rejected one included.
        QCOMPARE(f.bench.services.dialogs, (QStringList{"dlgPrint", "dlgPrint"}));
    }

    void resetGrid()
    {
        Fixture f;
        f.define(4);
        QPointer<TfrmRegisterEditor> spin = f.w->btnSpinClick();
        // Reset Grid also removes open register editors, once the deferred deletes have run.
        f.w->mnuResetGridClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!spin);
        QCOMPARE(f.w->windowTitle(), QStringLiteral("Unknown Device"));
        QCOMPARE(f.w->MaxRegister, 255);
        // All 256 registers are back. At 16 per row that makes rows 0 to 15, so row 15 is visible
        // again.
        QVERIFY(!f.w->stgMemory->isRowHidden(15));
        QCOMPARE(f.w->cellText(200), QStringLiteral("FF"));
        // Reset Grid leaves the device marked unchanged.
        QVERIFY(!f.w->DeviceChanged);
    }
};

// QTEST_MAIN creates the application object and runs each private slot as a test, calling init()
// before every one.
QTEST_MAIN(TestLongI2C)
#include "test_long_i2c.moc"
