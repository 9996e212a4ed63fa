// The shared memory grid: byte operations on an image, and the model and
// views that show and edit it.

#include "memory/grid_ops.h"
#include "memory/memory_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QScrollBar>
#include <QTest>

#include <numeric>
#include <vector>

using namespace memory;

// Each slot is a separate QtTest function, and each _data slot feeds the slot of the same name,
// which runs once per row; operations and modelEdits are the table-driven ones.
class TestMemoryGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operations_data();
    void operations();
    void modelEdits_data();
    void modelEdits();
    void typingInTheGrids();
    void keysMoveBetweenCellsAndTabLeaves();
    void scrollingAndSelectionFollow();
    void launcherRowCount();
};

// A 64-byte image holding its own addresses; each row names the operation,
// its arguments, the check it must give and the bytes expected from
// `at` on (everything else must stay as it was).
void TestMemoryGrid::operations_data()
{
    // Columns a, b and c mean from, to and value for fill, and start, end and target for copy.
    // Checkerboard rows ignore them and the check column.
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("check");
    QTest::addColumn<int>("at");
    QTest::addColumn<QByteArray>("expected");

    // seq(from, n) builds n bytes counting up from `from`. For example, seq(8, 16) is 08..17,
    // which is what the image held at those addresses before any operation.
    auto seq = [](int from, int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(from + i));
        return b;
    };
    // Zero is the check value for an accepted range. operations() calls fill only when the row
    // expects this value.
    const int ok = 0;
    // The range is inclusive: 0x10 to 0x1F is 16 bytes, all of which become AB.
    QTest::newRow("fill range") << "fill" << 64 << 0x10 << 0x1F << 0xAB << ok << 0x10 << QByteArray(16, char(0xAB));
    QTest::newRow("fill last byte") << "fill" << 64 << 0x3F << 0x3F << 0x00 << ok << 0x3F << QByteArray(1, 0);
    // A `to` equal to the size is one past the last byte (0x3F), so the range is refused and the
    // image keeps its addresses.
    QTest::newRow("fill to = size") << "fill" << 64 << 0 << 64 << 0 << int(FillCheck::ToBeyondEnd) << 0 << QByteArray();
    QTest::newRow("fill from > to") << "fill" << 64 << 0x10 << 0x0F << 0 << int(FillCheck::FromAboveTo) << 0
                                    << QByteArray();
    // An overlapping copy must act as if the whole source were read first. Copying 00..0F onto 08
    // leaves 08..17 holding 00..0F, not a repeating 00..07 run.
    QTest::newRow("copy overlap forward") << "copy" << 64 << 0x00 << 0x0F << 0x08 << ok << 0x08 << seq(0, 16);
    // Backward overlap: copying 08..17 onto 00 leaves 00..0F holding 08..17.
    QTest::newRow("copy overlap backward") << "copy" << 64 << 0x08 << 0x17 << 0x00 << ok << 0x00 << seq(8, 16);
    // 0x30 + 16 = 0x40 = 64 ends exactly at the image's end, so the copy is allowed. Starting one
    // byte later (0x31), as the row after next does, gives BeyondEnd.
    QTest::newRow("copy to the last byte") << "copy" << 64 << 0x00 << 0x0F << 0x30 << ok << 0x30 << seq(0, 16);
    QTest::newRow("copy end < start") << "copy" << 64 << 0x10 << 0x0F << 0x20 << int(CopyCheck::EndBeforeStart) << 0
                                      << QByteArray();
    QTest::newRow("copy target past end") << "copy" << 64 << 0x00 << 0x0F << 0x31 << int(CopyCheck::BeyondEnd) << 0
                                          << QByteArray();
    // The source itself reaches past the image: never read past it.
    QTest::newRow("copy source past end") << "copy" << 64 << 0x30 << 0x4F << 0x00 << int(CopyCheck::BeyondEnd) << 0
                                          << QByteArray();
    // The image is split into 16-byte rows that alternate between 55 and AA, starting with 55. The
    // inverted form starts with AA.
    QTest::newRow("checkerboard") << "checker" << 64 << 0 << 0 << 0 << ok << 0
                                  << QByteArray(16, 0x55) + QByteArray(16, char(0xAA)) + QByteArray(16, 0x55) +
                                         QByteArray(16, char(0xAA));
    QTest::newRow("inverted checkerboard") << "invchecker" << 32 << 0 << 0 << 0 << ok << 0
                                           << QByteArray(16, char(0xAA)) + QByteArray(16, 0x55);
    // A 16-byte image is expected to keep its addresses unchanged.
    QTest::newRow("checkerboard, one row") << "checker" << 16 << 0 << 0 << 0 << ok << 0 << QByteArray();
}

void TestMemoryGrid::operations()
{
    QFETCH(QString, op);
    QFETCH(int, size);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, check);
    QFETCH(int, at);
    QFETCH(QByteArray, expected);

    // The image starts as 0, 1, 2 and so on, so any byte that a wrong operation touches differs
    // from its address, and the final compare shows it.
    std::vector<uint8_t> image(static_cast<size_t>(size));
    std::iota(image.begin(), image.end(), uint8_t(0));
    std::vector<uint8_t> want = image;
    // `want` is the untouched image with the row's expected bytes laid over it, starting at `at`.
    for (int i = 0; i < expected.size(); ++i)
        want[size_t(at + i)] = uint8_t(expected[i]);

    if (op == u"fill") {
        // The enums are cast to int so FillCheck and CopyCheck values can share the plain int
        // check column.
        QCOMPARE(int(checkFill(uint32_t(size), uint32_t(a), uint32_t(b))), check);
        if (check == 0)
            fill(image, uint32_t(a), uint32_t(b), uint8_t(c));
    } else if (op == u"copy") {
        QCOMPARE(int(checkCopy(uint32_t(size), uint32_t(a), uint32_t(b), uint32_t(c))), check);
        // Even unchecked, a bad range changes nothing and reads nothing outside.
        copy(image, uint32_t(a), uint32_t(b), uint32_t(c));
    } else {
        // Any op name other than fill or copy falls through to here; only "invchecker" inverts the
        // pattern.
        checkerboard(image, op == u"invchecker");
    }
    QCOMPARE(image, want);
}

void TestMemoryGrid::modelEdits_data()
{
    QTest::addColumn<bool>("textCell");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("byte");

    QTest::newRow("two digits") << false << "3c" << true << 0x3C;
    QTest::newRow("one digit is padded") << false << "7" << true << 0x07;
    QTest::newRow("empty is FF") << false << "" << true << 0xFF;
    QTest::newRow("blanks trimmed") << false << " A " << true << 0x0A;
    QTest::newRow("not hex") << false << "G1" << false << 0x11;
    QTest::newRow("three digits") << false << "123" << false << 0x11;
    QTest::newRow("character") << true << "A" << true << 0x41;
    QTest::newRow("Latin-1 character") << true << QString(QChar(0xE9)) << true << 0xE9;
    QTest::newRow("beyond Latin-1") << true << QString(QChar(0x20AC)) << false << 0x11;
    QTest::newRow("two characters") << true << "AB" << false << 0x11;
}

void TestMemoryGrid::modelEdits()
{
    QFETCH(bool, textCell);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, byte);

    // The byte at 0x123 starts at 11 in this 4096-byte model, so a refused edit shows as the byte
    // still reading 11.
    MemoryGridModel model;
    model.resize(4096);
    model.setByte(0x123, 0x11);
    int edits = 0;
    // The slot is connected after setByte, so only the setData call below can be counted.
    connect(&model, &MemoryGridModel::userEdited, this, [&] { ++edits; });
    const QModelIndex index = textCell ? model.textIndex(0x123) : model.hexIndex(0x123);
    // From the rows: hex cells take up to two hex digits in either case, trimmed, with empty
    // meaning FF. Text cells take one character up to U+00FF, stored as its code.
    QCOMPARE(model.setData(index, typed), accepted);
    QCOMPARE(int(model.byte(0x123)), byte);
    QCOMPARE(edits, accepted ? 1 : 0);
    // Both cells show the byte.
    QCOMPARE(model.hexIndex(0x123).data().toString(), MemoryGridModel::hexCell(uint8_t(byte)));
    // Text cells show printable ASCII 32..126 as the character and every other byte as a dot. For
    // example, E9 typed as é is stored but shows ".".
    QCOMPARE(model.textIndex(0x123).data().toString(),
             byte >= 32 && byte <= 126 ? QString(QChar(byte)) : QStringLiteral("."));
}

void TestMemoryGrid::typingInTheGrids()
{
    MemoryGrid grid;
    // By the size / 16 + 1 rule in launcherRowCount, 257 rows make a 4096-byte image.
    grid.stgMemory()->setRowCount(257);
    grid.resize(900, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    int edited = 0;
    connect(&grid, &MemoryGrid::userEdited, this, [&] { ++edited; });

    // "7" into a hex cell, then Enter: "07", "." in the text cell.
    grid.stgMemory()->setFocus();
    grid.stgMemory()->setCurrentIndex(grid.model().hexIndex(0x21));
    QTest::keyClick(grid.stgMemory(), Qt::Key_7);
    // The key press opens a QLineEdit editor that takes focus and already holds the typed digit.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits queued
    // A single digit is padded to 07. Since 7 is below 32, the text cell shows a dot.
    QCOMPARE(grid.model().hexIndex(0x21).data().toString(), QStringLiteral("07"));
    QCOMPARE(grid.model().textIndex(0x21).data().toString(), QStringLiteral("."));
    QVERIFY(edited > 0);

    // A key that is no hex digit never reaches the cell.
    grid.stgMemory()->setCurrentIndex(grid.model().hexIndex(0x22));
    QTest::keyClick(grid.stgMemory(), Qt::Key_E);
    editor = QApplication::focusWidget();
    // The editor already holds "E": x is dropped and 4 is appended, giving E4.
    QTest::keyClicks(editor, QStringLiteral("x4"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the delegate commits queued
    QCOMPARE(grid.model().byte(0x22), uint8_t(0xE4));

    // "A" in the text grid: 41 in the hex cell of the same address.
    grid.stgText()->setFocus();
    grid.stgText()->setCurrentIndex(grid.model().textIndex(0x30));
    // No Return or event processing comes before the check, so a single character typed in the
    // text grid must reach the model at once.
    QTest::keyClicks(grid.stgText(), QStringLiteral("A"));
    QCOMPARE(grid.model().hexIndex(0x30).data().toString(), QStringLiteral("41"));
    // The text cell's address selects the hex cell too.
    QCOMPARE(grid.currentAddress(), 0x30);
}

// Arrows move the current cell, with or without an editor open (an open
// editor keeps what was typed); Tab and Shift+Tab leave the grid for the
// controls before and after it.
void TestMemoryGrid::keysMoveBetweenCellsAndTabLeaves()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    // Without the text pane, the hex grid is the only focusable part between the buttons, so the
    // Tab order is Before, grid, After.
    auto* grid = new MemoryGrid(GridOptions{.textPane = false}, &window);
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    layout->addWidget(before);
    layout->addWidget(grid);
    layout->addWidget(after);
    grid->stgMemory()->setRowCount(5);
    // With 5A everywhere, an edited byte stands out against its unchanged neighbours.
    grid->model().fillAll(0x5A);
    window.resize(900, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window is made active so that focusWidget follows the key presses as the checks expect.
    window.activateWindow();
    QApplication::setActiveWindow(&window);

    QTableView* hex = grid->stgMemory();
    // goTo also gives the hex grid keyboard focus, which the next check requires.
    grid->goTo(0x11);
    QCOMPARE(QApplication::focusWidget(), hex);
    const struct {
        Qt::Key key;
        int address;
    } moves[] = {{Qt::Key_Right, 0x12}, {Qt::Key_Down, 0x22}, {Qt::Key_Left, 0x21}, {Qt::Key_Up, 0x11}};
    for (const auto& move : moves) {
        QTest::keyClick(hex, move.key);
        QCOMPARE(grid->currentAddress(), move.address);
    }

    // "3" opens the editor; Right writes 03 and moves on.
    QTest::keyClick(hex, Qt::Key_3);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    // Right both commits the open editor and moves on, so 0x11 becomes 03 while 0x12 keeps 5A.
    QTest::keyClick(editor, Qt::Key_Right);
    QCoreApplication::processEvents();
    QCOMPARE(grid->model().byte(0x11), uint8_t(0x03));
    QCOMPARE(grid->currentAddress(), 0x12);
    QCOMPARE(grid->model().byte(0x12), uint8_t(0x5A));

    // Tab leaves the grid: from a cell, and from an editor whose byte stays.
    QTest::keyClick(hex, Qt::Key_Tab);
    // Tab from the hex grid goes to After. Backtab returns to the grid, and Backtab again reaches
    // Before.
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), hex);
    QTest::keyClick(hex, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), before);

    grid->goTo(0x30);
    QTest::keyClick(hex, Qt::Key_C);
    editor = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(editor));
    QTest::keyClick(editor, Qt::Key_4);
    // Tab in an open editor commits C4 and leaves the grid, while the current cell stays at 0x30.
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(grid->model().byte(0x30), uint8_t(0xC4));
    QCOMPARE(QApplication::focusWidget(), after);
    QCOMPARE(grid->currentAddress(), 0x30);
}

void TestMemoryGrid::scrollingAndSelectionFollow()
{
    MemoryGrid grid;
    // 4097 rows make a 65536-byte image, with addresses 0000..FFFF.
    grid.stgMemory()->setRowCount(65536 / 16 + 1);
    grid.resize(900, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    int selected = -1;
    connect(&grid, &MemoryGrid::addressSelected, this, [&](int a) { selected = a; });

    // The two grids' vertical scroll bars follow each other in both directions.
    grid.stgMemory()->verticalScrollBar()->setValue(3000);
    QCOMPARE(grid.stgText()->verticalScrollBar()->value(), 3000);
    grid.stgText()->verticalScrollBar()->setValue(17);
    QCOMPARE(grid.stgMemory()->verticalScrollBar()->value(), 17);

    grid.goTo(0xFFF3);
    QCOMPARE(selected, 0xFFF3);
    // The row is the address divided by 16 and the column is its low hex digit: FFF3 gives row
    // FFF, column 3.
    QCOMPARE(grid.stgMemory()->currentIndex().row(), 0xFFF);
    QCOMPARE(grid.stgMemory()->currentIndex().column(), 3);
    // Row headers are the row index in hex, column headers 0..F.
    QCOMPARE(grid.model().headerData(0xFFF, Qt::Vertical).toString(), QStringLiteral("FFF"));
    QCOMPARE(grid.model().headerData(10, Qt::Horizontal).toString(), QStringLiteral("A"));
    // Sections 16..31 are labelled 0..F again, so section 31 reads F.
    QCOMPARE(grid.model().headerData(16 + 15, Qt::Horizontal).toString(), QStringLiteral("F"));
    QCOMPARE(grid.stgMemory()->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

void TestMemoryGrid::launcherRowCount()
{
    MemoryGrid grid;
    // What the launchers write: size / 16 + 1 on both grids.
    QVERIFY(grid.stgMemory()->setProperty("rowCount", 513));
    QVERIFY(grid.stgText()->setProperty("rowCount", 513));
    // 513 rows give (513 − 1) × 16 = 8192. Setting the count on both grids yields one shared size,
    // not twice that.
    QCOMPARE(grid.size(), 8192);
    QCOMPARE(grid.stgText()->property("rowCount").toInt(), 513);
    // New bytes start as FF, which the text cell shows as a dot.
    QCOMPARE(grid.model().byte(8191), uint8_t(0xFF));
    QCOMPARE(grid.model().textIndex(8191).data().toString(), QStringLiteral("."));
}

QTEST_MAIN(TestMemoryGrid)
#include "test_memory_grid.moc"
