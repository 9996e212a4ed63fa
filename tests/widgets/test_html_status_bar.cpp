// The status bar keeps the fragments windows write, draws their colour
// names as colours, and the progress scope gives the panels back whatever
// way an operation ends.
#include "widgets/html_status_bar.h"
#include "widgets/style.h"

#include <QApplication>
#include <QImage>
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

    // A fragment with a background names two colours: the panel is drawn
    // on the background and the text in its own colour, on the program's
    // style as the user sees it.
    void backgroundAndTextColoursApart_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("face");
        QTest::addColumn<QRgb>("ink");
        QTest::newRow("white on red")
            << QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clRed\"><FONT color=\"clWhite\"> Invalid Hex File</FONT>")
            << QStringLiteral("clWhite") << qRgb(0xFF, 0x00, 0x00) << qRgb(0xFF, 0xFF, 0xFF);
        QTest::newRow("black on yellow")
            << QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\"> Verifying...please "
                              "wait</FONT>")
            << QStringLiteral("clBlack") << qRgb(0xFF, 0xFF, 0x00) << qRgb(0x00, 0x00, 0x00);
        QTest::newRow("button face is the panel's own")
            << QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clBtnFace\"><FONT color=\"clBlack\">Reading the device, please wait</FONT>")
            << QStringLiteral("clBlack") << qRgb(0xD9, 0xDD, 0xE2) << qRgb(0x00, 0x00, 0x00);
        QTest::newRow("no background: the light face")
            << QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">Verification Error</FONT>")
            << QStringLiteral("clRed") << qRgb(0xD9, 0xDD, 0xE2) << qRgb(0xFF, 0x00, 0x00);
        QTest::newRow("white alone: the dark face")
            << QStringLiteral("<P align=\"center\"><FONT color=\"clWhite\">Write and Verify Successful</FONT>")
            << QStringLiteral("clWhite") << qRgb(0x2B, 0x33, 0x3C) << qRgb(0xFF, 0xFF, 0xFF);
    }
    void backgroundAndTextColoursApart()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(QRgb, face);
        QFETCH(QRgb, ink);
        qApp->setStyleSheet(slateClassicoStyleSheet());
        HtmlStatusBar bar;
        bar.resize(1100, 28);
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage, html);
        QCOMPARE(bar.panelColour(0), text);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        const QImage image = bar.findChild<QLabel*>(QStringLiteral("statusPanel0"))->grab().toImage();
        qApp->setStyleSheet(QString());
        // The face inside the frame, left of the centred text.
        QCOMPARE(QColor(image.pixel(8, image.height() / 2)).name(), QColor(face).name());
        // The text is drawn in its colour: enough pixels of exactly it.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += (image.pixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF);
        QVERIFY2(inked >= 10, qPrintable(QStringLiteral("%1 pixels in the text colour").arg(inked)));
    }

    // A panel set narrower than its text is shown as wide as the text (the
    // SPI program's bar at its start width, a window's 220 for the message
    // panel); with a short text again it has its set width.
    void panelAsWideAsItsText()
    {
        HtmlStatusBar bar(nullptr, {250, 0, 180, 60, 60, 76, 146});
        bar.resize(1100, 28);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto* panel = bar.findChild<QLabel*>(QStringLiteral("statusPanel0"));
        bar.setPanelWidth(HtmlStatusBar::StatusPanelMessage, 220);
        const QString text = QStringLiteral("Erase not completed: the device is still busy");
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                         QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">%1</FONT>").arg(text));
        QCoreApplication::processEvents();
        QVERIFY2(panel->contentsRect().width() >= panel->fontMetrics().horizontalAdvance(text),
                 qPrintable(QString::number(panel->contentsRect().width())));
        QCOMPARE(bar.panelWidth(HtmlStatusBar::StatusPanelMessage), 220);
        auto* last = bar.findChild<QLabel*>(QStringLiteral("statusPanel6"));
        QVERIFY(last->isVisible() && last->geometry().right() < bar.width());
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                         QStringLiteral("<P align=\"center\"><FONT color=\"clGreen\">SPI Transmission "
                                        "Complete</FONT>"));
        QCoreApplication::processEvents();
        QCOMPARE(panel->width(), 220);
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
