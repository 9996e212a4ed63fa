// The menu bar's Alt+letters in both programs, pressed as a desktop user
// presses them on the main window: each opens its menu on every press, with
// no child and with a child whose own File (and Edit) menu stands in the
// bar in place of the main window's, and again after a dialog chosen from
// File has closed. CTest runs this test on the offscreen platform and,
// where a virtual X server is at hand, under xcb.
#include "app/program_bench.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QtTest>

namespace {

struct Bench : ProgramBench {
    using ProgramBench::ProgramBench;

    // The menu bar as shown: the visible menus' titles, "|"-separated.
    QString shownMenus() const
    {
        QStringList titles;
        for (QAction* a : main->menuBar()->actions())
            if (a->isVisible() && a->menu())
                titles << a->text();
        return titles.join(u'|');
    }

    // The menu the bar shows under the title with this mnemonic.
    QMenu* shownMenu(QChar letter) const
    {
        const QKeySequence alt(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())));
        for (QAction* a : main->menuBar()->actions())
            if (a->isVisible() && a->menu() && QKeySequence::mnemonic(a->text()) == alt)
                return a->menu();
        return nullptr;
    }
};

bool ownedBy(const QObject* object, const QObject* owner)
{
    for (; object; object = object->parent())
        if (object == owner)
            return true;
    return false;
}

// Alt+letter, then Escape, four times: the popup after each Alt+letter.
QStringList pressFourTimes(Bench& b, QChar letter)
{
    QStringList failed;
    QMenu* expected = b.shownMenu(letter);
    for (int round = 1; round <= 4; ++round) {
        b.press(Qt::Key(letter.unicode()), Qt::AltModifier);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!expected || popup != expected || !popup->isVisible())
            failed << QStringLiteral("Alt+%1, press %2: %3 open")
                          .arg(letter)
                          .arg(round)
                          .arg(popup ? popup->title() : QStringLiteral("no menu"));
        b.press(Qt::Key_Escape);
        if (QWidget* still = QApplication::activePopupWidget()) {
            failed << QStringLiteral("Alt+%1, press %2: Escape left %3 open")
                          .arg(letter)
                          .arg(round)
                          .arg(still->objectName());
            still->close();
            settleEvents();
        }
    }
    return failed;
}

} // namespace

class TestMenuKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { settleEvents(); }

    void everyAltLetterOpensItsMenu_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("menus");
        QTest::addColumn<QString>("letters");
        QTest::newRow("I2C, no child") << false << "" << "&File|&Device|&Options|&Window|&Help" << "FDOWH";
        QTest::newRow("I2C, PCA9500") << false << "mnuPCA9500" << "&File|&Device|&Options|&Window|&Help" << "FDOWH";
        QTest::newRow("I2C, User Definable Device")
            << false << "mnuCustom" << "&File|&Edit|&Device|&Options|&Window|&Help" << "FEDOWH";
        QTest::newRow("SPI, no child") << true << "" << "&File|&Device|Slave Select|Options|&Window|About" << "FDW";
        QTest::newRow("SPI, 64K") << true << "mnu64Kx8" << "&File|&Edit|&Device|Slave Select|Options|&Window|About"
                                  << "FEDW";
        QTest::newRow("SPI, 1M") << true << "mnu1M" << "&File|&Edit|&Device|Slave Select|Options|&Window|About"
                                 << "FEDW";
    }
    void everyAltLetterOpensItsMenu()
    {
        QFETCH(bool, spi);
        QFETCH(QString, item);
        QFETCH(QString, menus);
        QFETCH(QString, letters);
        Bench b(spi);
        QWidget* child = nullptr;
        if (!item.isEmpty()) {
            child = b.main->launch(item);
            settleEvents();
            QVERIFY(child);
            QCOMPARE(b.main->mdiArea()->activeSubWindow(), child->parentWidget());
        }
        QCOMPARE(b.shownMenus(), menus);
        // With a child in front, the bar's File is the child's own.
        QMenu* file = b.shownMenu(u'F');
        QVERIFY(file);
        QVERIFY(ownedBy(file, child ? static_cast<QObject*>(child) : b.main));

        QStringList failed;
        for (QChar letter : letters)
            failed << pressFourTimes(b, letter);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));

        // A dialog chosen from File with the keyboard, closed with Escape:
        // the next Alt+F opens File, as every one after it.
        QAction* dialogItem = file->addAction(QStringLiteral("&Jot"));
        int dialogs = 0;
        connect(dialogItem, &QAction::triggered, b.main, [&] {
            QDialog dialog(b.main);
            QTimer::singleShot(0, &dialog, [&] {
                ++dialogs;
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
            });
            dialog.exec();
        });
        b.press(Qt::Key_F, Qt::AltModifier);
        QCOMPARE(QApplication::activePopupWidget(), static_cast<QWidget*>(file));
        b.press(Qt::Key_J);
        QCOMPARE(dialogs, 1);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!QApplication::activeModalWidget());
        failed = pressFourTimes(b, u'F');
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
        file->removeAction(dialogItem);
        delete dialogItem;
    }
};

QTEST_MAIN(TestMenuKeys)
#include "test_menu_keys.moc"
