// The status bar keeps the fragments windows write, draws their colour
// names as colours, and the progress scope gives the panels back whatever
// way an operation ends.
#include "widgets/html_status_bar.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

class TestHtmlStatusBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fragmentsAndColours()
    {
        HtmlStatusBar bar;
        const QString html = QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">Transmission successful</FONT>");
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage, html);
        QCOMPARE(bar.panelText(0), html);
        QCOMPARE(bar.panelPlainText(0), QStringLiteral("Transmission successful"));
        QCOMPARE(bar.panelColour(0), QStringLiteral("clGreen"));
        QCOMPARE(HtmlStatusBar::translateColours(html),
                 QStringLiteral("<P align=\"center\"><FONT color=\"#008000\">Transmission successful</FONT>"));
        QCOMPARE(HtmlStatusBar::translateColours(QStringLiteral("color=\"clGray\" color=\"clWhite\"")),
                 QStringLiteral("color=\"#808080\" color=\"#FFFFFF\""));
        // A white text gets the dark face.
        bar.setPanelText(0, QStringLiteral("<P align=\"center\"><FONT color=\"clWhite\">Write and Verify Successful</FONT>"));
        QVERIFY(bar.findChild<QLabel*>(QStringLiteral("statusPanel0"))->property("darkFace").toBool());
        bar.setPanelText(0, html);
        QVERIFY(!bar.findChild<QLabel*>(QStringLiteral("statusPanel0"))->property("darkFace").toBool());
    }

    void doubleClickNamesThePanel()
    {
        HtmlStatusBar bar;
        QSignalSpy spy(&bar, &HtmlStatusBar::panelDoubleClicked);
        QTest::mouseDClick(bar.findChild<QLabel*>(QStringLiteral("statusPanel3")), Qt::LeftButton);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), 3);
    }

    void progressScopeRestoresOnEveryExit()
    {
        HtmlStatusBar bar;
        QList<int> reported;
        const auto report = [&](uint8_t s) { reported << s; };
        {
            ProgressScope p(bar, 100, report);
            QCOMPARE(bar.panelWidth(0), 0);
            QCOMPARE(bar.panelWidth(1), 250);
            p.step(1, 4);
            QCOMPARE(bar.progressPosition(), 25);
            p.setOutcome(0);
        }
        QCOMPARE(bar.panelWidth(0), 250);
        QCOMPARE(bar.panelWidth(1), 0);
        QCOMPARE(reported, QList<int>{0});

        // An operation that leaves by an exception still gives the panels
        // back, and reports nothing it was not told.
        try {
            ProgressScope p(bar, 8, report);
            QCOMPARE(bar.progressMaximum(), 8);
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(bar.panelWidth(0), 250);
        QCOMPARE(bar.panelWidth(1), 0);
        QCOMPARE(reported, QList<int>{0});
    }
};

QTEST_MAIN(TestHtmlStatusBar)
#include "test_html_status_bar.moc"
