// What every sensor window records when a packet does not go out in full
// (255, or 170 for the LM75 family's word transfers) and when the reply
// comes back short: a reply without all its data, or a write reply without
// its status byte, is a failure (255) and changes nothing on screen.
// Each window is also opened from the Device menu and shows the bench's
// temperature.

#include "sensor_bench.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using Fault = sim::SimI2cAdapter::Fault;

namespace {

// One operation under test: the menu item that opens the window, the window's object name, an
// optional address to pick, the button that runs the read, and the label whose text must be
// unchanged after a failed transfer.
struct Case {
    const char* item;
    const char* form;
    const char* address;   // nullptr: the window's first address
    const char* button;
    const char* shown;     // the label the operation updates
};

// The two status texts compared with b->status(). The status table tested with the I²C core gives
// them as the texts of codes 170 and 255.
const QString kNoHardware = QStringLiteral("No Hardware Connected");
const QString kNotDetected = QStringLiteral("Hardware Not Detected");

} // namespace

// init() builds a fresh SensorBench before each slot and each data row, and cleanup() drops it
// afterwards. Injected faults, transcripts and open windows therefore never carry over from one
// row to the next.
class TestSensorStatuses : public QObject {
    Q_OBJECT

    std::unique_ptr<SensorBench> b;

    // Shared by shortSend_data and shortReply_data, so both slots run the same nine operations.
    // The column names here must match the QFETCH names in those slots.
    void addCases()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("shortSend");
        // Counts the status byte plus the data bytes, so 3 is a status byte with two data bytes
        // and 2 is a status byte with one.
        QTest::addColumn<int>("replyBytes");   // what a complete reply has
        // Turns a Case into a test row. A nullptr address becomes an empty string, which the slots
        // read as "keep the window's first address".
        auto row = [](const char* name, const Case& c, const QString& shortSend, int replyBytes) {
            QTest::newRow(name) << QString::fromLatin1(c.item) << QString::fromLatin1(c.form)
                                << QString::fromLatin1(c.address ? c.address : "") << QString::fromLatin1(c.button)
                                << QString::fromLatin1(c.shown) << shortSend << replyBytes;
        };
        // The shortSend column differs per operation. The LM75A temperature read expects the 170
        // text, while its configuration read expects the 255 text.
        row("LM75A temperature", {"mnuLM75A", "frmLM75A", nullptr, "btnReadTemp", "txtTempHex"}, kNoHardware, 3);
        row("LM75A configuration", {"mnuLM75A", "frmLM75A", nullptr, "btnReadConfig", "txtConfig"}, kNotDetected, 2);
        row("PCT2075 Thyst", {"mnuPCT2075", "frmPCT2075", nullptr, "btnReadThyst", "txtThystHex"}, kNoHardware, 3);
        row("PCT2075 idle time", {"mnuPCT2075", "frmPCT2075", nullptr, "AdvGlowButton2", "txtTidleHex"}, kNotDetected, 2);
        row("PCT2202 configuration", {"mnuPCT2022", "frmPCT2022", "0x94", "btnReadConfig", "txtConfig"}, kNoHardware, 3);
        row("NE1617 internal", {"mnuNE1617A", "frmNE1617", "0x32", "btnReadReg0", "lblTempRIT"}, kNotDetected, 2);
        row("SA56004 local", {"mnuSA56004", "frmSA56004", nullptr, "btnLocalTemp", "lblTempLocal"}, kNotDetected, 2);
        row("SE98 temperature", {"mnuSE98", "frmSE98", "0x30", "btnLocalTemp", "lblTempLocal"}, kNotDetected, 3);
        row("SE97B temperature", {"SE97DDRMemoryModuleTemperatureSensorwithSPD1", "frmSE97", "0x36", "btnLocalTemp",
                                  "lblTempLocal"},
            kNotDetected, 3);
    }

    // findChild searches all descendants of the window, not only its direct children. It returns
    // nullptr when no QLabel has that name.
    QLabel* shownLabel(QWidget* w, const QString& name) { return w->findChild<QLabel*>(name); }

private Q_SLOTS:
    void init() { b = std::make_unique<SensorBench>(); }
    void cleanup() { b.reset(); }

    void shortSend_data() { addCases(); }
    void shortSend()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, address);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(QString, shortSend);
        // Opens the window through its menu item. Rows with an address then pick it in cmbAddress
        // before anything else happens.
        QWidget* w = b->open<QWidget>(item, form);
        if (!address.isEmpty())
            choose(w->findChild<QComboBox*>(QStringLiteral("cmbAddress")), address);
        // Taken before the click, so the later comparison shows that the failed operation left the
        // label as it was.
        const QString before = shownLabel(w, shown)->text();
        // Cleared here so the later scan for incoming traffic sees only what the click caused, not
        // what opening the window or choosing the address did.
        b->adapter().clearTranscript();
        // Armed just before the click, so the fault hits the button's own transfer rather than any
        // traffic from opening the window.
        b->adapter().injectFault(Fault::ShortSend, 4);
        w->findChild<QPushButton*>(button)->click();
        // The expected text comes from the row's shortSend column, so it is either the 170 or the
        // 255 text.
        QCOMPARE(b->status(), shortSend);
        QCOMPARE(shownLabel(w, shown)->text(), before);
        // Nothing was read after the short send.
        for (const auto& e : b->adapter().transcript())
            QVERIFY(e.direction != sim::SimI2cAdapter::Direction::In);
    }

    void shortReply_data() { addCases(); }
    // Unlike shortSend, this slot does not clear the transcript and does not check the traffic.
    // Only the status and the label are compared.
    void shortReply()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, address);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(int, replyBytes);
        QWidget* w = b->open<QWidget>(item, form);
        if (!address.isEmpty())
            choose(w->findChild<QComboBox*>(QStringLiteral("cmbAddress")), address);
        // For a row with replyBytes 3, the fault lets 2 bytes through: the status byte and the
        // first data byte.
        const QString before = shownLabel(w, shown)->text();
        // Status 0 arrives, the last data byte does not.
        b->adapter().injectFault(Fault::ShortReply, size_t(replyBytes - 1));
        w->findChild<QPushButton*>(button)->click();
        // Every row expects the 255 text here, whatever its shortSend column says, because a
        // truncated reply is always reported as a failure.
        QCOMPARE(b->status(), kNotDetected);
        QCOMPARE(shownLabel(w, shown)->text(), before);
    }

    // Not data-driven: one bench serves all four writes in turn. EmptyReply is re-armed before
    // each click so that every write meets its own empty reply.
    void writeWithoutItsStatusByte()
    {
        const struct {
            const char* item;
            const char* form;
            const char* address;
            const char* button;
        } writes[] = {
            {"mnuLM75A", "frmLM75A", nullptr, "btnWriteThyst"},
            {"mnuPCT2022", "frmPCT2022", "0x94", "btnWriteConfig"},
            {"mnuSA56004", "frmSA56004", nullptr, "btnWriteTH"},
            {"mnuSE98", "frmSE98", "0x30", "btnWriteCON"},
        };
        for (const auto& c : writes) {
            QWidget* w = b->open<QWidget>(QString::fromLatin1(c.item), QString::fromLatin1(c.form));
            if (c.address)
                choose(w->findChild<QComboBox*>(QStringLiteral("cmbAddress")), QString::fromLatin1(c.address));
            // The write's reply comes back with no bytes at all, not even its status byte.
            b->adapter().injectFault(Fault::EmptyReply);
            w->findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
            QCOMPARE(b->status(), kNotDetected);
        }
        // A write to the NE1617 goes through Write All: its first write fails.
        auto* ne = b->open<QWidget>(QStringLiteral("mnuNE1617A"), QStringLiteral("frmNE1617"));
        // The NE1617 window is only checked at address 0x32, the same address the read rows use.
        choose(ne->findChild<QComboBox*>(QStringLiteral("cmbAddress")), QStringLiteral("0x32"));
        b->adapter().injectFault(Fault::EmptyReply);
        ne->findChild<QPushButton*>(QStringLiteral("btnWriteAll"))->click();
        QCOMPARE(b->status(), kNotDetected);
        // A single packet in b->sent() shows that Write All stopped after its first write failed
        // and sent nothing more.
        QCOMPARE(b->sent().size(), size_t(1));
    }

    // Each text is the label's exact content, including the degree sign U+00B0 and each window's
    // own wording and number of decimals. The LM75B item opens the frmLM75A window and the SE97
    // item opens frmSE98, so one window class serves two items.
    void everyItemShowsTheBenchTemperature_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("LM75A") << "mnuLM75A" << "frmLM75A" << "" << "btnReadTemp" << "txtTemp" << "24.500\u00B0C";
        QTest::newRow("LM75B") << "mnuLM75B" << "frmLM75A" << "" << "btnReadTemp" << "txtTemp" << "24.500\u00B0C";
        QTest::newRow("PCT2075") << "mnuPCT2075" << "frmPCT2075" << "" << "btnReadTemp" << "txtTemp" << "26.000\u00B0C";
        QTest::newRow("PCT2202") << "mnuPCT2022" << "frmPCT2022" << "0x94" << "btnReadTemp" << "txtTemp"
                                 << "23.5000\u00B0C";
        QTest::newRow("NE1617") << "mnuNE1617A" << "frmNE1617" << "0x32" << "btnRET" << "lblTempRET"
                                << "External Tempe = 45\u00B0C";
        QTest::newRow("SA56004") << "mnuSA56004" << "frmSA56004" << "" << "btnLocalTemp" << "lblTempLocal"
                                 << "Local Temperature =27.250\u00B0C";
        QTest::newRow("SE97") << "mnuSE97" << "frmSE98" << "0x34" << "btnLocalTemp" << "lblTempLocal"
                              << "Temperature = +41.00\u00B0C";
        QTest::newRow("SE97B") << "SE97DDRMemoryModuleTemperatureSensorwithSPD1" << "frmSE97" << "0x36"
                               << "btnLocalTemp" << "lblTempLocal" << "Temperature = +43.50\u00B0C";
        QTest::newRow("SE98") << "mnuSE98" << "frmSE98" << "0x30" << "btnLocalTemp" << "lblTempLocal"
                              << "Temperature = +38.00\u00B0C";
    }
    // A passing row needs three things: the exact label text, the code-0 status text, and no
    // protocol errors recorded by the adapter.
    void everyItemShowsTheBenchTemperature()
    {
        QFETCH(QString, item);
        QFETCH(QString, form);
        QFETCH(QString, address);
        QFETCH(QString, button);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QWidget* w = b->open<QWidget>(item, form);
        if (!address.isEmpty())
            choose(w->findChild<QComboBox*>(QStringLiteral("cmbAddress")), address);
        w->findChild<QPushButton*>(button)->click();
        QCOMPARE(w->findChild<QLabel*>(label)->text(), text);
        QCOMPARE(b->status(), QStringLiteral("Transmission successful"));
        QVERIFY(b->adapter().protocolErrors().empty());
    }
};

// QTEST_MAIN creates the application object, which the widgets opened by these tests need.
QTEST_MAIN(TestSensorStatuses)
#include "test_sensor_statuses.moc"
