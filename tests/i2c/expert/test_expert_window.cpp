// Expert Mode opened from the Device menu of a real main window, sending to
// the register file of the simulated bench.

#include "i2c/expert/frm_editors.h"
#include "i2c/expert/expert_windows.h"
#include "i2c/expert/frm_message.h"
#include "shell/i2c/main_bench.h"
#include "sim/expert_bench.h"
#include "widgets/real_boxes.h"
#include "widgets/expert_editor_checks.h"
#include "widgets/window_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

using namespace i2c;
using expert::TGridRecord;
using Bytes = std::vector<uint8_t>;
using Fault = sim::SimI2cAdapter::Fault;

namespace {

struct ExpertBench : MainBench {
    Plugged a;
    std::shared_ptr<sim::RegisterChip> chip;
    QPointer<TfrmMessage> w;
    QTemporaryDir dir;

    ExpertBench()
    {
        registerExpertWindows(frmMain->windowRegistry(), frmMain->bus());
        frmMain->buildDeviceMenu();
        frmMain->show();
        a = plug();
        sim::addExpertBenchChips(*a.adapter, clock);
        chip = std::static_pointer_cast<sim::RegisterChip>(a.adapter->bus().targets().back());
        frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        w = qobject_cast<TfrmMessage*>(frmMain->form(QStringLiteral("frmMessage")));
        a.adapter->clearTranscript();
    }

    // Loads rows and a sequence the way a user does: through Open.
    void load(const std::vector<TGridRecord>& rows, const QString& sequence, const QString& name = "load.txt")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(expert::writeExpertModeFile(rows, sequence));
        f.close();
        openFile(path);
    }
    void openFile(const QString& path)
    {
        services.openNames.enqueue(path);
        w->btnOpen->click();
    }
    QString cell(int n, int column) { return w->grdData->item(n - 1, column)->text(); }
    std::vector<Bytes> sent() { return a.adapter->sentPackets(); }
    Bytes recordHead(int n, int count) { return Bytes(w->record(n).begin(), w->record(n).begin() + count); }
};

// Record n starts with heads[n - 1] as stated by the test; an empty head
// and every record past the list are all zeros.
bool recordsAre(TfrmMessage& w, const std::vector<Bytes>& heads)
{
    for (int n = 1; n <= expert::kMaxMessages; ++n) {
        const Bytes head = size_t(n) <= heads.size() ? heads[size_t(n - 1)] : Bytes{};
        const auto& record = w.record(n);
        if (head.empty()) {
            if (std::any_of(record.begin(), record.end(), [](uint8_t b) { return b != 0; })) {
                qWarning("record %d is not empty", n);
                return false;
            }
        } else if (!std::equal(head.begin(), head.end(), record.begin())) {
            qWarning("record %d differs", n);
            return false;
        }
    }
    return true;
}

// A click as the window system queues it while the program is busy: it
// reaches the button only when events are next processed.
void postClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

// A Send Continuously loop that a fault keeps going past `waits` waits is
// ended from outside (a NACK, then the toggle clicked in code), so that the
// test fails at once instead of at the suite's time-out. Called from the
// sleep hook; true once it had to.
struct Runaway {
    int waits = 0;
    int limit;
    bool tripped = false;
    explicit Runaway(int limit = 4) : limit(limit) {}
    bool check(ExpertBench& b)
    {
        if (++waits < limit || tripped)
            return tripped;
        tripped = true;
        b.chip->setPresent(false);
        b.w->btnSendContinuous->click();
        return true;
    }
};

// Where a user clicks on the Expert window's close box on its title bar
// (`close`; else its maximise box), or on the close mark in the main
// window's menu bar while it is maximised (else its restore mark); in the
// main window's coordinates.
QPoint frameMark(ExpertBench& b, bool close)
{
    QMdiSubWindow* frame = b.w->subWindow();
    if (frame->isMaximized()) {
        QWidget* marks = b.frmMain->menuBar()->cornerWidget(Qt::TopRightCorner);
        QStyleOptionComplex option;
        option.initFrom(marks);
        option.subControls = QStyle::SC_MdiCloseButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiMinButton;
        const QRect r = marks->style()->subControlRect(
            QStyle::CC_MdiControls, &option, close ? QStyle::SC_MdiCloseButton : QStyle::SC_MdiNormalButton, marks);
        return marks->mapTo(b.frmMain.get(), r.center());
    }
    QStyleOptionTitleBar bar;
    bar.initFrom(frame);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = frame->windowFlags();
    bar.titleBarState = frame->windowState();
    bar.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, frame));
    const QRect r = frame->style()->subControlRect(
        QStyle::CC_TitleBar, &bar, close ? QStyle::SC_TitleBarCloseButton : QStyle::SC_TitleBarMaxButton, frame);
    return frame->mapTo(b.frmMain.get(), r.center());
}

// The user closes the Expert window: a click on its close box or mark, or
// Ctrl+F4 or Ctrl+W, through the main window as the window system delivers
// them.
void closeByUser(ExpertBench& b, const QString& how)
{
    QWindow* window = b.frmMain->windowHandle();
    if (how == u"Ctrl+F4")
        QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
    else if (how == u"Ctrl+W")
        QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    else
        QTest::mouseClick(window, Qt::LeftButton, {}, frameMark(b, true));
}

// A click on `widget` as the window system delivers it: to its window.
using expertchecks::clickOn;

using expertchecks::inView;

TGridRecord W(const char* address, const char* data, const char* delay = "0")
{
    return {address, "Write", data, "Yes", delay, ""};
}
TGridRecord R(const char* address, const char* data, const char* delay = "0")
{
    return {address, "Read", data, "Yes", delay, ""};
}

} // namespace

class TestExpertWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { TfrmMessage::CopiedRow.reset(); }

    void opensFromDeviceMenu()
    {
        ExpertBench b;
        QVERIFY(b.w);
        QCOMPARE(b.w->windowTitle(), QString::fromUtf8("I\u00B2C Expert Mode"));
        QVERIFY(b.w->subWindow()->isMaximized());
        QCOMPARE(b.w->messageCount(), 8);
        QCOMPARE(b.cell(8, TfrmMessage::colMsg), QStringLiteral("8"));
        QCOMPARE(b.cell(8, TfrmMessage::colStart), QStringLiteral("ST"));
        QCOMPARE(b.w->grdData->horizontalHeaderItem(6)->text(), QStringLiteral("Additional Delay"));
        QCOMPARE(b.w->edtRow->text(), QStringLiteral("Active Msg. = 00"));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Idle"));
        QVERIFY(b.w->tlbTriggerOut->isHidden() && b.w->tlbTriggerIn->isHidden());
        QVERIFY(!b.w->messagesChanged());
        QVERIFY(b.frmMain->mnuCloseAll->isEnabled());
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        QCOMPARE(b.frmMain->MDIChildCount(), 1);

        // A hex digit typed in the grid opens the editor; other keys do not.
        QTest::keyClick(b.w->grdData, Qt::Key_G);
        QVERIFY(!b.w->frmEditor());
        QTest::keyClick(b.w->grdData, Qt::Key_A);
        QVERIFY(b.w->frmEditor() && b.w->frmEditor()->isVisible());
        QVERIFY(b.w->messagesChanged());
    }

    // The editor builds a row and its record; Send One puts it on the bus.
    void editorAndSendOne()
    {
        ExpertBench b;
        b.w->selectMessage(2);
        const QPoint at = b.w->grdData->visualRect(b.w->grdData->model()->index(1, 0)).center();
        QTest::mouseClick(b.w->grdData->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(b.w->grdData->viewport(), Qt::LeftButton, {}, at);
        TfrmEditor* e = b.w->frmEditor();
        QVERIFY(e && e->isVisible());
        QVERIFY(b.w->messagesChanged());
        QCOMPARE(e->windowTitle(), QStringLiteral("Message Editor - Msg # 2"));
        // A fresh row: A0, Write, one byte FF, Yes, 0.
        QCOMPARE(e->edtAddress->text(), QStringLiteral("A0"));
        QCOMPARE(e->byteCell(0), QStringLiteral("FF"));
        e->edtAddress->setText(QStringLiteral("B0"));
        e->spnBytes->stepBy(2);
        QCOMPARE(e->grdWrite->columnCount(), 3);
        QCOMPARE(e->byteCell(2), QStringLiteral("FF"));
        e->setByteCell(0, QStringLiteral("10"));
        e->setByteCell(1, QStringLiteral(""));   // empty at close: FF
        e->setByteCell(2, QStringLiteral("5"));  // one digit: 05
        e->edtDelay->setValue(12);
        e->btnOK->click();
        QVERIFY(!e->isVisible());
        QCOMPARE(b.w->rowCells(2), (TGridRecord{"B0", "Write", "10,FF,05", "Yes", "12", ""}));
        QCOMPARE(b.recordHead(2, 8), (Bytes{1, 0x00, 0, 3, 0xB0, 0x10, 0xFF, 0x05}));

        b.w->btnSendOne->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 3, 0xB0, 0x10, 0xFF, 0x05}}));
        QCOMPARE(int(b.chip->reg(0x10)), 0xFF);
        QCOMPARE(int(b.chip->reg(0x11)), 0x05);
        QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        QVERIFY(b.services.sleeps.isEmpty());  // Send One waits for nothing

        // The same message as a 60-byte read: count 1, address bit 0 set.
        b.w->grdDataDblClick();
        QCOMPARE(e->grdWrite->columnCount(), 3);
        e->cmbRW->setCurrentIndex(1);
        e->spnBytes->setValue(60);
        e->close();
        QCOMPARE(b.recordHead(2, 5), (Bytes{1, 0x20, 0, 60, 0xB1}));

        // Enter presses the editor's default button, as in a dialog.
        b.w->grdDataDblClick();
        QVERIFY(e->isVisible());
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->edtAddress->setFocus();
        e->edtAddress->setText(QStringLiteral("B2"));
        QTest::keyClick(e->edtAddress, Qt::Key_Return);
        QVERIFY(!e->isVisible());
        QCOMPARE(b.w->rowCells(2).Address, QStringLiteral("B2"));
        // Send One on a row with no address does nothing.
        b.a.adapter->clearTranscript();
        b.w->selectMessage(3);
        b.w->btnSendOne->click();
        QVERIFY(b.sent().empty());
    }

    // The editor's address cut to one digit stays so while another program
    // is active, and comes back so; Tab, a real leave, pads it.
    void editorAddressStaysWhileAnotherProgramIsActive()
    {
        ExpertBench b;
        b.frmMain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b.frmMain.get()));
        b.w->selectMessage(2);
        b.w->grdDataDblClick();
        TfrmEditor* e = b.w->frmEditor();
        QVERIFY(e && e->isVisible());
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->edtAddress->setFocus();
        e->edtAddress->selectAll();
        QTest::keyClick(e->windowHandle(), Qt::Key_B);
        QCOMPARE(e->edtAddress->text(), QStringLiteral("B"));

        // Another program's window takes the keyboard.
        QWidget other;
        other.setGeometry(700, 100, 200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!e->isActiveWindow());
        QCOMPARE(e->edtAddress->text(), QStringLiteral("B"));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QCOMPARE(QApplication::focusWidget(), e->edtAddress);
        QCOMPARE(e->edtAddress->text(), QStringLiteral("B"));

        QTest::keyClick(e->windowHandle(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != e->edtAddress);
        QCOMPARE(e->edtAddress->text(), QStringLiteral("0B"));
    }

    // Send All: exact packets, the read reply in its row, the stop on a NACK,
    // and Ignore Ack going on past it.
    void sendAll_data()
    {
        QTest::addColumn<bool>("ignoreAck");
        QTest::newRow("stops on NACK") << false;
        QTest::newRow("Ignore Ack") << true;
    }
    void sendAll()
    {
        QFETCH(bool, ignoreAck);
        ExpertBench b;
        b.load({W("B0", "00,11,22", "5"), R("B1", "00,00,00", "3"), {}, W("C4", "01"), W("B0", "08,77", "2")}, "");
        QCOMPARE(b.w->messageCount(), 4);  // the empty row was not saved
        b.a.adapter->clearTranscript();
        b.w->btnIgnore->setChecked(ignoreAck);
        b.w->btnSendAll->click();

        std::vector<Bytes> expected{{1, 0x00, 0, 3, 0xB0, 0x00, 0x11, 0x22}, {1, 0x20, 0, 3, 0xB1}, {1, 0x00, 0, 1, 0xC4, 0x01}};
        if (ignoreAck)
            expected.push_back({1, 0x00, 0, 2, 0xB0, 0x08, 0x77});
        QCOMPARE(b.sent(), expected);
        QCOMPARE(b.cell(2, TfrmMessage::colData), QStringLiteral("42,43,44"));  // registers 2 to 4
        QCOMPARE(int(b.chip->reg(0)), 0x11);
        if (ignoreAck) {
            QCOMPARE(b.w->lblSending->text(), QStringLiteral("Done"));
            QCOMPARE(int(b.chip->reg(8)), 0x77);
            QCOMPARE(b.services.sleeps, (QList<int>{5, 3, 2}));
            QCOMPARE(b.panel(0), QStringLiteral("Transmission successful"));
        } else {
            QCOMPARE(b.w->lblSending->text(), QStringLiteral("Sending Msg# 3"));
            QCOMPARE(b.services.sleeps, (QList<int>{5, 3}));
            QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        }
        QVERIFY(b.a.adapter->protocolErrors().empty());
    }

    // The sequence chooses by the record, skips an empty record without a
    // transfer or delay, and never sends what a previous file left behind.
    void sendSequence()
    {
        ExpertBench b;
        std::vector<TGridRecord> six;
        for (int i = 0; i < 6; ++i)
            six.push_back(W("B0", "30,EE"));
        b.load(six, "05");
        b.load({W("B0", "20,99", "7"), R("B1", "00", "3")}, "02,05,01");
        QCOMPARE(b.w->sequence(), QStringLiteral("02,05,01"));
        QCOMPARE(b.w->sequenceCount(), 3);
        QVERIFY(recordsAre(*b.w, {{1, 0x00, 0, 2, 0xB0, 0x20, 0x99}, {1, 0x20, 0, 1, 0xB1}}));
        b.a.adapter->clearTranscript();
        b.services.sleeps.clear();
        // The R/W text of row 2 does not decide; its record does.
        b.w->grdData->item(1, TfrmMessage::colRW)->setText(QStringLiteral("Write"));
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x20, 0, 1, 0xB1}, {1, 0x00, 0, 2, 0xB0, 0x20, 0x99}}));
        QCOMPARE(b.services.sleeps, (QList<int>{3, 7}));
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Done"));
        QCOMPARE(int(b.chip->reg(0x20)), 0x99);
        QCOMPARE(int(b.chip->reg(0x30)), 0x70);  // the old file's message never went out
    }

    // Send Message, Send All and Insert clicked during a message's 3 s delay
    // are dropped: the wire shows the one run, the grid keeps its rows.
    void clicksDuringRunAreDropped_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("Send All") << "btnSendAll";
        QTest::newRow("Send Sequence") << "btnSequence";
    }
    void clicksDuringRunAreDropped()
    {
        QFETCH(QString, start);
        ExpertBench b;
        b.load({W("B0", "50,11", "3000"), W("B0", "52,22")}, "01,02");
        b.a.adapter->clearTranscript();
        b.services.sleeps.clear();
        bool disabledWhileWaiting = false;
        b.services.sleepHook = [&](int) {
            disabledWhileWaiting = !b.w->btnSendOne->isEnabled() && !b.w->btnAddRow->isEnabled();
            for (QWidget* button : {b.w->btnSendOne, b.w->btnSendAll, b.w->btnAddRow})
                postClick(button);
        };
        b.w->findChild<QToolButton*>(start)->click();
        b.services.sleepHook = nullptr;
        b.settle();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x50, 0x11}, {1, 0x00, 0, 2, 0xB0, 0x52, 0x22}}));
        QCOMPARE(b.services.sleeps, QList<int>{3000});
        QVERIFY(disabledWhileWaiting);
        QCOMPARE(b.w->messageCount(), 2);
        QVERIFY(!b.w->messagesChanged());
        QVERIFY(b.w->btnSendAll->isEnabled());
    }

    // Send Continuously ended by a NACK: clicks on the locked commands during
    // its last pass are not carried out once they are free again.
    void clicksDuringContinuousAreDropped()
    {
        ExpertBench b;
        b.load({W("B0", "50,11", "3000"), W("C4", "01")}, "01,02");
        b.a.adapter->clearTranscript();
        Runaway runaway;
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            for (QWidget* button : {b.w->btnSendOne, b.w->btnSendAll, b.w->btnAddRow})
                postClick(button);
        };
        b.w->btnSendContinuous->click();
        b.services.sleepHook = nullptr;
        QVERIFY(!runaway.tripped);
        b.settle();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x50, 0x11}, {1, 0x00, 0, 1, 0xC4, 0x01}}));
        QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        QCOMPARE(b.w->messageCount(), 2);
        QVERIFY(!b.w->sending() && b.w->btnSendAll->isEnabled());
    }

    // A read that brought nothing back, or a success without its data, is
    // a failure and leaves the row as it was.
    void readWithoutReply_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("n");
        QTest::newRow("empty reply") << int(Fault::EmptyReply) << 0;
        QTest::newRow("status only") << int(Fault::ShortReply) << 1;
        QTest::newRow("one byte short") << int(Fault::ShortReply) << 2;
        QTest::newRow("read request not sent") << int(Fault::ShortSend) << 3;
    }
    void readWithoutReply()
    {
        QFETCH(int, fault);
        QFETCH(int, n);
        ExpertBench b;
        b.load({R("B1", "00,00")}, "");
        b.a.adapter->injectFault(Fault(fault), size_t(n));
        b.w->btnSendOne->click();
        QCOMPARE(b.panel(0), QStringLiteral("No Hardware Connected"));
        QCOMPARE(b.cell(1, TfrmMessage::colData), QStringLiteral("00,00"));
        // A write whose reply never came is "Hardware Not Detected".
        b.load({W("B0", "00")}, "");
        b.a.adapter->clearReplies();
        b.a.adapter->injectFault(Fault::EmptyReply);
        b.w->btnSendOne->click();
        QCOMPARE(b.panel(0), QStringLiteral("Hardware Not Detected"));
    }

    // Send Continuously runs pass after pass until the button is clicked
    // again, a status stops it, or the window is closed; the rest of the
    // window is locked meanwhile.
    void continuous_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("passes");
        // The request comes during the second pass.
        QTest::newRow("stop click") << "click" << 2;
        QTest::newRow("NACK") << "nack" << 3;
        QTest::newRow("close request") << "close" << 2;
    }
    void continuous()
    {
        QFETCH(QString, how);
        QFETCH(int, passes);
        ExpertBench b;
        b.load({W("B0", "40,01", "10")}, "01");
        b.a.adapter->clearTranscript();
        int sleeps = 0;
        bool lockedWhileRunning = true;
        Runaway runaway(5);
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            ++sleeps;
            lockedWhileRunning = lockedWhileRunning && !b.w->btnSendAll->isEnabled() &&
                                 b.w->btnSendContinuous->isEnabled() && b.w->sending();
            if (sleeps == 2) {
                if (how == u"click")
                    QMetaObject::invokeMethod(b.w->btnSendContinuous, &QToolButton::click, Qt::QueuedConnection);
                else if (how == u"close")
                    QMetaObject::invokeMethod(b.w->subWindow(), &QMdiSubWindow::close, Qt::QueuedConnection);
                else
                    b.chip->setPresent(false);
            }
        };
        b.w->btnSendContinuous->click();
        QVERIFY(!runaway.tripped);
        QCOMPARE(int(b.sent().size()), passes);
        QVERIFY(lockedWhileRunning);
        QCOMPARE(b.w->btnSendContinuous->text(), QStringLiteral("Send Continuously"));
        QVERIFY(!b.w->sending());
        if (how == u"nack") {
            QCOMPARE(b.panel(0), QStringLiteral("Address not acknowledged"));
        }
        if (how == u"close") {
            // Closed once the loop let go of it.
            b.settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!b.w);
            return;
        }
        QVERIFY(b.w->btnSendAll->isEnabled());
    }

    // During a message's long delay the window keeps working: the Stop
    // button, clicked through the main window as the window system delivers
    // it, ends the loop before the next message; the main window's menus
    // show disabled meanwhile and come back as they were.
    void continuousStopDuringDelay()
    {
        ExpertBench b;
        b.load({W("B0", "40,01", "60000"), W("B0", "42,02")}, "01,02");
        b.a.adapter->clearTranscript();
        b.services.sleeps.clear();
        QWindow* window = b.frmMain->windowHandle();
        QToolButton* toggle = b.w->btnSendContinuous;
        const QPoint at = toggle->mapTo(b.frmMain.get(), toggle->rect().center());
        QMenuBar* bar = b.frmMain->menuBar();
        QAction* ownMenu = b.w->mnuFile->menuAction();
        QVERIFY(bar->actions().contains(ownMenu) && ownMenu->isEnabled());
        bool menusOff = false;
        QString caption;
        Runaway runaway;
        b.services.sleepHook = [&](int) {
            if (runaway.check(b))
                return;
            menusOff = !bar->isEnabled() && !ownMenu->isEnabled();
            caption = toggle->text();
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        };
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QVERIFY2(!runaway.tripped, "the click on Stop did not end the loop");
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x40, 0x01}}));
        QCOMPARE(b.services.sleeps, QList<int>{60000});
        QCOMPARE(caption, QStringLiteral("Stop Sequencing"));
        QCOMPARE(toggle->text(), QStringLiteral("Send Continuously"));
        QVERIFY(!b.w->sending());
        QVERIFY(menusOff);
        QVERIFY(bar->isEnabled() && ownMenu->isEnabled() && b.w->btnSendAll->isEnabled());
        QCOMPARE(b.w->lblSending->text(), QStringLiteral("Sending Msg # 1"));
    }

    // The main window closed during Send Continuously: the loop ends before
    // the next message, then the program closes.
    void continuousEndsWhenTheProgramCloses()
    {
        ExpertBench b;
        b.load({W("B0", "40,01", "60000"), W("B0", "42,02")}, "01,02");
        b.a.adapter->clearTranscript();
        Runaway runaway;
        b.services.sleepHook = [&](int) {
            if (!runaway.check(b))
                b.frmMain->close();
        };
        QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {},
                          b.w->btnSendContinuous->mapTo(b.frmMain.get(), b.w->btnSendContinuous->rect().center()));
        QVERIFY2(!runaway.tripped, "the close of the program did not end the loop");
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x40, 0x01}}));
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b.w);
        QVERIFY(!b.frmMain->isVisible());
    }

    // The Expert window's own close during Send Continuously (its close
    // box, its close mark while maximised, Ctrl+F4 or Ctrl+W, whatever the
    // platform binds to Close) ends the loop during the delay under way,
    // before the next message, and closes the window; unsaved work still
    // asks first, and Cancel keeps the window, idle. The frame's other
    // marks stay locked. The same input on the idle window closes it as
    // before. CTest runs this test under xcb too, whose platform binds only
    // Ctrl+W.
    void continuousEndsWhenTheWindowCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("close box") << "click" << false << false;
        QTest::newRow("close mark, maximised") << "click" << true << false;
        QTest::newRow("Ctrl+F4") << "Ctrl+F4" << false << false;
        QTest::newRow("Ctrl+W") << "Ctrl+W" << false << false;
        QTest::newRow("close box, unsaved, Cancel") << "click" << false << true;
        QTest::newRow("close mark, maximised, unsaved, Cancel") << "click" << true << true;
        QTest::newRow("Ctrl+F4, unsaved, Cancel") << "Ctrl+F4" << false << true;
    }
    void continuousEndsWhenTheWindowCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, maximised);
        QFETCH(bool, unsaved);
        ExpertBench b;
        b.frmMain->resize(1100, 760);
        b.load({W("B0", "40,01", "60000"), W("B0", "42,02")}, "01,02");
        b.w->setMessagesChanged(unsaved);
        if (maximised)
            b.w->subWindow()->showMaximized();
        else
            b.w->subWindow()->showNormal();
        b.settle();
        b.a.adapter->clearTranscript();
        b.services.sleeps.clear();
        b.services.answers.enqueue(Services::Answer::Cancel);
        Runaway runaway;
        QString caption;
        b.services.sleepHook = [&](int) {
            if (runaway.check(b) || b.services.sleeps.size() > 1)
                return;
            caption = b.w->btnSendContinuous->text();
            QTest::mouseClick(b.frmMain->windowHandle(), Qt::LeftButton, {}, frameMark(b, false));
            closeByUser(b, how);
        };
        QWindow* window = b.frmMain->windowHandle();
        QToolButton* toggle = b.w->btnSendContinuous;
        QTest::mouseClick(window, Qt::LeftButton, {}, toggle->mapTo(b.frmMain.get(), toggle->rect().center()));
        b.services.sleepHook = nullptr;
        QVERIFY2(!runaway.tripped, "the loop went on after the close");
        QCOMPARE(caption, QStringLiteral("Stop Sequencing"));
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x40, 0x01}}));
        QCOMPARE(b.services.sleeps, QList<int>{60000});
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.frmMain->isVisible());
        if (!unsaved) {
            QVERIFY(b.services.questions.isEmpty());
            QVERIFY(!b.w);
            return;
        }
        QCOMPARE(b.services.questions.size(), 1);
        QCOMPARE(b.services.questions[0].text, QStringLiteral("Save changes?"));
        QVERIFY(b.w && b.w->isVisible());
        QVERIFY(!b.w->sending() && b.w->btnSendAll->isEnabled());
        QCOMPARE(b.w->btnSendContinuous->text(), QStringLiteral("Send Continuously"));
        QCOMPARE(b.w->subWindow()->isMaximized(), maximised);
        // Idle, the same input closes it the way it always has.
        b.services.answers.enqueue(Services::Answer::No);
        closeByUser(b, how);
        b.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(b.services.questions.size(), 2);
        QVERIFY(!b.w);
        QVERIFY(b.sent().size() == 1);
    }

    // An empty sequence does not spin.
    void continuousWithoutSequence()
    {
        ExpertBench b;
        // A loop that spins all the same is stopped within seconds.
        bool spun = false;
        QTimer::singleShot(3000, b.w->btnSendContinuous, [&] {
            spun = true;
            b.w->btnSendContinuous->click();
        });
        b.w->btnSendContinuous->click();
        QVERIFY(!spun);
        QCOMPARE(b.w->btnSendContinuous->text(), QStringLiteral("Send Continuously"));
        QVERIFY(b.sent().empty());
    }

    // Row operations keep every record with its row.
    void rowOperations()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        const Bytes A{1, 0x00, 0, 1, 0xB0, 0x01};
        const Bytes B{1, 0x20, 0, 2, 0xB1};
        const Bytes C{1, 0x00, 0, 1, 0xB2, 0x03};
        const Bytes D{1, 0x01, 0, 1, 0xB4, 0x04};
        b.load({W("B0", "01"), R("B1", "00,00"), W("B2", "03", "4"), {"B4", "Write", "04", "No", "0", "x"}}, "");
        QVERIFY(recordsAre(w, {A, B, C, D}));

        w.selectMessage(1);
        w.btnAddRow->click();  // after row 1
        QCOMPARE(w.messageCount(), 5);
        QVERIFY(w.rowCells(2).isEmpty());
        QCOMPARE(b.cell(5, TfrmMessage::colMsg), QStringLiteral("5"));
        QVERIFY(w.messagesChanged());
        QVERIFY(recordsAre(w, {A, {}, B, C, D}));

        w.selectMessage(3);
        w.btnCopy->click();
        w.selectMessage(2);
        w.btnPaste->click();
        QCOMPARE(w.rowCells(2), w.rowCells(3));
        QVERIFY(recordsAre(w, {A, B, B, C, D}));

        w.selectMessage(4);
        w.btnClearRow->click();
        QCOMPARE(w.messageCount(), 5);
        QVERIFY(w.rowCells(4).isEmpty());
        QVERIFY(recordsAre(w, {A, B, B, {}, D}));

        w.selectMessage(1);
        w.btnDeleteRow->click();
        QCOMPARE(w.messageCount(), 4);
        QCOMPARE(w.rowCells(1).Address, QStringLiteral("B1"));
        QVERIFY(recordsAre(w, {B, B, {}, D}));

        w.btnCompress->click();  // row 3 is empty
        QCOMPARE(w.messageCount(), 3);
        QCOMPARE(w.rowCells(3).Address, QStringLiteral("B4"));
        QCOMPARE(b.recordHead(3, 5), (Bytes{1, 0x01, 0, 1, 0xB4}));
        QVERIFY(recordsAre(w, {B, B, D}));

        // Delete and Compact keep the last row; Insert stops at 64.
        w.mnuNewClick();
        b.services.answers.enqueue(Services::Answer::No);
        while (w.messageCount() > 1)
            w.btnDeleteRow->click();
        w.btnDeleteRow->click();
        w.btnCompress->click();
        QCOMPARE(w.messageCount(), 1);
        for (int i = 0; i < 70; ++i)
            w.btnAddRow->click();
        QCOMPARE(w.messageCount(), 64);
        // New was not confirmed: deleting row 1 again and again left the
        // last message, and the rows added after it are empty.
        QCOMPARE(w.rowCells(1).Address, QStringLiteral("B4"));
        QVERIFY(recordsAre(w, {D}));

        // Paste before anything was copied does nothing.
        TfrmMessage::CopiedRow.reset();
        b.load({W("B0", "01")}, "");
        w.btnPaste->click();
        QCOMPARE(w.rowCells(1).Address, QStringLiteral("B0"));
        QVERIFY(!w.messagesChanged());
    }

    // A malformed file is refused as a whole; the window stays as it was.
    void refusedFileLeavesWindow_data()
    {
        QTest::addColumn<QByteArray>("file");
        QByteArray many = "Expert Mode Data File\r\n";
        for (int i = 0; i < 65; ++i)
            many += "B0,Write,Yes,0,01\r\n";
        QTest::newRow("65 messages") << many;
        QTest::newRow("130 data bytes") << QByteArray("Expert Mode Data File\r\nB0,Write,Yes,0," +
                                                      QByteArray("00,").repeated(129) + "00\r\n");
        QTest::newRow("sequence past 64") << QByteArray("Expert Mode Data File\r\nSequence:01,65\r\n");
        QTest::newRow("bad hex") << QByteArray("Expert Mode Data File\r\nB0,Write,Yes,0,0X\r\n");
        QTest::newRow("header") << QByteArray("expert mode data file\r\nSequence:\r\n");
    }
    void refusedFileLeavesWindow()
    {
        QFETCH(QByteArray, file);
        ExpertBench b;
        b.load({W("B0", "01"), R("B1", "00")}, "02,01", "first.txt");
        b.w->grdDataDblClick();
        b.w->frmEditor()->close();
        QVERIFY(b.w->messagesChanged());
        const auto before = b.w->record(2);
        const QString path = b.dir.filePath(QStringLiteral("bad.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        b.services.answers.enqueue(Services::Answer::No);
        b.openFile(path);
        QCOMPARE(b.panel(0), QStringLiteral("Invalid Text File"));
        QCOMPARE(b.w->windowTitle(), QStringLiteral("first.txt"));
        QVERIFY(b.w->messagesChanged());
        QCOMPARE(b.w->messageCount(), 2);
        QCOMPARE(b.w->sequence(), QStringLiteral("02,01"));
        QVERIFY(b.w->record(2) == before);
    }

    // "Yes" to "Save changes?" with the save cancelled keeps the work, in
    // New, Open and Close; a cancelled Open keeps the "changed" flag.
    void cancelledSaveKeepsWork()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        b.load({W("B0", "01")}, "01");
        w.btnAddRow->click();
        QVERIFY(w.messagesChanged());

        b.services.answers.enqueue(Services::Answer::Yes);  // save dialog cancelled
        w.btnNew->click();
        QCOMPARE(b.services.questions.last().text, QStringLiteral("Save changes?"));
        QVERIFY(b.services.questions.last().withCancel);
        QCOMPARE(w.messageCount(), 2);

        b.services.answers.enqueue(Services::Answer::Yes);
        const int opens = b.services.openDialogs.size();
        w.btnOpen->click();
        QVERIFY(!b.services.questions.last().withCancel);
        QCOMPARE(b.services.openDialogs.size(), opens);
        QCOMPARE(w.messageCount(), 2);

        b.services.answers.enqueue(Services::Answer::No);
        w.btnOpen->click();  // open dialog cancelled
        QVERIFY(w.messagesChanged());

        b.services.answers.enqueue(Services::Answer::Yes);
        w.btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(b.w);
        QVERIFY(w.messagesChanged());

        b.services.answers.enqueue(Services::Answer::Cancel);
        w.btnClose->click();
        QVERIFY(b.w);

        // New without changes starts afresh and keeps the sequence.
        b.services.answers.enqueue(Services::Answer::No);
        w.btnNew->click();
        QCOMPARE(w.messageCount(), 8);
        QCOMPARE(w.record(1)[0], uint8_t(0));
        QCOMPARE(w.sequence(), QStringLiteral("01"));
    }

    // Save and Open through the window, to a path with "&" in it.
    void saveAndOpenKeepPath()
    {
        ExpertBench b;
        TfrmMessage& w = *b.w;
        b.load({W("B0", "01,02", "5"), R("B1", "00"), {"A0", "Write", "FF", "No", "0", "a, note"}}, "03,01");
        w.selectMessage(1);
        w.btnAddRow->click();
        const QString path = b.dir.filePath(QStringLiteral("R&D.txt"));
        b.services.saveNames.enqueue(path);
        QVERIFY(w.mnuSaveClick());
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.windowTitle(), QStringLiteral("R&D.txt"));
        QVERIFY(!w.messagesChanged());
        QCOMPARE(b.services.saveDialogs.last().filter, QStringLiteral("Text files (*.txt)|*.txt|All files (*.*)|*.*"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("Expert Mode Data File\r\nB0,Write,Yes,5,01,02\r\nB1,Read,Yes,0,00\r\n"
                                         "A0,Write,No,0,FF,Comments: a, note\r\nSequence:03,01\r\n"));

        w.mnuNewClick();
        b.openFile(path);
        QCOMPARE(b.services.openDialogs.last().title, QStringLiteral("Open data file"));
        QCOMPARE(w.windowTitle(), QStringLiteral("R&D.txt"));
        QCOMPARE(w.messageCount(), 3);
        QCOMPARE(w.rowCells(3).Comments, QStringLiteral("a, note"));
        QCOMPARE(w.sequencerEntry(1), 3u);
        QCOMPARE(w.sequencerEntry(2), 1u);
        QVERIFY(recordsAre(w, {{1, 0x00, 0, 2, 0xB0, 0x01, 0x02}, {1, 0x20, 0, 1, 0xB1}, {1, 0x01, 0, 1, 0xA0, 0xFF}}));
    }

    // The editors belong to their window: closing it never lets them write
    // into it or into the next Expert Mode window.
    void editorsGoWithTheirWindow()
    {
        ExpertBench b;
        b.w->grdDataDblClick();
        QPointer<TfrmEditor> editor = b.w->frmEditor();
        b.w->edtSequenceDblClick();
        QPointer<TfrmSequenceEditor> seq = b.w->frmSequenceEditor();
        QVERIFY(editor && editor->isVisible() && seq && seq->isVisible());
        b.services.answers.enqueue(Services::Answer::No);
        b.w->btnClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!b.w);
        QVERIFY(!editor && !seq);
        b.frmMain->deviceItem(QStringLiteral("mnuExpert"))->trigger();
        auto* again = qobject_cast<TfrmMessage*>(b.frmMain->form(QStringLiteral("frmMessage")));
        QVERIFY(again && again->rowCells(1).isEmpty());
        QVERIFY(!again->frmEditor());
    }

    void sequenceEditor_data()
    {
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("refused");
        QTest::newRow("gaps and zeros") << QStringList{"3", "", "12", "0", "7"} << "03,12,07" << false;
        QTest::newRow("three digits") << QStringList{"007", "64"} << "07,64" << false;
        QTest::newRow("above 64") << QStringList{"3", "65"} << "09" << true;
    }
    void sequenceEditor()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, sequence);
        QFETCH(bool, refused);
        ExpertBench b;
        b.load({W("B0", "01")}, "09");
        b.w->edtSequenceDblClick();
        TfrmSequenceEditor* e = b.w->frmSequenceEditor();
        QCOMPARE(e->cell(0)->text(), QStringLiteral("09"));
        for (int i = 0; i < cells.size(); ++i)
            e->cell(i)->setText(cells[i]);
        e->btnClose->click();
        QCOMPARE(b.w->sequence(), sequence);
        QCOMPARE(e->isVisible(), refused);
        QVERIFY(!b.w->messagesChanged());
        if (refused) {
            QCOMPARE(b.services.messages.last(), QStringLiteral("The maximum Msg #\nis 64 in the Sequencer"));
            QCOMPARE(b.w->sequencerEntry(1), 9u);
        } else {
            QCOMPARE(int(b.w->sequencerEntry(1)), sequence.left(2).toInt());
        }
    }

    // A pasted entry (the key filter passes only digits, a paste gets past
    // it) that names no message is refused with a message, never dropped
    // from the sequence: the editor stays open, the cell keeps it, a key
    // that is no digit is still dropped, nothing is stored, and Send
    // Sequence sends every step the sequence held.
    void sequenceEditorRefusesPastedEntry_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        QTest::newRow("below 1") << QStringLiteral("-5") << QStringLiteral("The maximum Msg #\nis 64 in the Sequencer");
        QTest::newRow("no number") << QStringLiteral("3a") << QStringLiteral("'3a' is not a valid integer value");
    }
    void sequenceEditorRefusesPastedEntry()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        ExpertBench b;
        b.load({W("B0", "10,11"), W("B0", "20,22"), W("B0", "30,33")}, "01,02,03");
        b.w->edtSequenceDblClick();
        TfrmSequenceEditor* e = b.w->frmSequenceEditor();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QCOMPARE(e->cell(2)->text(), QStringLiteral("03"));
        e->cell(2)->setFocus();
        e->cell(2)->selectAll();
        QCOMPARE(e->focusWidget(), e->cell(2));
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(e->windowHandle(), Qt::Key_V, Qt::ControlModifier);
        e->cell(3)->setFocus();
        QTest::keyClick(e->windowHandle(), 'x');  // dropped
        QTest::keyClick(e->windowHandle(), '2');
        QCOMPARE(e->cell(2)->text(), pasted);
        QCOMPARE(e->cell(3)->text(), QStringLiteral("2"));
        b.services.clear();
        // The box belongs to the editor: while it is open the editor is the
        // active window.
        b.services.ownerActiveWhileModal(*b.frmMain);
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // OK, the default button
        b.services.whileModal = nullptr;
        QCOMPARE(b.services.messages, QStringList{message});
        QVERIFY(b.services.ownerWasActive);
        QVERIFY(e->isVisible());
        // The editor is in front again, over the main window, at the cell.
        QCOMPARE(e->windowHandle()->transientParent(), b.frmMain->windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), e);
        QCOMPARE(QApplication::focusWidget(), e->cell(2));
        QCOMPARE(e->grdSequencer->currentColumn(), 2);
        QCOMPARE(e->cell(2)->text(), pasted);
        QCOMPARE(b.w->sequence(), QStringLiteral("01,02,03"));
        QCOMPARE(b.w->sequencerEntry(3), 3u);
        b.a.adapter->clearTranscript();
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x10, 0x11},
                                               {1, 0x00, 0, 2, 0xB0, 0x20, 0x22},
                                               {1, 0x00, 0, 2, 0xB0, 0x30, 0x33}}));
        QCOMPARE(int(b.chip->reg(0x30)), 0x33);
    }

    // A byte cell that is no hexadecimal (a paste gets past the key
    // filter) keeps the Message Editor open; after the box, which belongs to
    // the editor, the editor is in front again.
    void messageEditorInFrontAfterRefusal()
    {
        ExpertBench b;
        b.load({W("B0", "10,11")}, "01");
        b.w->selectMessage(1);
        b.w->grdDataDblClick();
        TfrmEditor* e = b.w->frmEditor();
        QVERIFY(e && QTest::qWaitForWindowExposed(e));
        e->setByteCell(1, QStringLiteral("3G"));
        b.services.clear();
        b.services.ownerActiveWhileModal(*b.frmMain);
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // OK, the default button
        b.services.whileModal = nullptr;
        QCOMPARE(b.services.messages, QStringList{QStringLiteral("'3G' is not a valid hexadecimal value.")});
        QVERIFY(b.services.ownerWasActive);
        QVERIFY(e->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), e);
        QCOMPARE(b.w->rowCells(1), (TGridRecord{"B0", "Write", "10,11", "Yes", "0", ""}));
    }

    // After a refusal the Message Editor is in front again at what it
    // refused, current, focused and in view, so that typing mends it: byte
    // 30 of 40 (out of view at first; a paste gets "3G" past the key
    // filter), a byte being typed in when the close box is clicked (its cell
    // editor keeps the focus), or the address ("S" passes the key filter).
    // The box belongs to the editor, not to the main window, which the
    // window system would bring forward over the Sequence Editor; that one
    // stays open.
    void messageEditorBackAtRefusedField_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("wire");  // Send Message after the mend
        const QByteArray head = QByteArray::fromHex("01000028B0");
        const QByteArray bytes(40, '\x11');
        QTest::newRow("pasted byte 30") << "pasted" << QStringLiteral("'3G' is not a valid hexadecimal value.")
                                        << head + bytes.left(29) + "\xAB" + bytes.mid(30);
        QTest::newRow("typed byte 2") << "typed" << QStringLiteral("'3S' is not a valid hexadecimal value.")
                                      << head + "\x11\x3C" + bytes.mid(2);
        QTest::newRow("address") << "address" << QStringLiteral("'0S' is not a valid hexadecimal value.")
                                 << QByteArray::fromHex("01000028B4") + bytes;
    }
    void messageEditorBackAtRefusedField()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QFETCH(QByteArray, wire);
        ExpertBench b;
        QStringList forty;
        for (int i = 0; i < 40; ++i)
            forty << QStringLiteral("11");
        b.load({{"B0", "Write", forty.join(u','), "Yes", "0", ""}}, "01");
        b.w->edtSequenceDblClick();
        TfrmSequenceEditor* other = b.w->frmSequenceEditor();
        b.w->selectMessage(1);
        b.w->grdDataDblClick();
        TfrmEditor* e = b.w->frmEditor();
        QVERIFY(e && QTest::qWaitForWindowActive(e));
        QTableWidget& grid = *e->grdWrite;
        if (how == u"pasted") {
            e->setByteCell(29, QStringLiteral("3G"));
            clickOn(grid.viewport());  // the focus elsewhere: on a byte in view
            QVERIFY(!inView(grid, 29));
        } else if (how == u"typed") {
            grid.setFocus();
            grid.setCurrentCell(0, 1);
            QTest::keyClick(e->windowHandle(), '3');  // opens the cell
            QTest::keyClick(e->windowHandle(), 's');
            QCOMPARE(e->byteCell(1), QStringLiteral("3S"));
        } else {
            clickOn(e->edtAddress);
            e->edtAddress->selectAll();
            QTest::keyClick(e->windowHandle(), 'S');
            QCOMPARE(e->edtAddress->text(), QStringLiteral("S"));
        }
        b.services.clear();
        b.services.ownerActiveWhileModal(*b.frmMain);
        if (how == u"typed")
            e->windowHandle()->close();  // the close box
        else
            QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // Close Editor, the default button
        b.services.whileModal = nullptr;
        QCOMPARE(b.services.messages, QStringList{message});
        QCOMPARE(b.services.messageOwners, (QList<const QWidget*>{e}));
        QVERIFY(b.services.ownerWasActive);
        QVERIFY(e->isVisible() && other->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), e);
        if (how == u"pasted") {
            QCOMPARE(QApplication::focusWidget(), &grid);
            QCOMPARE(grid.currentColumn(), 29);
            QVERIFY(inView(grid, 29));
            QTest::keyClick(e->windowHandle(), 'a');  // opens the cell
            QTest::keyClick(e->windowHandle(), 'b');
            QCOMPARE(e->byteCell(29), QStringLiteral("AB"));
        } else if (how == u"typed") {
            QVERIFY(QApplication::focusWidget() && grid.viewport()->isAncestorOf(QApplication::focusWidget()));
            QCOMPARE(grid.currentColumn(), 1);
            QTest::keyClick(e->windowHandle(), Qt::Key_Backspace);
            QTest::keyClick(e->windowHandle(), 'c');
            QCOMPARE(e->byteCell(1), QStringLiteral("3C"));
        } else {
            QCOMPARE(QApplication::focusWidget(), e->edtAddress);
            QTest::keyClick(e->windowHandle(), Qt::Key_Backspace);
            QTest::keyClick(e->windowHandle(), Qt::Key_Backspace);
            QTest::keyClick(e->windowHandle(), 'b');
            QTest::keyClick(e->windowHandle(), '4');
            QCOMPARE(e->edtAddress->text(), QStringLiteral("B4"));
        }
        if (how != u"address") {
            QTest::keyClick(e->windowHandle(), Qt::Key_Return);  // confirms the cell
            QTRY_COMPARE(QApplication::focusWidget(), &grid);
        }
        b.services.clear();
        QTest::keyClick(e->windowHandle(), Qt::Key_Return);
        QCOMPARE(b.services.messages, QStringList{});
        QVERIFY(!e->isVisible());
        b.a.adapter->clearTranscript();
        b.w->btnSendOne->click();
        QCOMPARE(b.sent().size(), size_t(1));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.sent()[0].data()), qsizetype(b.sent()[0].size())), wire);
    }

    // A refused sequence cell that the user scrolled out of view (65 typed
    // into cell 40, the grid scrolled back, OK clicked) is current, focused
    // and in view after the box, which belongs to the Sequence Editor; the
    // Message Editor stays open.
    void sequenceEditorBackAtRefusedCell()
    {
        ExpertBench b;
        b.load({W("B0", "10,11"), W("B0", "20,22"), W("B0", "30,33")}, "01,02,03");
        b.w->selectMessage(1);
        expertchecks::sequenceEditorBackAtRefusedCell(b);
        if (QTest::currentTestFailed())
            return;
        b.a.adapter->clearTranscript();
        b.w->btnSequence->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x00, 0, 2, 0xB0, 0x10, 0x11},
                                               {1, 0x00, 0, 2, 0xB0, 0x20, 0x22},
                                               {1, 0x00, 0, 2, 0xB0, 0x30, 0x33},
                                               {1, 0x00, 0, 2, 0xB0, 0x20, 0x22}}));
    }

    // Under a window manager a refusal box brings forward only the editor
    // it belongs to: the other editor stays over the main window. After the
    // box the refusing editor is active at the refused cell.
    void refusalLeavesTheOtherEditor_data()
    {
        QTest::addColumn<bool>("sequenceRefuses");
        QTest::newRow("Message Editor refuses") << false;
        QTest::newRow("Sequence Editor refuses") << true;
    }
    void refusalLeavesTheOtherEditor()
    {
        if (!windowmanager::present())
            QSKIP("runs under a window manager");
        QFETCH(bool, sequenceRefuses);
        ExpertBench b;
        b.load({W("B0", "10,11")}, "01");
        b.w->selectMessage(1);
        expertchecks::refusalLeavesTheOtherEditor(b, sequenceRefuses);
    }

    // A pasted cell is read whole by the cell rule; Send Sequence sends
    // what was stored.
    void sequenceEditorTakesWholePaste_data()
    {
        expertchecks::wholePasteRows({QByteArray::fromHex("01000001B001"), QByteArray::fromHex("01000001B002"),
                                      QByteArray::fromHex("01000001B003"), QByteArray::fromHex("01000001B00C"),
                                      QByteArray::fromHex("01000001B040")});
    }
    void sequenceEditorTakesWholePaste()
    {
        ExpertBench b;
        std::vector<TGridRecord> rows;
        for (int n = 1; n <= 64; ++n)
            rows.push_back({"B0", "Write", QString::asprintf("%02X", n), "Yes", "0", ""});
        b.load(rows, "01,02,03");
        expertchecks::wholePaste(b);
    }

    void triggerAndInputPin()
    {
        ExpertBench b;
        b.w->btnTriggerHigh->click();
        QVERIFY(b.a.adapter->triggerHigh());
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO High"));
        b.w->btnTriggerLow->click();
        QCOMPARE(b.w->lblTriggerOut->text(), QStringLiteral("GPIO Low"));
        b.a.adapter->setInputPin(false);
        b.w->btnRead->click();
        QCOMPARE(b.sent(), (std::vector<Bytes>{{1, 0x87}, {1, 0x86}, {1, 0x83}}));
        QCOMPARE(b.w->lblTrigger->text(), QStringLiteral("Input Low"));
        QVERIFY(b.w->lblTrigger->styleSheet().contains(QStringLiteral("green")));
        b.a.adapter->injectFault(Fault::EmptyReply);
        b.w->btnRead->click();
        QVERIFY(b.w->lblTrigger->styleSheet().contains(QStringLiteral("yellow")));
    }
};

QTEST_MAIN(TestExpertWindow)
#include "test_expert_window.moc"
