// Short sends and short replies over every window of the switch, selector
// and agile expander families: each records the status its family records
// for a failed send (170 where the window builds its own packets, 255
// through the bus calls), never shows success and never shows what did
// not arrive.

#include "chips/io/frm_pca8550.h"
#include "chips/io/frm_pca9541.h"
#include "chips/io/frm_pca9543.h"
#include "chips/io/frm_pca954x.h"
#include "chips/io/frm_pca9556.h"
#include "chips/io/frm_pcal6524.h"
#include "chips/io/frm_pcal9538a.h"
#include "chips/io/frm_pcal9555a.h"
#include "chips/kit/hex_lamp_display.h"
#include "selector_bench.h"
#include "sim/agile_expanders.h"
#include "sim/bus_switches.h"
#include "sim/nv_registers.h"
#include "widgets/hex_edit.h"

#include <functional>

namespace {

// One table row per window button under test; the test stores only the row's index, so the table
// and the data function must agree on order.
struct Row {
    const char* name;
    const char* item;
    const char* form;
    const char* button;        // clicked once
    int dataBytes;             // what the reply should carry after the status
    int status;                // for a short send and for a short reply
    // The control that shows the value read; must keep its text.
    std::function<QString(QWidget*)> shown;
};

// Finds the lamp display by object name and returns the hex text it currently shows.
QString lampText(QWidget* w, const char* name)
{
    return child<kit::HexLampDisplay>(w, QString::fromLatin1(name))->text();
}

QString editText(QWidget* w, const char* name)
{
    return child<HexEdit>(w, QString::fromLatin1(name))->text();
}

// Built once on first use and shared by the data function and the test, so a row index recorded in
// the data still names the same row when the test runs.
const std::vector<Row>& rows()
{
    static const std::vector<Row> r{
        {"switch read", "mnuPCA9543", "frmPCA9543", "btnPCA9543Read", 1, 170,
         [](QWidget* w) { return lampText(w, "edtPCA9543Control"); }},
        {"switch write", "mnuPCA9543", "frmPCA9543", "btnPCA9543Write", 0, 170, nullptr},
        {"multiplexer read", "mnuPCA9544", "frmPCA954x", "btnPCA9544Read", 1, 170,
         [](QWidget* w) { return lampText(w, "edtPCA9544Control"); }},
        {"master selector read", "mnuPCA9541", "frmPCA9541", "btnReadReg1", 1, 170,
         [](QWidget* w) { return lampText(w, "edtReg1"); }},
        {"master selector write", "mnuPCA9541", "frmPCA9541", "btnWriteReg0", 0, 170, nullptr},
        {"PCA9556 read", "mnuPCA9556", "frmPCA9556", "btnReg1Read", 1, 255,
         [](QWidget* w) { return editText(w, "edtOutput"); }},
        {"PCA9556 write", "mnuPCA9556", "frmPCA9556", "btnReg1Write", 0, 255, nullptr},
        {"PCA8550 read", "mnuPCA8550", "frmPCA8550", "btn8550Read", 1, 170,
         [](QWidget* w) { return child<QLineEdit>(w, QStringLiteral("edt8550Data"))->text(); }},
        {"PCA9561 read", "mnuPCA9561", "frmPCA8550", "btnReadEEPROM0", 1, 170,
         [](QWidget* w) { return editText(w, "edtEE0"); }},
        {"PCA9560 read all", "mnuPCA9560", "frmPCA8550", "AdvGlowButton5", 2, 170,
         [](QWidget* w) { return editText(w, "edt9560EE1"); }},
        {"PCAL9538A read", "mnuPCAL9538", "frmPCAL9538A", "btnReg2Read", 1, 255,
         [](QWidget* w) { return editText(w, "edtPolarity"); }},
        {"PCAL9555A word read", "mnuPCAL9555A", "frmPCAL9555A", "btnReadReg4", 2, 255,
         [](QWidget* w) { return editText(w, "edtRegister5"); }},
        {"PCAL9555A word write", "mnuPCAL9555A", "frmPCAL9555A", "btnWriteReg4", 0, 255, nullptr},
        {"PCAL6524 group read", "mnuPCAL6524", "frmPCAL6524", "btnReadRegister08", 3, 255,
         [](QWidget* w) { return editText(w, "edtRegisterA"); }},
        {"PCAL6524 group write", "mnuPCAL6524", "frmPCAL6524", "btnWriteReg08", 0, 255, nullptr},
    };
    return r;
}

void putChips(SelectorBench& b)
{
    // Every chip where its window starts, each answering with something
    // that is not what the window shows at start.
    auto sw = sim::makeBusSwitch("PCA9543A", 1);   // 0xE2
    sw->setInterrupt(0, true);
    b.attach(sw);
    auto mux = sim::makeBusSwitch("PCA9544A", 0);  // 0xE0
    mux->setInterrupt(3, true);
    b.attach(mux);
    auto pca9556 = sim::makePCA9556(0);
    pca9556->setReg(1, 0x5A);
    b.attach(pca9556);
    auto pca8550 = std::make_shared<sim::NvRegisterChip>(sim::NvRegisterChip::Kind::PCA8550);
    pca8550->setEeprom(0, 0x15);
    b.attach(pca8550);
    // EEPROM cell 0 is the one the PCA9561 read button fetches into edtEE0.
    auto pca9561 = std::make_shared<sim::NvRegisterChip>(sim::NvRegisterChip::Kind::PCA9561, 0);   // 0x98
    pca9561->setEeprom(0, 0x2A);
    b.attach(pca9561);
    // A group read of three bytes from 0x08 covers 0x08, 0x09 and 0x0A, so the value at 0x0A lands
    // in the last data byte, the byte a short reply cuts off.
    auto pcal6524 = sim::makeAgileExpander("PCAL6524", 0);   // 0x40
    pcal6524->setReg(0x0A, 0x3C);
    b.attach(pcal6524);
}

} // namespace

class TestShortTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each button gets a short-send case, and a short-reply case only when it expects data, since
    // a write has no reply data to cut short.
    void shortSendAndShortReply_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("shortSend");
        for (int i = 0; i < int(rows().size()); ++i) {
            QTest::newRow(qPrintable(QStringLiteral("%1, short send").arg(QString::fromLatin1(rows()[size_t(i)].name))))
                << i << true;
            if (rows()[size_t(i)].dataBytes > 0)
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, short reply").arg(QString::fromLatin1(rows()[size_t(i)].name))))
                    << i << false;
        }
    }
    void shortSendAndShortReply()
    {
        QFETCH(int, row);
        QFETCH(bool, shortSend);
        const Row& r = rows()[size_t(row)];
        // Switch control values outlive each window, so they are cleared here to keep one row's
        // clicks from changing the bytes the next row sends.
        i2c::TfrmPCA9543::resetControlValues();
        SelectorBench b;
        putChips(b);
        // Opens the window from the Device menu; settle lets it appear before the form is looked
        // up.
        b.frmMain->deviceItem(QString::fromLatin1(r.item))->trigger();
        b.settle();
        QWidget* w = b.frmMain->form(QString::fromLatin1(r.form));
        QVERIFY(w);
        // Rows with no displayed value compare nothing, so an empty string stands in for them.
        const QString before = r.shown ? r.shown(w) : QString();
        // Clears traffic and the status panel left over from opening the window, so the
        // single-packet check below counts only this click.
        b.reset();
        if (shortSend)
            b.adapter().injectFault(Fault::ShortSend, 3);
        else
            b.adapter().injectFault(Fault::ShortReply, size_t(r.dataBytes));   // the status and all but one byte
        click(w, QString::fromLatin1(r.button));
        // Status 170 maps to one panel text and 255 to the other; this is how the row's status
        // column is checked.
        const QString expected = r.status == 170 ? QStringLiteral("No Hardware Connected")
                                                 : QStringLiteral("Hardware Not Detected");
        QCOMPARE(b.panel(0), expected);
        if (r.shown)
            QCOMPARE(r.shown(w), before);
        // Exactly one packet: the failed transfer is not retried, and no follow-up write is sent.
        QCOMPARE(b.sent().size(), size_t(1));
    }
};

QTEST_MAIN(TestShortTransfers)
#include "test_short_transfers.moc"
