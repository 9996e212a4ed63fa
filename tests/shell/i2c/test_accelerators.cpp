// An Alt letter does one thing: over every window of the Device menu, the
// letters the menu bar and the window's buttons underline are all different.

#include "shell/i2c/device_menu.h"
#include "shell/i2c/main_bench.h"
#include "widgets/chip_window.h"
#include "widgets/settle.h"

#include <QAbstractButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace i2c;

namespace {

// The underlined letter of a caption, upper case, or a null QChar.
QChar underlined(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

} // namespace

class TestAccelerators : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noAltLetterIsDoubled()
    {
        MainBench bench;
        bench.plug();
        bench.services.defaultAnswer = Services::Answer::No;
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();

        QStringList clashes;
        int opened = 0;
        for (const DeviceMenuEntry& entry : deviceMenuTable()) {
            if (!entry.isItem() || entry.kind == LaunchKind::None || !main.deviceItem(entry.componentName))
                continue;
            QWidget* w = main.launch(entry);
            settleEvents();
            if (!w)
                continue;
            ++opened;
            QMap<QChar, QString> owner;
            auto claim = [&](const QString& text) {
                const QChar c = underlined(text);
                if (c.isNull())
                    return;
                if (owner.contains(c))
                    clashes << QStringLiteral("%1: Alt+%2 is \"%3\" and \"%4\"")
                                   .arg(entry.componentName, c, owner[c], text);
                else
                    owner[c] = text;
            };
            // The menus of the one menu bar: a window's own File menu
            // stands in for the main one of the same caption.
            QStringList menus;
            for (const QAction* a : main.menuBar()->actions())
                if (a->isVisible())
                    menus << a->text();
            for (const QMenuBar* own : w->findChildren<QMenuBar*>())
                for (const QAction* a : own->actions())
                    if (a->isVisible() && !menus.contains(a->text()))
                        menus << a->text();
            for (const QString& menu : menus)
                claim(menu);
            for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
                claim(b->text());
            main.mdiArea()->closeAllSubWindows();
            settleEvents();
        }
        QVERIFY(opened > 10);
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(u'\n')));
    }

    // The memory window's Write All gives up the Window menu's W; its other
    // letters stay.
    void memoryWindowKeepsItsUniqueLetters()
    {
        MainBench bench;
        bench.plug();
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        QWidget* w = main.launch(QStringLiteral("mnu8Kx8"));
        settleEvents();
        QVERIFY(w);
        const struct {
            const char* name;
            const char* caption;
        } expected[] = {{"btnRead", "&Read All"}, {"btnWrite", "Write All"},
                        {"btnReadOne", "Read &Byte"}, {"btnWriteOne", "Write B&yte"}};
        for (const auto& e : expected) {
            auto* b = w->findChild<QPushButton*>(QString::fromLatin1(e.name));
            QVERIFY2(b, e.name);
            QCOMPARE(b->text(), QString::fromLatin1(e.caption));
        }
    }

    // A letter is the same letter in either case: a button's "&fill" gives
    // up the F of the menu bar's "&File", "&Erase" the e of the window's own
    // "&edit" menu, and of "&Mode" and "&mode" the second gives up its m.
    void lettersCompareWithoutCase()
    {
        MainBench bench;
        TfrmMain& main = *bench.frmMain;
        main.resize(1100, 760);
        main.show();
        settleEvents();
        auto* w = new ChipWindow(main);
        auto* own = new QMenuBar(w);
        own->addMenu(QStringLiteral("&edit"));
        auto* layout = new QVBoxLayout(w);
        layout->setMenuBar(own);
        QList<QPushButton*> buttons;
        for (const char* caption : {"&fill", "&Erase", "&Mode", "&mode", "&Apply"}) {
            buttons << new QPushButton(QString::fromLatin1(caption), w);
            layout->addWidget(buttons.last());
        }
        main.mdiArea()->addSubWindow(w)->show();
        settleEvents();
        QStringList captions;
        for (const QPushButton* b : buttons)
            captions << b->text();
        QCOMPARE(captions, (QStringList{"fill", "Erase", "&Mode", "mode", "&Apply"}));
    }
};

QTEST_MAIN(TestAccelerators)
#include "test_accelerators.moc"
