// Every byte 00 to FF shows as its two digits in a memory-grid cell, and in
// the cell's editor, in the fonts the programs use and in others a desktop
// may set; the columns follow a font change.

#include "memory/memory_grid.h"
#include "widgets/style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <cmath>

using memory::MemoryGrid;
using memory::MemoryGridModel;

class TestGridCells : public QObject {
    Q_OBJECT

    static QString hex(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

private Q_SLOTS:
    void everyByteFits_data()
    {
        QTest::addColumn<bool>("styled");
        QTest::addColumn<QFont>("font");
        QTest::newRow("Slate Classico") << true << QApplication::font();
        QFont small = QApplication::font();
        small.setPointSize(7);
        QTest::newRow("7 pt") << false << small;
        QFont large = QApplication::font();
        large.setPointSize(18);
        QTest::newRow("18 pt") << false << large;
        QFont bold = QApplication::font();
        bold.setPointSize(11);
        bold.setBold(true);
        QTest::newRow("11 pt bold") << false << bold;
        QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        fixed.setPointSize(12);
        QTest::newRow("fixed pitch") << false << fixed;
    }

    void everyByteFits()
    {
        QFETCH(bool, styled);
        QFETCH(QFont, font);
        qApp->setStyleSheet(styled ? slateClassicoStyleSheet() : QString());
        MemoryGrid grid;
        grid.model().resize(256);
        for (int v = 0; v < 256; ++v)
            grid.model().setByte(v, uint8_t(v));
        grid.setColumnWidths(30, 23);  // the launchers' widths
        if (!styled)
            grid.setFont(font);
        grid.resize(900, 500);
        grid.show();
        QCoreApplication::processEvents();

        QTableView* view = grid.stgMemory();
        const QFontMetrics fm(view->font());
        int widest = 0;
        for (int v = 0; v < 256; ++v) {
            const QModelIndex index = grid.model().hexIndex(v);
            QCOMPARE(index.data().toString(), hex(v));
            // What the style itself asks for the cell's text (margins
            // included); the grid line takes one pixel of the column.
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            const QSize need = view->itemDelegateForIndex(index)->sizeHint(option, index);
            const int room = view->columnWidth(index.column()) - 1;
            QVERIFY2(need.width() <= room,
                     qPrintable(QStringLiteral("%1 needs %2, has %3").arg(hex(v)).arg(need.width()).arg(room)));
            if (fm.horizontalAdvance(hex(v)) > fm.horizontalAdvance(hex(widest)))
                widest = v;
        }
        // All sixteen columns alike.
        for (int c = 1; c < MemoryGridModel::kBytesPerRow; ++c)
            QCOMPARE(view->columnWidth(c), view->columnWidth(0));

        // The editor shows the widest byte whole, cursor included.
        const QModelIndex index = grid.model().hexIndex(widest);
        view->setCurrentIndex(index);
        view->edit(index);
        QCoreApplication::processEvents();
        auto* edit = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), hex(widest));
        QStyleOptionFrame frame;
        frame.initFrom(edit);
        frame.rect = edit->rect();
        frame.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit) : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &frame, edit);
        const int room = contents.width() - 2 * 2;  // a line edit keeps 2 px each side
        const int need = QFontMetrics(edit->font()).horizontalAdvance(hex(widest)) + 1;
        QVERIFY2(need <= room, qPrintable(QStringLiteral("editor: %1 needs %2, has %3").arg(hex(widest)).arg(need).arg(room)));
        qApp->setStyleSheet(QString());
    }

    // A larger font later (the desktop's setting changes) widens the columns.
    void columnsFollowTheFont()
    {
        MemoryGrid grid;
        grid.model().resize(256);
        grid.show();
        const int before = grid.stgMemory()->columnWidth(0);
        const int rowBefore = grid.stgMemory()->rowHeight(0);
        QFont big = grid.font();
        big.setPointSize(big.pointSize() * 3);
        grid.setFont(big);
        QCoreApplication::processEvents();
        QVERIFY(grid.stgMemory()->columnWidth(0) > before);
        QVERIFY(grid.stgMemory()->rowHeight(0) > rowBefore);
        QVERIFY(grid.stgText()->columnWidth(MemoryGridModel::kTextColumn) >=
                QFontMetrics(big).horizontalAdvance(u'W'));
    }
};

QTEST_MAIN(TestGridCells)
#include "test_grid_cells.moc"
