// The program as the desktop sees it: its boxes carry its name (not the
// settings name), the kind of box the caller asked for, and its own icon.

#include "shell/i2c/program.h"
#include "widgets/services.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <QTimer>

class TestProgram : public QObject {
    Q_OBJECT

    struct Seen {
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    // Shows one box through the real services and closes it.
    static Seen show(const std::function<void(QtServices&)>& call)
    {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen.title = box->windowTitle();
                seen.icon = box->icon();
                box->accept();
            }
        });
        QtServices services;
        call(services);
        return seen;
    }

private Q_SLOTS:
    void initTestCase() { i2c::setUpApplication(); }

    void settingsNamesStay()
    {
        QCOMPARE(QApplication::organizationName(), QStringLiteral("Quorbit"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Corvexa32"));
    }

    void boxesCarryTheProgramNameAndTheirKind()
    {
        const Seen info = show([](QtServices& s) { s.message(QStringLiteral("Hello")); });
        QCOMPARE(info.title, QStringLiteral("Corvexa Prestan"));
        QCOMPARE(info.icon, QMessageBox::Information);
        const Seen warning = show([](QtServices& s) { s.warning(QStringLiteral("Range")); });
        QCOMPARE(warning.title, QStringLiteral("Corvexa Prestan"));
        QCOMPARE(warning.icon, QMessageBox::Warning);
        const Seen error = show([](QtServices& s) { s.error(QStringLiteral("Verify")); });
        QCOMPARE(error.icon, QMessageBox::Critical);
        const Seen titled = show([](QtServices& s) { s.message(QStringLiteral("x"), QStringLiteral("Warning !")); });
        QCOMPARE(titled.title, QStringLiteral("Warning !"));
    }

    void ownIconAtDesktopSizes()
    {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 32, 48, 256}) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.width(), size);
            // Drawn, not blank: the slate tile covers the middle.
            QCOMPARE(image.pixelColor(size / 2, size / 5).alpha(), 255);
        }
    }
};

QTEST_MAIN(TestProgram)
#include "test_program.moc"
