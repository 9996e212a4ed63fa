// A window shown maximised gives its extra room to its right and bottom (or
// to a control that grows, such as a grid), never to the room between a
// control and its label: every window of both programs, at its own size and
// then maximised in a main window of 1920x1080, keeps each label beside (or
// above) the control it sat beside, and each radio button or check box
// whose text is a label of its own beside that text. The same for every
// dialog and free-standing window that a window opens from inside, at its
// own size and then maximised on a screen of 1920x1080. Maximised, no label
// of one line or read-only edit cuts its text.
#include "app/every_window.h"
#include "spi/dialogs/frm_config.h"
#include "widgets/layout_check.h"
#include "widgets/style.h"

#include <QApplication>
#include <QGridLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QtTest>

namespace {
// Opening every window of a program under the sanitizers takes minutes on a
// busy machine; the watchdog reads this before the first test function.
[[maybe_unused]] const bool kLongTimeout = qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");

QString rectText(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

class TestMaximisedLabels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { applySlateClassico(*qApp); }
    void init() { settleEvents(); }

    // The checker: a label that stays beside its field passes; one whose
    // row stretches while the label keeps to its middle and the field to
    // its top is found, and so is a buddy pulled away across the window.
    void checkerFindsALabelPulledAway()
    {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        auto* kept = new QLabel(QStringLiteral("Address"), &window);
        auto* edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("edtAddress"));
        grid->addWidget(kept, 0, 0);
        grid->addWidget(edit, 0, 1, Qt::AlignTop);
        auto* text = new QLabel(QStringLiteral("Mode 0"), &window);
        auto* radio = new QRadioButton(&window);
        radio->setObjectName(QStringLiteral("rbMode0"));
        text->setBuddy(radio);
        grid->addWidget(radio, 1, 0, Qt::AlignTop);
        grid->addWidget(text, 1, 1);
        window.show();
        settleEvents();
        const auto pairs = layoutcheck::labelPairs(&window);
        QStringList named;
        for (const auto& p : pairs)
            named << p.describe();
        QVERIFY2(named.contains(QStringLiteral("QLabel \"Address\" and edtAddress \"\"")), qPrintable(named.join(u'\n')));
        QVERIFY2(named.contains(QStringLiteral("QLabel \"Mode 0\" and rbMode0 \"\"")), qPrintable(named.join(u'\n')));
        QCOMPARE(layoutcheck::pairsApart(&window, pairs), QStringList());

        grid->setRowStretch(0, 1);
        grid->setRowStretch(1, 1);
        window.resize(window.width(), 400);
        settleEvents();
        const QString apart = layoutcheck::pairsApart(&window, pairs).join(u'\n');
        QVERIFY2(apart.contains(QStringLiteral("QLabel \"Address\" and edtAddress \"\": beside 6 px, now apart")),
                 qPrintable(apart));
        QVERIFY2(apart.contains(QStringLiteral("QLabel \"Mode 0\" and rbMode0 \"\": beside 6 px, now apart")),
                 qPrintable(apart));
    }

    // The tester's steps: the 1k x 8 window maximised, then Options > SPI
    // Configuration, which opens maximised as the one in front is: each
    // mode's radio button stays on its text's first line.
    void configurationOpenedMaximisedKeepsModesBesideTheirTexts()
    {
        ProgramBench b(true);
        QMdiSubWindow* memory = b.open(QStringLiteral("mnu8K"));
        QVERIFY(memory);
        memory->showMaximized();
        settleEvents();
        b.spi->frmMain->mnuConfig->trigger();
        settleEvents();
        QMdiSubWindow* sub = b.main->mdiArea()->activeSubWindow();
        QVERIFY(sub && sub->windowTitle() == QStringLiteral("SPI Configuration"));
        QVERIFY(sub->isMaximized());
        auto* config = qobject_cast<spi::TfrmConfig*>(sub->widget());
        QVERIFY(config);
        for (int i = 0; i < 4; ++i) {
            QRadioButton* button = config->rbMode[size_t(i)];
            auto* text = config->findChild<QLabel*>(QStringLiteral("lblMode%1").arg(i));
            QVERIFY(text);
            const QRect drawn = layoutcheck::drawnRect(button, config);
            const QRect words = layoutcheck::drawnRect(text, config);
            const int line = text->fontMetrics().height();
            // The button's row is the text's first line.
            QVERIFY2(drawn.bottom() >= words.top() && drawn.top() <= words.top() + line,
                     qPrintable(QStringLiteral("rbMode%1 at %2, its text at %3")
                                    .arg(i)
                                    .arg(rectText(drawn), rectText(words))));
            QVERIFY2(words.left() - drawn.right() - 1 <= 12,
                     qPrintable(QStringLiteral("rbMode%1 at %2, its text at %3")
                                    .arg(i)
                                    .arg(rectText(drawn), rectText(words))));
        }
    }

    // Each window at its own size, then maximised.
    void everyWindowMaximised_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::newRow("I2C") << false;
        QTest::newRow("SPI") << true;
    }
    void everyWindowMaximised()
    {
        QFETCH(bool, spi);
        ProgramBench b(spi);
        b.services->defaultAnswer = Services::Answer::No;
        b.main->resize(1920, 1080);
        settleEvents();
        QMdiArea& area = *b.main->mdiArea();

        QStringList problems;
        int pairs = 0;
        auto tryWindow = [&](const QString& row, QWidget* window) {
            auto* sub = window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
            if (!sub) {
                problems << row + QStringLiteral(": no window");
                return;
            }
            if (sub->isMaximized()) {
                sub->showNormal();
                settleEvents();
            }
            const auto before = layoutcheck::labelPairsOnEveryPage(window);
            pairs += int(before.size());
            sub->showMaximized();
            settleEvents();
            for (const QString& p : layoutcheck::pairsApartOnEveryPage(window, before))
                problems << row + QStringLiteral(": ") + p;
            for (const QString& p : layoutcheck::clippedTexts(window))
                problems << row + QStringLiteral(": ") + p;
            area.closeAllSubWindows();
            settleEvents();
        };

        QVERIFY(visitEveryWindow(b, tryWindow) >= (spi ? 21 : 100));
        QVERIFY(pairs > (spi ? 50 : 500));

        VERIFY_NO_PROBLEMS(problems);
    }

    // Each dialog or free-standing window that a window opens from inside,
    // at its own size, then maximised on a 1920x1080 screen.
    void everyDialogMaximised_data()
    {
        QTest::addColumn<bool>("spi");
        QTest::newRow("I2C") << false;
        QTest::newRow("SPI") << true;
    }
    void everyDialogMaximised()
    {
        QFETCH(bool, spi);
        ProgramBench b(spi);
        b.services->defaultAnswer = Services::Answer::No;

        QStringList problems;
        int pairs = 0;
        const int seen = visitEveryDialog(b, [&](const QString& row, QWidget* dialog) {
            if (!dialog)
                return;
            const auto before = layoutcheck::labelPairsOnEveryPage(dialog);
            pairs += int(before.size());
            dialog->setGeometry(QRect(0, 0, 1920, 1080));
            settleEvents();
            for (const QString& p : layoutcheck::pairsApartOnEveryPage(dialog, before) + layoutcheck::clippedTexts(dialog))
                problems << QStringLiteral("%1 (%2): %3").arg(row, dialog->windowTitle(), p);
        });
        QCOMPARE(seen, spi ? 9 : 76);
        QVERIFY2(pairs > (spi ? 12 : 25), qPrintable(QString::number(pairs)));

        VERIFY_NO_PROBLEMS(problems);
    }
};

QTEST_MAIN(TestMaximisedLabels)
#include "test_maximised_labels.moc"
