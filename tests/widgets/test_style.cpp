// The "Slate Classico" style draws what a user needs to operate a control:
// spin-box and drop-down arrows, and a drop-down list of the asked length.

#include "widgets/style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTest>

class TestStyle : public QObject {
    Q_OBJECT

    // Pixels of the arrows' colour (#c9d6e2) in the right `width` pixels.
    static int arrowPixels(QWidget& w, int width)
    {
        const QImage image = w.grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = image.width() - width; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0xc9, 0xd6, 0xe2))
                    ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qApp->setPalette(slateClassicoPalette());
        qApp->setStyleSheet(slateClassicoStyleSheet());
    }

    void spinAndComboArrowsAreDrawn()
    {
        QSpinBox spin;
        spin.setRange(0, 100);
        spin.setValue(10);
        spin.resize(90, 26);
        spin.show();
        QComboBox combo;
        combo.addItems({QStringLiteral("A0"), QStringLiteral("A2")});
        combo.resize(90, 26);
        combo.show();
        QCoreApplication::processEvents();
        // Two triangles of 25 pixels each, one of them.
        QVERIFY2(arrowPixels(spin, 18) >= 40, qPrintable(QString::number(arrowPixels(spin, 18))));
        QVERIFY2(arrowPixels(combo, 18) >= 20, qPrintable(QString::number(arrowPixels(combo, 18))));
    }

    // The chosen radio button shows its bright dot (#a9d0ff); the other
    // shows none.
    void chosenRadioButtonIsPlain()
    {
        QRadioButton chosen(QStringLiteral("Channel 0"));
        QRadioButton other(QStringLiteral("Channel 1"));
        chosen.setChecked(true);
        chosen.show();
        other.show();
        QCoreApplication::processEvents();
        auto dots = [](QWidget& w) {
            const QImage image = w.grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(0xa9, 0xd0, 0xff))
                        ++n;
            return n;
        };
        QVERIFY2(dots(chosen) >= 6, qPrintable(QString::number(dots(chosen))));
        QCOMPARE(dots(other), 0);
    }

    // A maximised child's minimise, restore and close marks sit in the dark
    // menu bar: they are drawn in the light text colour.
    void titleBarMarksAreLight()
    {
        applySlateClassico(*qApp);
        for (const QStyle::StandardPixmap mark :
             {QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarCloseButton}) {
            const QImage image = qApp->style()->standardIcon(mark).pixmap(16, 16).toImage();
            int light = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == QColor(0xe6, 0xeb, 0xf0))
                        ++light;
            QVERIFY2(light >= 8, qPrintable(QStringLiteral("mark %1: %2").arg(int(mark)).arg(light)));
        }
    }

    void dropDownShowsItsVisibleRows()
    {
        QComboBox combo;
        for (int i = 0; i < 20; ++i)
            combo.addItem(QStringLiteral("0x%1").arg(0x40 + 2 * i, 2, 16));
        combo.setMaxVisibleItems(10);
        combo.show();
        combo.showPopup();
        QCoreApplication::processEvents();
        QAbstractItemView* view = combo.view();
        const int rows = view->height() / view->sizeHintForRow(0);
        QVERIFY2(rows >= 9 && rows <= 11, qPrintable(QString::number(rows)));
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
        combo.hidePopup();
    }
};

QTEST_MAIN(TestStyle)
#include "test_style.moc"
