// Keys the application takes from the controls of every window, pressed as
// a desktop user presses them on the main window: Ctrl+PgDn and Ctrl+PgUp
// (the keypad's too) turn a window's pages (tab pages or a tool box's) from
// any control of the window but its grids, which keep them, and never step
// a value, in windows without pages too, and Ctrl+Alt with a letter (AltGr
// on some keyboards) types its text where Alt with a letter types nothing. CTest runs this test on the offscreen
// platform and, where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"
#include "app/sim_bench.h"
#include "i2c/userdev/frm_long_i2c.h"
#include "i2c/userdev/register_editors.h"
#include "sim/packet_text.h"
#include "widgets/auto_write_box.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBox>
#include <QtTest>


namespace {

// The pages around a control: its tab widget's bar or its tool box, else
// its window's bar or tool box.
struct Pages {
    QTabBar* bar = nullptr;
    QToolBox* box = nullptr;

    Pages(QWidget* window, QWidget* control)
    {
        for (QWidget* w = control; w && w != window; w = w->parentWidget()) {
            if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
                bar = tabs->tabBar();
                return;
            }
            if ((box = qobject_cast<QToolBox*>(w)))
                return;
        }
        bar = window->findChild<QTabBar*>();
        if (!bar)
            box = window->findChild<QToolBox*>();
    }
    bool found() const { return bar || box; }
    int count() const { return bar ? bar->count() : box ? box->count() : 0; }
    QString title(int i) const { return bar ? bar->tabText(i) : box ? box->itemText(i) : QString(); }
    QString current() const
    {
        return found() ? title(bar ? bar->currentIndex() : box->currentIndex()) : QStringLiteral("none");
    }
    void choose(const QString& page)
    {
        for (int i = 0; i < count(); ++i)
            if (title(i) == page)
                bar ? bar->setCurrentIndex(i) : box->setCurrentIndex(i);
    }
    void disable(const QString& page)
    {
        for (int i = 0; i < count(); ++i)
            if (title(i) == page)
                bar ? bar->setTabEnabled(i, false) : box->setItemEnabled(i, false);
    }
};

// The packets sent, one a line.
QString sent(const sim::SimAdapter& adapter) { return packetTexts(adapter.sentPackets()).join(u'\n'); }

// What a control shows: a spin box's or a list's text, a slider's position.
QString shown(QWidget* control)
{
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(control))
        return spin->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    if (auto* slider = qobject_cast<QAbstractSlider*>(control))
        return QString::number(slider->value());
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    return QStringLiteral("?");
}

// The named control that has the keyboard, or "none".
QString focusName()
{
    QWidget* f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("none");
}


} // namespace

class TestPageKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    // The control on its page (or with its bank chosen, or beside the
    // pages) clicked into; the keys turn the page forward, wrapping after the last and skipping a
    // disabled page, and back, with the control's text as it was and
    // nothing sent. A tool box's turn puts the focus on the new page.
    void ctrlPageKeysTurnPages_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("control");  // object name, a pattern
        QTest::addColumn<QString>("page");     // the control's page
        QTest::addColumn<QString>("disabled"); // a page disabled first
        QTest::addColumn<QString>("next");     // after Ctrl+PgDn
        QTest::addColumn<QString>("focus");    // after Ctrl+PgDn
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        // NumLock off, the keypad's PgDn and PgUp are page keys too.
        const Qt::KeyboardModifiers keypad = Qt::ControlModifier | Qt::KeypadModifier;
        QTest::newRow("PCA9626 chase") << false << "mnuPCA9626" << "^spnChase$" << "Group/Chase Control" << ""
                                       << "LEDOUT" << "" << ctrl;
        QTest::newRow("PCA9955A ramp rate")
            << false << "mnuPCA9955A" << "_RampRate$" << "Gradation Control" << "" << "Other" << "" << ctrl;
        QTest::newRow("PCA9955 IREF0") << false << "mnuPCA9955" << "^spnIREF0$" << "Output Gain" << "" << "Other"
                                       << "" << ctrl;
        QTest::newRow("PCA9955 IREFALL, the last page")
            << false << "mnuPCA9955" << "^spnIREFALL$" << "Other" << "" << " PWM 0 to 7 " << "" << ctrl;
        QTest::newRow("PCAL6524 register 5C") << false << "mnuPCAL6524" << "^edtRegister5C$" << "4Ch-4Eh/50h-56h/5C"
                                              << "" << "        70h-76h" << "" << ctrl;
        QTest::newRow("PCA9698 output port, the window's tab bar")
            << false << "mnuPCA9698" << "^edtOP0$" << "Bank 0" << "" << "Bank 1" << "" << ctrl;
        QTest::newRow("PCA24S08 fill start")
            << false << "mnuPCA24S08" << "^edtFillFrom$" << "Data" << "" << "Security Features" << "" << ctrl;
        QTest::newRow("SPI 64 KB Write Time, the last item")
            << true << "mnu64Kx8" << "^spnCycleTime$" << "Device Setup" << "" << "Read and Write" << "btnRead" << ctrl;
        QTest::newRow("SPI 64 KB fill start") << true << "mnu64Kx8" << "^edtFrom$" << "Edit" << "" << "Device Setup"
                                              << "cmbPageSize" << ctrl;
        QTest::newRow("SPI 64 KB Write Time, Read and Write disabled")
            << true << "mnu64Kx8" << "^spnCycleTime$" << "Device Setup" << "Read and Write" << "Edit" << "edtFrom" << ctrl;
        QTest::newRow("SPI 1 MB fill start") << true << "mnu1M" << "^edtFrom$" << "Edit" << "" << "Device Setup"
                                             << "cmbPageSize" << ctrl;
        QTest::newRow("SPI 16 B Write Time") << true << "mnu16Byte" << "^spnCycleTime$" << "Device Setup" << ""
                                             << "Read and Write" << "btnRead" << ctrl;
        QTest::newRow("PCA9685 address, outside the pages")
            << false << "mnuPCA9685" << "^edtAddress$" << " PWM 0 to 3 " << "" << " PWM 4 to 7 " << "edtAddress"
            << ctrl;
        QTest::newRow("PCA9626 chase, the keypad's keys")
            << false << "mnuPCA9626" << "^spnChase$" << "Group/Chase Control" << "" << "LEDOUT" << "" << keypad;
        QTest::newRow("SPI 64 KB fill start, the keypad's keys")
            << true << "mnu64Kx8" << "^edtFrom$" << "Edit" << "" << "Device Setup" << "cmbPageSize" << keypad;
    }
    void ctrlPageKeysTurnPages()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(QString, disabled);
        QFETCH(QString, next);
        QFETCH(QString, focus);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        ProgramBench b(spi);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        const auto matching = window->findChildren<QWidget*>(QRegularExpression(control));
        QVERIFY2(!matching.isEmpty(), qPrintable(control));
        QWidget* field = matching.first();
        Pages pages(window, field);
        QVERIFY(pages.found());
        pages.choose(page);
        if (!disabled.isEmpty())
            pages.disable(disabled);
        settleEvents();
        QCOMPARE(pages.current(), page);
        b.click(field);
        QCOMPARE(QApplication::focusWidget(), field);
        // A value ten could step either way.
        if (auto* spin = qobject_cast<QSpinBox*>(field); spin && spin->maximum() >= 30)
            spin->setValue(20);
        settleEvents();
        const QString text = shown(field);
        b.adapter->clearTranscript();

        b.press(Qt::Key_PageDown, modifiers);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(shown(field), text);
        QCOMPARE(pages.current(), next);
        if (!focus.isEmpty())
            QCOMPARE(focusName(), focus);

        b.press(Qt::Key_PageUp, modifiers);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(shown(field), text);
        QCOMPARE(pages.current(), page);
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget(), field);
    }

    // A grid keeps the page keys, in a window with pages too: Ctrl+PgDn
    // moves its current cell down, Ctrl+PgUp back to the top, and the page
    // stays.
    void gridsKeepThePageKeys_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::newRow("SPI 64 KB hex grid beside the tool box") << true << "mnu64Kx8" << "Read and Write";
        QTest::newRow("PCA24S08 grid on the Data page") << false << "mnuPCA24S08" << "Data";
    }
    void gridsKeepThePageKeys()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, page);
        ProgramBench b(spi);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        auto* grid = window->findChild<QTableView*>(QStringLiteral("stgMemory"));
        QVERIFY(grid);
        Pages pages(window, grid);
        QVERIFY(pages.found());
        QCOMPARE(pages.current(), page);
        const QModelIndex first = grid->model()->index(0, 0);
        b.click(grid->viewport(), grid->visualRect(first).center());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentIndex(), first);

        b.press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(pages.current(), page);
        QCOMPARE(QApplication::focusWidget(), grid);
        QVERIFY2(grid->currentIndex().row() > 0, qPrintable(QString::number(grid->currentIndex().row())));

        b.press(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(pages.current(), page);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // A half-typed field on a tool box's page is left by the turn: its rule
    // runs then ("3" becomes "0003"), and the focus goes to the new page, not
    // through the grids beside the tool box. Turned back, the focus is on
    // the field again and nothing more happens to it.
    void toolBoxTurnLeavesAHalfTypedField()
    {
        QStringList focusTrail;   // outlives the window that records into it
        ProgramBench b(true);
        QWidget* window = b.main->launch(QStringLiteral("mnu64Kx8"));
        settleEvents();
        QVERIFY(window);
        auto* box = window->findChild<QToolBox*>(QStringLiteral("NavBar"));
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edtCopyStart"));
        QVERIFY(box && field);
        box->setCurrentIndex(1);
        settleEvents();
        QCOMPARE(box->itemText(box->currentIndex()), QStringLiteral("Edit"));
        b.click(field);
        b.press(Qt::Key_A, Qt::ControlModifier);
        b.press(Qt::Key_3);
        QCOMPARE(field->text(), QStringLiteral("3"));
        QObject::connect(qApp, &QApplication::focusChanged, box,
                         [&focusTrail](QWidget*, QWidget* now) { focusTrail << (now ? now->objectName() : "none"); });
        b.adapter->clearTranscript();

        b.press(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(box->itemText(box->currentIndex()), QStringLiteral("Device Setup"));
        QCOMPARE(field->text(), QStringLiteral("0003"));
        QCOMPARE(focusTrail, (QStringList{"NavBar", "cmbPageSize"}));

        b.press(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(box->itemText(box->currentIndex()), QStringLiteral("Edit"));
        QCOMPARE(focusName(), QStringLiteral("edtCopyStart"));
        QCOMPARE(field->text(), QStringLiteral("0003"));
        QCOMPARE(sent(*b.adapter), QString());
    }

    // Windows without pages, the control clicked into (a list's popup
    // closed again with Escape) with Auto Write on: Ctrl+PgDn and Ctrl+PgUp
    // change no value, send nothing, and leave the keyboard where it was.
    // The User Definable Device's Spin editor is a window of its own.
    void ctrlPageKeysStepNoValueWithoutPages_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("autoWrite");  // a box to tick first, or none
        QTest::addColumn<QString>("text");       // shown before and after
        QTest::newRow("NE1617 WIHL") << "mnuNE1617A" << "spnWIHL" << "chbAutoWrite" << "127";
        QTest::newRow("NE1617 conversion rate list") << "mnuNE1617A" << "cmbWCR" << "chbAutoWrite" << "";
        QTest::newRow("SA56004 LHS") << "mnuSA56004" << "spnLHS" << "" << "0x46";
        QTest::newRow("SAA1064 brightness slider") << "mnuSAA1064" << "trbBright" << "" << "3";
        QTest::newRow("User Definable Device, Spin editor of register 0x11")
            << "mnuCustom" << "spnRegister" << "" << "43";
    }
    void ctrlPageKeysStepNoValueWithoutPages()
    {
        QFETCH(QString, item);
        QFETCH(QString, control);
        QFETCH(QString, autoWrite);
        QFETCH(QString, text);
        ProgramBench b(false);
        app::populateI2cBench(*b.i2cAdapter.adapter, b.i2c->clock);
        QWidget* window = b.main->launch(item);
        settleEvents();
        QVERIFY(window);
        if (!autoWrite.isEmpty()) {
            auto* box = window->findChild<QCheckBox*>(autoWrite);
            QVERIFY(box && !box->isChecked());
            b.click(box, QPoint(8, box->height() / 2));   // on its tick, not beside its caption
            QVERIFY(box->isChecked());
        }
        QWidget* field = nullptr;
        if (auto* device = qobject_cast<i2c::TfrmLongI2C*>(window)) {
            device->setAddressText(QStringLiteral("B4"));
            device->setCellText(0x11, QStringLiteral("43"));
            QTableWidget* grid = device->stgMemory;
            b.click(grid->viewport(), grid->visualItemRect(grid->item(1, 1)).center());
            b.click(device->btnSpin);
            QCOMPARE(device->registerEditors().size(), qsizetype(1));
            auto* editor = qobject_cast<i2c::TfrmSpin*>(device->registerEditors().front());
            QVERIFY(editor);
            QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == editor; }, 3000));
            settleEvents();
            QVERIFY(editor->autoWriteBox()->isChecked());
            field = editor->spnRegister;
        } else {
            field = window->findChild<QWidget*>(control);
            QVERIFY(field);
            if (auto* slider = qobject_cast<QAbstractSlider*>(field))
                slider->setValue(3);
            b.click(field);
            if (qobject_cast<QComboBox*>(field))
                pressKey(Qt::Key_Escape);
        }
        QCOMPARE(focusName(), control);
        if (text.isEmpty())
            text = shown(field);
        QCOMPARE(shown(field), text);
        b.adapter->clearTranscript();

        pressKey(Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(shown(field), text);
        QCOMPARE(focusName(), control);

        pressKey(Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(sent(*b.adapter), QString());
        QCOMPARE(shown(field), text);
        QCOMPARE(focusName(), control);
    }

    // Ctrl+Alt+Q is AltGr+Q on a German keyboard and gives "@": it types
    // into a field (PCA9698's edits take any text and refuse a bad one when
    // they are left), where Alt+Q alone would type nothing.
    void ctrlAltLetterTypesItsText()
    {
        ProgramBench b(false);
        QWidget* window = b.main->launch(QStringLiteral("mnuPCA9698"));
        settleEvents();
        QVERIFY(window);
        auto* field = window->findChild<QLineEdit*>(QStringLiteral("edtOP0"));
        QVERIFY(field);
        window->findChild<QTabBar*>(QStringLiteral("AdvTabSet"))->setCurrentIndex(1);  // Bank 0
        settleEvents();
        b.click(field);
        QCOMPARE(QApplication::focusWidget(), field);
        b.press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("00"));
        b.adapter->clearTranscript();

        QTest::sendKeyEvent(QTest::Click, b.main->windowHandle(), Qt::Key_Q, QStringLiteral("@"),
                            Qt::ControlModifier | Qt::AltModifier);
        settleEvents();
        QCOMPARE(field->text(), QStringLiteral("@"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(sent(*b.adapter), QString());
    }
};

QTEST_MAIN(TestPageKeys)
#include "test_page_keys.moc"
