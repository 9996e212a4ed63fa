// The LM75A, PCT2075 and PCT2202 windows end to end: opened from the Device
// menu of a real main window on the simulated bench, clicked and typed
// into, and checked against the chip models, the packets on the wire and
// the status panel.

#include "chips/kit/arrow_pair.h"
#include "chips/sensor/lm75_family_window.h"
#include "sensor_bench.h"
#include "sim/packet_text.h"
#include "widgets/settle.h"
#include "widgets/auto_write_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using i2c::Lm75FamilyWindow;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

// The register a packet addresses: after the two addresses of a combined
// read, after the address of a write.
uint8_t registerOf(const Bytes& p)
{
    // A combined read has 0x40 in its second byte and its register at index 8, while a write has
    // the register at index 5: "01 40 00 01 00 02 90 91 00" gives 0x00, and "01 00 00 03 90 02 4B
    // 00" gives 0x02. The packet must be at least that long.
    return p[1] == 0x40 ? p[8] : p[5];
}

// Focus and a full selection come first, so the typed text replaces the field's text; Return then
// makes the window take it.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The user's input, as the window system sends it: to the main window.
struct User {
    // Every event goes to this window's QWindow, and Qt hands it to the widget under the point or
    // the one with focus, as for real input from the window system.
    QWidget* main;

    void click(QWidget* w)
    {
        // The widget's centre is mapped into the main window's coordinates, so the widget must lie
        // inside main.
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, w->mapTo(main, w->rect().center()));
        // Events are settled after each action, so focus changes and writes have happened before
        // the test checks them.
        settleEvents();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(main->windowHandle(), key, modifiers);
        settleEvents();
    }
    // A key with the text X gives it: Shift+Tab none, Ctrl+A "\x01".
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QTest::sendKeyEvent(QTest::Click, main->windowHandle(), key, text, modifiers);
        settleEvents();
    }
    // Characters; "\r" is Enter.
    void type(const QString& text)
    {
        // '\r' becomes Return and every other character is sent as its Latin-1 key, so only
        // Latin-1 text can be typed.
        for (QChar c : text) {
            if (c == u'\r')
                QTest::keyClick(main->windowHandle(), Qt::Key_Return);
            else
                QTest::keyClick(main->windowHandle(), c.toLatin1());
        }
        settleEvents();
    }
};

// Names the focus widget, or "(none)" when nothing has focus, so a comparison fails with a
// readable value instead of dereferencing null.
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("(none)");
}

} // namespace

class TestLm75Windows : public QObject {
    Q_OBJECT

    std::unique_ptr<SensorBench> b;

    // Each helper opens its window through the Device menu; the packets below show the LM75A
    // window talking to 0x90 and the PCT2075 window to 0x50.
    Lm75FamilyWindow* lm75() { return b->open<Lm75FamilyWindow>(QStringLiteral("mnuLM75A"), QStringLiteral("frmLM75A")); }
    Lm75FamilyWindow* pct2075()
    {
        return b->open<Lm75FamilyWindow>(QStringLiteral("mnuPCT2075"), QStringLiteral("frmPCT2075"));
    }
    Lm75FamilyWindow* pct2202()
    {
        // The window starts at 0x90, as the packets of limitsStartInTheUsersNotation show, so it
        // is moved to 0x94.
        auto* w = b->open<Lm75FamilyWindow>(QStringLiteral("mnuPCT2022"), QStringLiteral("frmPCT2022"));
        choose(w->cmbAddress, QStringLiteral("0x94"));   // the bench's PCT2202
        return w;
    }

    // The main window at its start size, shown and active, and the user
    // in front of it.
    User showMain()
    {
        // A fixed size keeps the layout, and so the points the user clicks, the same from run to
        // run; a window that does not become active only gives a warning, and the test goes on.
        b->frmMain->resize(1100, 760);
        b->frmMain->show();
        b->frmMain->activateWindow();
        if (!QTest::qWaitForWindowActive(b->frmMain.get()))
            qWarning("the main window is not active");
        settleEvents();
        return User{b->frmMain.get()};
    }

private Q_SLOTS:
    void init()
    {
        // The texts below expect '.' as the separator whatever the machine's locale; tests that
        // want a comma set German themselves.
        QLocale::setDefault(QLocale::c());
        b = std::make_unique<SensorBench>();
    }
    void cleanup() { b.reset(); }

    void windowsStartAsSpecified()
    {
        auto* w = lm75();
        QCOMPARE(w->windowTitle(), QStringLiteral("LM75A/LM75B Digital Temperature and Thermal Watchdog"));
        // Before any read the temperature hex is a placeholder; the limits start at 75.0 and 80.0
        // °C, and 0x5000 is 80 in the high byte.
        QCOMPARE(w->txtTempHex->text(), QStringLiteral("0xXXXX"));
        QCOMPARE(w->txtThyst->text(), QStringLiteral("75.0\u00B0C"));
        QCOMPARE(w->txtTOSHex->text(), QStringLiteral("0x5000"));
        QVERIFY(!w->chbAutoWrite->isChecked());
        QCOMPARE(w->chbAutoWrite->text(), QStringLiteral("Auto Write Off"));
        // The LM75B item shows the same window.
        b->frmMain->deviceItem(QStringLiteral("mnuLM75B"))->trigger();
        // The LM75B item raises the same window instead of opening a second one.
        QCOMPARE(b->frmMain->form(QStringLiteral("frmLM75A")), w);

        auto* p = pct2075();
        QCOMPARE(p->windowTitle(), QStringLiteral("PCT2075 Fm+ Temperature Sensor with 1\u00B0C accuracy "));
        // The PCT2075 window offers 27 addresses and starts with Auto Write on, unlike the LM75A
        // window; opening sends nothing.
        QCOMPARE(p->cmbAddress->count(), 27);
        QCOMPARE(p->chbAutoWrite->text(), QStringLiteral("Auto Write On"));
        QCOMPARE(p->edtThyst->text(), QStringLiteral("75.0"));
        QCOMPARE(p->btnReadTemp->text(), QStringLiteral("Read Once"));
        QVERIFY(b->sent().empty());
    }

    void temperatureAtSetTemperatures_data()
    {
        QTest::addColumn<double>("celsius");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("text");
        // The LM75A temperature is 11 bits of 0.125 °C in bits 15-5: 25.125 is 201, 0xC9, shifted
        // left by 5 to 0x1920; -0.125 is -1, 0xFFE0; -25 is -200, 0xE700.
        QTest::newRow("25.125") << 25.125 << "0x1920" << "25.125\u00B0C";
        QTest::newRow("-0.125") << -0.125 << "0xFFE0" << "-0.125\u00B0C";
        QTest::newRow("-25") << -25.0 << "0xE700" << "-25.000\u00B0C";
    }
    void temperatureAtSetTemperatures()
    {
        QFETCH(double, celsius);
        QFETCH(QString, hex);
        QFETCH(QString, text);
        auto* w = lm75();
        b->chip<sim::Lm75Chip>(0x90)->setTemperature(celsius);
        w->btnReadTemp->click();
        // A single combined read of register 0x00 from 0x90 (0x91 to read).
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 90 91 00")}));
        QCOMPARE(w->txtTempHex->text(), hex);
        QCOMPARE(w->txtTemp->text(), text);
        QCOMPARE(b->status(), QStringLiteral("Transmission successful"));
    }

    void commaLocale()
    {
        // German formats with a comma, and the field accepts one when typed.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        auto* w = pct2075();
        b->chip<sim::Lm75Chip>(0x50)->setTemperature(-0.125);
        w->btnReadTemp->click();
        QCOMPARE(w->txtTemp->text(), QStringLiteral("-0,125\u00B0C"));
        type(w->edtThyst, QStringLiteral("75,9"));
        // 75.9 becomes 75.5 because the limit keeps half degrees; 0x4B80 is 75 in the high byte
        // plus 0x80 for the half.
        QCOMPARE(w->edtThyst->text(), QStringLiteral("75,5"));
        QCOMPARE(b->chip<sim::Lm75Chip>(0x50)->reg(2), uint16_t(0x4B80));
    }

    // The limit and idle-time fields start in the user's notation, so that
    // the typing rule (which takes the user's decimal separator) lets the
    // starting text be edited.
    void limitsStartInTheUsersNotation_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("packets");
        // Opened directly, the PCT2202 window stays at 0x90, so its rows write there; 80.5 goes
        // out as 0x5080 and 75.5 as 0x4B80.
        QTest::newRow("PCT2075 TOS") << "mnuPCT2075" << "frmPCT2075" << "edtTOS" << "80,0" << "80,5" << "80,5"
                                     << QStringList{"01 00 00 03 50 03 50 80"};
        QTest::newRow("PCT2075 Thyst") << "mnuPCT2075" << "frmPCT2075" << "edtThyst" << "75,0" << "75,5" << "75,5"
                                       << QStringList{"01 00 00 03 50 02 4B 80"};
        QTest::newRow("PCT2202 TOS") << "mnuPCT2022" << "frmPCT2022" << "edtTOS" << "80,0" << "80,5" << "80,5"
                                     << QStringList{"01 00 00 03 90 03 50 80"};
        QTest::newRow("PCT2202 Thyst") << "mnuPCT2022" << "frmPCT2022" << "edtThyst" << "75,0" << "75,5" << "75,5"
                                       << QStringList{"01 00 00 03 90 02 4B 80"};
    }
    void limitsStartInTheUsersNotation()
    {
        QFETCH(QString, menu);
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(QString, edited);
        QFETCH(QString, after);
        QFETCH(QStringList, packets);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // The input goes through the window system, so the main window has to be shown and active
        // first.
        User user = showMain();
        auto* w = b->open<Lm75FamilyWindow>(menu, form);
        auto* edit = w->findChild<QLineEdit*>(field);
        QCOMPARE(edit->text(), start);
        user.click(edit);
        user.press(Qt::Key_End);
        user.press(Qt::Key_Backspace);   // the last digit, not the separator
        QCOMPARE(edit->text(), start.chopped(1));
        user.type(QStringLiteral("5"));
        QCOMPARE(edit->text(), edited);
        // Return evaluates the field and, with Auto Write on, writes the register once.
        user.press(Qt::Key_Return);
        QCOMPARE(edit->text(), after);
        QCOMPARE(packetTexts(b->sent()).join(QStringLiteral(" | ")), packets.join(QStringLiteral(" | ")));
    }

    // Leaving a limit or the idle time without having typed in it writes
    // nothing: Tab and Shift+Tab move on and type nothing, and a value the
    // program showed (Read All, the idle time's Read) is no typing either.
    // After Enter has evaluated a typed value, Tab does not write it again.
    void leavingWritesOnlyWhatWasTyped_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("before");  // a button clicked first, "" none
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");   // "\r" is Enter
        QTest::addColumn<QString>("leave");   // "Tab", "Shift+Tab" or a control clicked
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QStringList>("packets");
        const QString pct2075 = QStringLiteral("mnuPCT2075"), frm2075 = QStringLiteral("frmPCT2075");
        const QString pct2202 = QStringLiteral("mnuPCT2022"), frm2202 = QStringLiteral("frmPCT2022");
        // Leaving without typing writes nothing and keeps the start text; the focus column is
        // where the focus ends up after the leave.
        QTest::newRow("PCT2075 Thyst, Tab") << pct2075 << frm2075 << "" << "edtThyst" << "" << "Tab" << "75.0"
                                            << "btnReadTOS" << QStringList{};
        QTest::newRow("PCT2075 TOS, Tab") << pct2075 << frm2075 << "" << "edtTOS" << "" << "Tab" << "80.0"
                                          << "AdvGlowButton2" << QStringList{};
        QTest::newRow("PCT2075 Tidle, Tab") << pct2075 << frm2075 << "" << "edtTidle" << "" << "Tab" << "100"
                                            << "cmbAddress" << QStringList{};
        QTest::newRow("PCT2202 Thyst, Tab") << pct2202 << frm2202 << "" << "edtThyst" << "" << "Tab" << "75.0"
                                            << "btnReadTOS" << QStringList{};
        QTest::newRow("PCT2202 TOS, Tab") << pct2202 << frm2202 << "" << "edtTOS" << "" << "Tab" << "80.0"
                                          << "cmbOS" << QStringList{};
        QTest::newRow("PCT2075 Thyst, Shift+Tab") << pct2075 << frm2075 << "" << "edtThyst" << "" << "Shift+Tab"
                                                  << "75.0" << "btnWriteThyst" << QStringList{};
        QTest::newRow("PCT2075 Thyst, click") << pct2075 << frm2075 << "" << "edtThyst" << "" << "edtTOS" << "75.0"
                                              << "edtTOS" << QStringList{};
        // Enter writes 1 °C as 0x0100, and the Tab after it sends nothing more.
        QTest::newRow("PCT2075 Thyst, 1 Enter Tab") << pct2075 << frm2075 << "" << "edtThyst" << "1\r" << "Tab" << "1"
                                                    << "btnReadTOS" << QStringList{"01 00 00 03 50 02 01 00"};
        QTest::newRow("PCT2202 TOS, 1 Enter Tab") << pct2202 << frm2202 << "" << "edtTOS" << "1\r" << "Tab" << "1"
                                                  << "cmbOS" << QStringList{"01 00 00 03 90 03 01 00"};
        // The idle time counts 100 ms: 300 is 3, sent as the single byte 0x03 to register 0x04.
        QTest::newRow("PCT2075 Tidle, 300 Enter Tab") << pct2075 << frm2075 << "" << "edtTidle" << "300\r" << "Tab"
                                                      << "300" << "cmbAddress" << QStringList{"01 00 00 02 50 04 03"};
        // Typed and left without Enter: written once, on the way out.
        QTest::newRow("PCT2075 Thyst, 76 Tab") << pct2075 << frm2075 << "" << "edtThyst" << "76" << "Tab" << "76"
                                               << "btnReadTOS" << QStringList{"01 00 00 03 50 02 4C 00"};
        QTest::newRow("PCT2075 TOS, 76 Shift+Tab") << pct2075 << frm2075 << "" << "edtTOS" << "76" << "Shift+Tab"
                                                   << "76" << "btnWriteTOS" << QStringList{"01 00 00 03 50 03 4C 00"};
        // The chip holds Thyst 60.0, TOS 70.0 and an idle time of 500 ms.
        QTest::newRow("PCT2075 Thyst, Read All, Tab") << pct2075 << frm2075 << "btnReadAll" << "edtThyst" << ""
                                                      << "Tab" << "60.0" << "btnReadTOS" << QStringList{};
        // Read All shows 0x3C00 as 60.0 and 0x4600 as 70.0 without that counting as typing;
        // AdvGlowButton2 reads the idle time, where 0x05 is 500 ms.
        QTest::newRow("PCT2075 TOS, Read All, Shift+Tab") << pct2075 << frm2075 << "btnReadAll" << "edtTOS" << ""
                                                          << "Shift+Tab" << "70.0" << "btnWriteTOS" << QStringList{};
        QTest::newRow("PCT2075 Tidle, Read, Tab") << pct2075 << frm2075 << "AdvGlowButton2" << "edtTidle" << ""
                                                  << "Tab" << "500" << "cmbAddress" << QStringList{};
    }
    void leavingWritesOnlyWhatWasTyped()
    {
        QFETCH(QString, menu);
        QFETCH(QString, form);
        QFETCH(QString, before);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        QFETCH(QStringList, packets);
        User user = showMain();
        auto* w = b->open<Lm75FamilyWindow>(menu, form);
        QVERIFY(w->chbAutoWrite->isChecked());
        auto* edit = w->findChild<QLineEdit*>(field);
        // The chip is set and the button clicked before the field is entered; clearing the
        // transcript afterwards leaves only what the leave sends.
        if (!before.isEmpty()) {
            auto chip = b->chip<sim::Lm75Chip>(w->DeviceAddress);
            chip->setReg(2, 0x3C00);
            chip->setReg(3, 0x4600);
            chip->setReg(4, 0x05);
            user.click(w->findChild<QWidget*>(before));
            b->adapter().clearTranscript();
        }
        user.click(edit);
        QCOMPARE(focusName(), field);
        if (!typed.isEmpty()) {
            user.press(Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));   // select all
            user.type(typed);
        }
        // Shift+Tab goes as Backtab with the Shift modifier and no text; any other leave value
        // names the widget to click.
        if (leave == QLatin1String("Tab"))
            user.press(Qt::Key_Tab);
        else if (leave == QLatin1String("Shift+Tab"))
            user.press(Qt::Key_Backtab, Qt::ShiftModifier, QString());
        else
            user.click(w->findChild<QWidget*>(leave));
        QCOMPARE(packetTexts(b->sent()).join(QStringLiteral(" | ")), packets.join(QStringLiteral(" | ")));
        QCOMPARE(edit->text(), text);
        QCOMPARE(focusName(), focus);
        // No message box came up on the way.
        QVERIFY(b->services.messages.isEmpty());
    }

    // Only a change of the text is typing. Keys that give a control
    // character as their text (Ctrl+A, Ctrl+C, Escape, as X sends them)
    // change nothing, so Tab after them writes nothing and leaves the text
    // as it was; Backspace changes it, so Tab writes the edited value.
    void keysThatChangeNoTextAreNoTyping_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("typed");   // after the key
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("packets");
        const QString pct2075 = QStringLiteral("mnuPCT2075"), frm2075 = QStringLiteral("frmPCT2075");
        const QString pct2202 = QStringLiteral("mnuPCT2022"), frm2202 = QStringLiteral("frmPCT2022");
        const int ctrl = int(Qt::ControlModifier), none = int(Qt::NoModifier);
        struct Field {
            const char* row;
            QString menu, form, name, text;
        };
        const Field fields[] = {{"PCT2075 Thyst", pct2075, frm2075, QStringLiteral("edtThyst"), QStringLiteral("75.0")},
                                {"PCT2075 TOS", pct2075, frm2075, QStringLiteral("edtTOS"), QStringLiteral("80.0")},
                                {"PCT2075 Tidle", pct2075, frm2075, QStringLiteral("edtTidle"), QStringLiteral("100")},
                                {"PCT2202 Thyst", pct2202, frm2202, QStringLiteral("edtThyst"), QStringLiteral("75.0")},
                                {"PCT2202 TOS", pct2202, frm2202, QStringLiteral("edtTOS"), QStringLiteral("80.0")}};
        // Each field gets three rows of keys that change no text; each row expects the field's
        // start text and no packet.
        for (const Field& f : fields) {
            QTest::addRow("%s, Ctrl+A Tab", f.row) << f.menu << f.form << f.name << int(Qt::Key_A) << ctrl
                                                   << "\x01" << "" << f.text << QStringList{};
            QTest::addRow("%s, Ctrl+C Tab", f.row) << f.menu << f.form << f.name << int(Qt::Key_C) << ctrl
                                                   << "\x03" << "" << f.text << QStringList{};
            QTest::addRow("%s, Escape Tab", f.row) << f.menu << f.form << f.name << int(Qt::Key_Escape) << none
                                                   << "\x1b" << "" << f.text << QStringList{};
        }
        // Backspace at the end of "75.0" leaves "75.", and the 5 makes 75.5, written as 0x4B80.
        QTest::newRow("PCT2075 Thyst, Backspace 5 Tab")
            << pct2075 << frm2075 << "edtThyst" << int(Qt::Key_Backspace) << none << "\b" << "5" << "75.5"
            << QStringList{"01 00 00 03 50 02 4B 80"};
        // "80.0" without its last digit is "80.", which shows as 80 after Tab and is written as
        // 0x5000.
        QTest::newRow("PCT2202 TOS, Backspace Tab")
            << pct2202 << frm2202 << "edtTOS" << int(Qt::Key_Backspace) << none << "\b" << "" << "80"
            << QStringList{"01 00 00 03 90 03 50 00"};
        // "100" becomes "10", that is 10 ms, which is 0 in 100 ms steps: the field shows 0 and
        // 0x00 is written.
        QTest::newRow("PCT2075 Tidle, Backspace Tab")
            << pct2075 << frm2075 << "edtTidle" << int(Qt::Key_Backspace) << none << "\b" << "" << "0"
            << QStringList{"01 00 00 02 50 04 00"};
    }
    void keysThatChangeNoTextAreNoTyping()
    {
        QFETCH(QString, menu);
        QFETCH(QString, form);
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QStringList, packets);
        User user = showMain();
        auto* w = b->open<Lm75FamilyWindow>(menu, form);
        QVERIFY(w->chbAutoWrite->isChecked());
        auto* edit = w->findChild<QLineEdit*>(field);
        user.click(edit);
        QCOMPARE(focusName(), field);
        // End, sent with no text, puts the cursor last, so Backspace removes the last digit; the
        // transcript is cleared only after it.
        user.press(Qt::Key_End, Qt::NoModifier, QString());
        b->adapter().clearTranscript();
        user.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers), keyText);
        user.type(typed);
        user.press(Qt::Key_Tab);
        QCOMPARE(packetTexts(b->sent()).join(QStringLiteral(" | ")), packets.join(QStringLiteral(" | ")));
        QCOMPARE(edit->text(), text);
        QVERIFY(focusName() != field);
        QVERIFY(b->services.messages.isEmpty());
    }

    void thystArrowsWriteAndReadBack()
    {
        auto* w = lm75();
        auto chip = b->chip<sim::Lm75Chip>(0x90);
        chip->setReg(2, 0x0000);
        w->btnReadThyst->click();
        QCOMPARE(w->txtThyst->text(), QStringLiteral("0.0\u00B0C"));
        // The LM75A window starts with Auto Write off, so this click turns it on, and the down
        // arrow below writes -0.5 °C at once as 0xFF80.
        w->chbAutoWrite->click();
        b->adapter().clearTranscript();
        w->spnThyst->downButton()->click();
        QCOMPARE(w->txtThyst->text(), QStringLiteral("-0.5\u00B0C"));
        QCOMPARE(w->txtThystHex->text(), QStringLiteral("0xFF80"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 03 90 02 FF 80")}));
        QCOMPARE(chip->reg(2), uint16_t(0xFF80));
        // The shadow counts half degrees, and a read sets it from the register whatever it held:
        // 0xFF80 gives -1.
        w->ThystShadow = 7;
        w->btnReadThyst->click();
        QCOMPARE(w->ThystShadow, -1);

        // At a bound a click does nothing at all, Auto Write or not.
        chip->setReg(3, 0x7F80);
        // 0x7F80 is 127.5 °C, shadow 255, the top; the up click keeps 255 and the text and sends
        // nothing.
        w->btnReadTOS->click();
        b->adapter().clearTranscript();
        w->spnTOS->upButton()->click();
        QCOMPARE(w->TOSShadow, 255);
        QCOMPARE(w->txtTOS->text(), QStringLiteral("127.5\u00B0C"));
        QVERIFY(b->sent().empty());
    }

    void configurationListsKeepTheOtherBits()
    {
        auto* w = lm75();
        auto chip = b->chip<sim::Lm75Chip>(0x90);
        // 0xE0 sets three top bits that none of the lists below owns, and every write has to keep
        // them.
        chip->setReg(1, 0xE0);
        w->chbAutoWrite->click();
        w->btnReadConfig->click();
        // Reading with Auto Write on writes nothing back.
        QCOMPARE(b->sent().size(), size_t(1));
        QCOMPARE(w->txtConfig->text(), QStringLiteral("0xE0"));
        b->adapter().clearTranscript();
        // Fault count 6 gives 0xE0 | 0x18 = 0xF8 and 2 gives 0xE0 | 0x08 = 0xE8, so the second
        // choice clears a bit the first set; Interrupt adds 0x02, making 0xEA. Each choice writes
        // one byte to register 0x01 at once.
        choose(w->cmbOSFault, QStringLiteral("6"));
        choose(w->cmbOSFault, QStringLiteral("2"));
        choose(w->cmbOSMode, QStringLiteral("Interrupt"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 90 01 F8"), bytes("01 00 00 02 90 01 E8"),
                                                bytes("01 00 00 02 90 01 EA")}));
        QCOMPARE(chip->reg(1), uint16_t(0xEA));
        QCOMPARE(w->txtConfig->text(), QStringLiteral("0xEA"));
    }

    void readAllAndWriteAllOrdersAndStops()
    {
        auto* w = lm75();
        w->btnReadAll->click();
        // Read All goes temperature, configuration, Thyst, TOS, one combined read each.
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 40 00 01 00 02 90 91 00"), bytes("01 40 00 01 00 01 90 91 01"),
                                                bytes("01 40 00 01 00 02 90 91 02"),
                                                bytes("01 40 00 01 00 02 90 91 03")}));
        b->adapter().clearTranscript();
        w->btnWriteAll->click();
        // Write All skips the temperature and writes the window's configuration 0x00, Thyst 0x4B00
        // (75) and TOS 0x5000 (80).
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 90 01 00"), bytes("01 00 00 03 90 02 4B 00"),
                                                bytes("01 00 00 03 90 03 50 00")}));
        // A failing first step stops the rest.
        b->adapter().clearTranscript();
        // With the first address refused, Read All stops after one packet and shows the adapter's
        // error in the status panel.
        b->adapter().injectFault(Fault::NackAddress);
        w->btnReadAll->click();
        QCOMPARE(b->sent().size(), size_t(1));
        QCOMPARE(b->status(), QStringLiteral("Address not acknowledged"));
    }

    void pct2075TypedLimits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<Bytes>("packet");
        // Thyst is clamped to -128..127.5 and cut toward zero to half degrees: 200 gives 127.5
        // (0x7F80), -300 gives -128 (0x8000), -0.3 gives 0 rather than -0.5, and 75.9 gives 75.5
        // (0x4B80); whole values show without a decimal.
        QTest::newRow("200") << "200" << "127.5" << "0x7F80" << bytes("01 00 00 03 50 02 7F 80");
        QTest::newRow("-300") << "-300" << "-128" << "0x8000" << bytes("01 00 00 03 50 02 80 00");
        QTest::newRow("-0.3") << "-0.3" << "0" << "0x0000" << bytes("01 00 00 03 50 02 00 00");
        QTest::newRow("75.9") << "75.9" << "75.5" << "0x4B80" << bytes("01 00 00 03 50 02 4B 80");
    }
    void pct2075TypedLimits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, edit);
        QFETCH(QString, hex);
        QFETCH(Bytes, packet);
        auto* w = pct2075();
        type(w->edtThyst, typed);
        QCOMPARE(w->edtThyst->text(), edit);
        QCOMPARE(w->txtThystHex->text(), hex);
        QCOMPARE(b->sent(), std::vector<Bytes>{packet});
    }

    void pct2075EditsWriteOnlyWhenTypedInto()
    {
        auto* w = pct2075();
        // Entering and leaving TOS without typing, then calling edtTOSCalculate directly, writes
        // nothing, because only typed text is evaluated.
        w->edtTOS->setFocus();
        w->edtThyst->setFocus();   // leaves TOS untouched
        w->edtTOSCalculate();
        QVERIFY(b->sent().empty());
        // Text that is no number is refused; leaving again retries.
        type(w->edtTOS, QStringLiteral("-"));
        // The refused text gives one message and no write; TOSEdited stays set, so the next leave
        // evaluates again, and the shadow keeps 160, which is 80.0 °C in half degrees.
        QCOMPARE(b->services.messages, QStringList{QStringLiteral("'-' is not a valid floating point value")});
        QVERIFY(w->TOSEdited);
        QCOMPARE(w->TOSShadow, 160);
        QVERIFY(b->sent().empty());
    }

    // Words the number parser would read as a value that is no number
    // cannot be typed: the field takes only a signed number with one
    // decimal, and nothing is clamped or written.
    void pct2075NonFiniteLimitsAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Typing replaces the selected "80.0" one character at a time: the first letter of "nan"
        // or "inf" is refused, so the start text stays, while for "-inf" the '-' is taken and the
        // letters after it are not, leaving "-".
        QTest::newRow("nan") << "nan" << "80.0";
        QTest::newRow("inf") << "inf" << "80.0";
        QTest::newRow("-inf") << "-inf" << "-";
    }
    void pct2075NonFiniteLimitsAreRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        auto* w = pct2075();
        QVERIFY(w->chbAutoWrite->isChecked());
        w->edtTOS->setFocus();
        w->edtTOS->selectAll();
        QTest::keyClicks(w->edtTOS, typed);
        QCOMPARE(w->edtTOS->text(), shown);
        QVERIFY(b->sent().empty());
        QCOMPARE(w->TOSShadow, 160);
        QCOMPARE(w->txtTOSHex->text(), QStringLiteral("0x5000"));
        QCOMPARE(b->chip<sim::Lm75Chip>(0x50)->reg(3), uint16_t(0x5000));
    }

    void pct2075IdleTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("hex");
        // The idle time is kept in 100 ms steps up to 31: 3200 is cut to 3100 (0x1F), and 250 to
        // 200 (0x02).
        QTest::newRow("3200") << "3200" << "3100" << "0x1F";
        QTest::newRow("250") << "250" << "200" << "0x02";
        // A negative time is taken as 0.
        QTest::newRow("-500") << "-500" << "0" << "0x00";
    }
    void pct2075IdleTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, edit);
        QFETCH(QString, hex);
        auto* w = pct2075();
        type(w->edtTidle, typed);
        QCOMPARE(w->edtTidle->text(), edit);
        QCOMPARE(w->txtTidleHex->text(), hex);
        // The hex text without its "0x" is what the chip's register 0x04 must hold.
        QCOMPARE(b->chip<sim::Lm75Chip>(0x50)->reg(4), uint16_t(hex.mid(2).toUInt(nullptr, 16)));
    }

    void pct2075IdleTimeIsNotPartOfAll()
    {
        auto* w = pct2075();
        // One up step from 100 ms writes 200 ms, 0x02, to register 0x04 at once.
        w->spnTidle->upButton()->click();
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 02 50 04 02")}));
        b->adapter().clearTranscript();
        w->btnReadAll->click();
        w->btnWriteAll->click();
        std::vector<uint8_t> registers;
        for (const Bytes& p : b->sent())
            registers.push_back(registerOf(p));
        // Read All covers registers 0-3 and Write All 1-3; register 0x04 is in neither.
        QCOMPARE(registers, (std::vector<uint8_t>{0, 1, 2, 3, 1, 2, 3}));
    }

    void pollRunsUntilAFailureAndBlocksClosing()
    {
        auto* w = pct2075();
        auto chip = b->chip<sim::Lm75Chip>(0x50);
        // pollTick is called directly for each reading, so no timer time has to pass.
        w->btnPoll->click();
        QCOMPARE(w->btnPoll->text(), QStringLiteral("Stop Poll"));
        QVERIFY(w->PollActive);
        QVERIFY(w->pollTimer()->isActive());
        chip->setTemperature(30.5);
        w->pollTick();
        QCOMPARE(w->txtTemp->text(), QStringLiteral("30.500\u00B0C"));
        chip->setTemperature(31.0);
        w->pollTick();
        QCOMPARE(w->txtTemp->text(), QStringLiteral("31.000\u00B0C"));

        // Closing is refused while polling.
        w->subWindow()->close();
        // The close is refused with a message, and the window stays open.
        QCOMPARE(b->services.messages,
                 QStringList{QStringLiteral("Please stop PCT20xx temperature polling, then try closing again.")});
        QVERIFY(b->frmMain->form(QStringLiteral("frmPCT2075")));

        // A failing tick ends polling: the flag, button state and caption are reset, the timer
        // stops, the error goes to the status panel, and the last temperature stays shown.
        b->adapter().injectFault(Fault::NackAddress);
        w->pollTick();
        QVERIFY(!w->PollActive);
        QVERIFY(!w->btnPoll->isChecked());
        QCOMPARE(w->btnPoll->text(), QStringLiteral("Poll"));
        QVERIFY(!w->pollTimer()->isActive());
        QCOMPARE(b->status(), QStringLiteral("Address not acknowledged"));
        QCOMPARE(w->txtTemp->text(), QStringLiteral("31.000\u00B0C"));
        // A second click ends a running poll the same way.
        w->btnPoll->click();
        w->btnPoll->click();
        QVERIFY(!w->PollActive);
        QCOMPARE(w->btnPoll->text(), QStringLiteral("Poll"));
        // With polling off, closing goes through, and the deferred deletion removes the form.
        w->subWindow()->close();
        b->flushDeletes();
        QVERIFY(!b->frmMain->form(QStringLiteral("frmPCT2075")));
    }

    void pct2202ExtendedModeAndConfiguration()
    {
        auto* w = pct2202();
        auto chip = b->chip<sim::Lm75Chip>(0x94);
        chip->setReg(1, 0x60B0);      // extended mode
        chip->setTemperature(25.0);   // 0x0C80 in the extended format
        w->btnReadTemp->click();
        // Before the configuration is read the window takes 12 bits.
        QCOMPARE(w->txtTempHex->text(), QStringLiteral("0x0C80"));
        // 12.5 is what 0x0C80 gives read as 12 bits of 0.0625 °C (0x0C80 >> 4 = 200); once the
        // configuration has been read, the same word gives 0x0C80 >> 3 = 400, which is 25.0 °C.
        QCOMPARE(w->txtTemp->text(), QStringLiteral("12.5000\u00B0C"));
        w->btnReadConfig->click();
        QCOMPARE(w->txtConfig->text(), QStringLiteral("0x60B0"));
        w->btnReadTemp->click();
        QCOMPARE(w->txtTemp->text(), QStringLiteral("25.0000\u00B0C"));

        chip->setReg(1, 0x60A0);
        w->btnReadConfig->click();
        b->adapter().clearTranscript();
        // Here the configuration is two bytes. Start Conversion sets 0x8000 (0xE0A0), "-" clears
        // it again, and 0.25 Hz clears 0x0080 to give 0x6020; each choice writes at once.
        choose(w->cmbOS, QStringLiteral("Start Conversion"));
        choose(w->cmbOS, QStringLiteral("-"));
        choose(w->cmbConversion, QStringLiteral("0.25 Hz"));
        QCOMPARE(b->sent(), (std::vector<Bytes>{bytes("01 00 00 03 94 01 E0 A0"), bytes("01 00 00 03 94 01 60 A0"),
                                                bytes("01 00 00 03 94 01 60 20")}));
        QCOMPARE(w->txtConfig->text(), QStringLiteral("0x6020"));
    }

    void pct2202AllEndsWithTheConfiguration()
    {
        auto* w = pct2202();
        b->adapter().clearTranscript();
        w->btnReadAll->click();
        w->btnWriteAll->click();
        std::vector<uint8_t> registers;
        for (const Bytes& p : b->sent())
            registers.push_back(registerOf(p));
        // Read All reads the configuration again after the limits, and Write All writes it both
        // first and last.
        QCOMPARE(registers, (std::vector<uint8_t>{0, 1, 2, 3, 1, 1, 2, 3, 1}));
    }
};

QTEST_MAIN(TestLm75Windows)
#include "test_lm75_windows.moc"
