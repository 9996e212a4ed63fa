/*
 * Keeps a memory image in a table model and shows it in a splitter with a hex view and an optional
 * text view, both over the same model. Each model row holds kBytesPerRow bytes: the hex columns
 * come first and the text columns start at kTextColumn. Each view hides the other's columns. Edits
 * from either delegate go through setData, which writes the byte and reports both cells, so the
 * other pane updates too. MemoryGrid keeps the two views on the same current address and scroll
 * position, using m_syncing to stop the change from echoing back.
 */
#include "memory/memory_grid.h"

#include "core/hex_text.h"
#include "widgets/grid_cells.h"
#include "widgets/hex_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <array>
#include <utility>

namespace memory {

namespace {

// The character columns a narrow window still shows (half a row).
constexpr int kTextColumnsAlwaysShown = 8;

// Built once on first use, so data() returns a stored string instead of formatting one on every
// paint; for example, 10 becomes "0A" and 255 becomes "FF".
const std::array<QString, 256>& hexTexts()
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        return t;
    }();
    return texts;
}

// Only printable ASCII (32 to 126) shows as itself; every other byte shows as a dot, including
// values 14 to 31 and 127 to 255 that setData still accepts when typed.
const std::array<QString, 256>& charTexts()
{
    static const std::array<QString, 256> texts = [] {
        std::array<QString, 256> t;
        for (int v = 0; v < 256; ++v)
            t[size_t(v)] = (v >= 32 && v <= 126) ? QString(QChar(v)) : QStringLiteral(".");
        return t;
    }();
    return texts;
}

// The same labels serve the hex and the text columns, because headerData takes the section modulo
// kBytesPerRow.
const std::array<QString, 16>& columnHeaders()
{
    static const std::array<QString, 16> texts = [] {
        std::array<QString, 16> t;
        for (int c = 0; c < 16; ++c)
            t[size_t(c)] = QString::number(c, 16).toUpper();
        return t;
    }();
    return texts;
}

bool isTextColumn(int column) { return column >= MemoryGridModel::kTextColumn; }

} // namespace

// ---- model ------------------------------------------------------------------

MemoryGridModel::MemoryGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void MemoryGridModel::resize(int bytes)
{
    // Negative sizes become 0 and partial rows are dropped; with sixteen bytes per row, 100 bytes
    // gives 96 (six rows).
    const int newSize = std::max(0, bytes) / kBytesPerRow * kBytesPerRow;
    const int oldRows = rowCount();
    const int newRows = newSize / kBytesPerRow;
    // Rows are inserted and removed rather than reset, so the views keep
    // their hidden columns and widths.
    if (newRows < oldRows) {
        // Row removal and insertion are announced with begin/end pairs around the change to
        // m_bytes, so the views see rows that match the array.
        beginRemoveRows({}, newRows, oldRows - 1);
        m_bytes.truncate(newSize);
        endRemoveRows();
    } else if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        m_bytes.append(QByteArray(newSize - int(m_bytes.size()), char(0xFF)));
        endInsertRows();
    }
    // Every byte, kept or new, is set to 0xFF, so a resize always blanks the whole image, even one
    // that keeps the row count.
    fillAll(0xFF);
}

std::span<const uint8_t> MemoryGridModel::image() const
{
    // Points straight into m_bytes, so the span is only good until the next resize; imageCopy
    // gives a vector that outlives changes.
    return {reinterpret_cast<const uint8_t*>(m_bytes.constData()), size_t(m_bytes.size())};
}

std::vector<uint8_t> MemoryGridModel::imageCopy() const
{
    const auto s = image();
    return {s.begin(), s.end()};
}

uint8_t MemoryGridModel::byte(int address) const
{
    // Reads outside the image give 0xFF, the same value as an erased byte.
    if (address < 0 || address >= size())
        return 0xFF;
    return uint8_t(m_bytes[address]);
}

void MemoryGridModel::setByte(int address, uint8_t value)
{
    if (address < 0 || address >= size())
        return;
    m_bytes[address] = char(value);
    const int row = address / kBytesPerRow;
    const int col = address % kBytesPerRow;
    // Both cells of the byte are reported, its hex cell and its twin at kTextColumn + col, since
    // each pane shows one of them.
    const QModelIndex hex = index(row, col);
    const QModelIndex text = index(row, kTextColumn + col);
    Q_EMIT dataChanged(hex, hex);
    Q_EMIT dataChanged(text, text);
}

void MemoryGridModel::setBytes(int address, std::span<const uint8_t> data)
{
    if (address < 0 || address >= size() || data.empty())
        return;
    // Writes are clipped at the end of the image: with 256 bytes, writing 10 bytes at 250 copies
    // only 6.
    const size_t n = std::min(data.size(), size_t(size() - address));
    std::copy_n(data.begin(), n, reinterpret_cast<uint8_t*>(m_bytes.data()) + address);
    const int firstRow = address / kBytesPerRow;
    // The last row comes from the clipped count; in the example above, bytes 250 to 255 make rows
    // 15 to 15 with sixteen per row, and the signal covers whole rows across every column.
    const int lastRow = int((size_t(address) + n - 1) / kBytesPerRow);
    Q_EMIT dataChanged(index(firstRow, 0), index(lastRow, kColumns - 1));
}

void MemoryGridModel::setImage(std::span<const uint8_t> data)
{
    // Data longer than the image is cut off; shorter data leaves the rest of the image as it was
    // rather than clearing it.
    const size_t n = std::min(data.size(), size_t(size()));
    if (n)
        setBytes(0, data.first(n));
}

void MemoryGridModel::fillAll(uint8_t value)
{
    m_bytes.fill(char(value));
    allChanged();
}

void MemoryGridModel::allChanged()
{
    // With no rows, index(-1, ...) would be invalid, so nothing is reported.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
}

int MemoryGridModel::addressOf(const QModelIndex& index)
{
    if (!index.isValid())
        return -1;
    // Folding the column modulo kBytesPerRow maps a hex cell and its text twin to the same
    // address: row 2, column kTextColumn + 5 gives 2 * kBytesPerRow + 5.
    return index.row() * kBytesPerRow + index.column() % kBytesPerRow;
}

QModelIndex MemoryGridModel::hexIndex(int address) const
{
    if (address < 0 || address >= size())
        return {};
    return index(address / kBytesPerRow, address % kBytesPerRow);
}

QModelIndex MemoryGridModel::textIndex(int address) const
{
    if (address < 0 || address >= size())
        return {};
    return index(address / kBytesPerRow, kTextColumn + address % kBytesPerRow);
}

// Any uint8_t indexes the 256-entry tables, so these lookups never go out of range.
QString MemoryGridModel::hexCell(uint8_t value) { return hexTexts()[value]; }
QString MemoryGridModel::textCell(uint8_t value) { return charTexts()[value]; }

int MemoryGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: an item never has children.
    return parent.isValid() ? 0 : int(m_bytes.size() / kBytesPerRow);
}

int MemoryGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant MemoryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Display and edit roles give the same text, so an editor opens showing the cell as it is
        // drawn.
        const uint8_t v = byte(addressOf(index));
        return isTextColumn(index.column()) ? textCell(v) : hexCell(v);
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant MemoryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section < 0)
        return {};
    if (orientation == Qt::Horizontal)
        return columnHeaders()[size_t(section % kBytesPerRow)];
    // The row header shows the row number in hex, not the row's address: row 0x10 shows "10" while
    // its first byte is at 0x10 * kBytesPerRow.
    return QString::number(section, 16).toUpper();
}

Qt::ItemFlags MemoryGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool MemoryGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int address = addressOf(index);
    if (address < 0 || address >= size())
        return false;
    const QString text = value.toString();
    uint8_t v = 0;
    // Returning false leaves the byte unchanged; each refused input below is handled this way.
    if (isTextColumn(index.column())) {
        // A typed character becomes its code; characters beyond Latin-1
        // have no byte and are refused.
        if (text.size() != 1)
            return false;
        const char16_t code = text.at(0).unicode();
        // Codes 0 to 13 are refused, as are codes beyond 0xFF; 'A' is stored as 0x41.
        if (code <= 13 || code > 0xFF)
            return false;
        v = uint8_t(code);
    } else {
        const QString t = text.trimmed();
        if (t.isEmpty()) {
            // An emptied hex cell stands for an erased byte, 0xFF.
            v = 0xFF;
        } else {
            const auto parsed = core::parseHexByte(t.toStdString());
            if (!parsed)
                return false;
            v = *parsed;
        }
    }
    // Compared before writing, so userEdited fires only for a real change; retyping the same value
    // still repaints but does not report an edit.
    const bool changed = byte(address) != v;
    setByte(address, v);
    if (changed)
        Q_EMIT userEdited(address);
    return true;
}

// ---- view -------------------------------------------------------------------

MemoryGridView::MemoryGridView(QWidget* parent) : QTableView(parent) {}

void MemoryGridView::setWholeWidth(int width)
{
    // Layout is only redone when the width actually changes.
    if (width == m_wholeWidth)
        return;
    m_wholeWidth = width;
    updateGeometry();
}

QSize MemoryGridView::sizeHint() const
{
    QSize s = QTableView::sizeHint();
    // Never narrower than the whole width, so a layout offers room for every column.
    s.setWidth(std::max(s.width(), m_wholeWidth));
    return s;
}

MemoryGridModel* MemoryGridView::gridModel() const { return qobject_cast<MemoryGridModel*>(model()); }

int MemoryGridView::rowCount() const
{
    const MemoryGridModel* m = gridModel();
    // Counts one row more than the model holds, and setRowCount subtracts it again, so the two
    // round-trip.
    return (m ? m->rowCount() : 0) + 1;
}

void MemoryGridView::setRowCount(int rows)
{
    MemoryGridModel* m = gridModel();
    if (!m || rows < 1)
        return;
    // setRowCount(1) gives an empty image; for example, 17 rows give sixteen rows of bytes.
    const int bytes = (rows - 1) * MemoryGridModel::kBytesPerRow;
    // Resize only when the size differs, because resize erases the image.
    if (bytes != m->size())
        m->resize(bytes);
}

// ---- delegates --------------------------------------------------------------

bool CellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and the arrow keys inside an open editor commit it, close it and are handed on to
        // the view.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: {
            // Ctrl and Alt combinations stay with the editor.
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                break;
            // The editor sits on the view's viewport.
            QWidget* view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
            if (!view)
                break;
            // Committing before closing puts the typed value into the model before the view moves
            // the current cell.
            Q_EMIT commitData(editor);
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
            // The view does with the key what it does without an editor.
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
            // A copy of the key is sent to the view, and true is returned so the editor does not
            // act on the original as well.
            QCoreApplication::sendEvent(view, &again);
            return true;
        }
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

QWidget* HexByteDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The editor is created on parent, the view's viewport, which eventFilter relies on to find
    // the view.
    auto* edit = new HexEdit(parent, 2);
    edit->setExitRule(HexEdit::ExitRule::None);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    const QPersistentModelIndex target(index);
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    // editorTextEdited fires on every keystroke; only texts of two or more characters are written
    // at once, so a single digit waits for the commit.
    connect(edit, &QLineEdit::textEdited, this, [this, target, model](const QString& text) {
        Q_EMIT editorTextEdited();
        // Two digits show in the text grid while the cell is still being edited.
        if (text.trimmed().size() > 1 && target.isValid())
            model->setData(target, text, Qt::EditRole);
    });
    return edit;
}

void HexByteDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // Compared without case because the model answers in uppercase; after the live write, typed
    // "ab" and stored "AB" match, so the text being typed is not replaced.
    if (edit->text().compare(text, Qt::CaseInsensitive) != 0) {
        edit->setText(text);
        // A key that opens the editor replaces the cell's text.
        edit->selectAll();
    }
}

void HexByteDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Text that setData refuses is dropped, and the byte keeps its old value.
    model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
}

QWidget* TextCharDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(1);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignCenter);
    const QPersistentModelIndex target(index);
    auto* model = const_cast<QAbstractItemModel*>(index.model());
    // The typed character reaches the hex grid at once.
    connect(edit, &QLineEdit::textEdited, this, [target, model](const QString& text) {
        if (text.size() == 1 && target.isValid())
            model->setData(target, text, Qt::EditRole);
    });
    return edit;
}

void TextCharDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = static_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    // The text is replaced and selected only when it differs, so the live write does not reset
    // what is being typed.
    if (edit->text() != text) {
        edit->setText(text);
        edit->selectAll();
    }
}

void TextCharDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // An emptied editor writes nothing and the byte keeps its value.
    if (text.size() == 1)
        model->setData(index, text, Qt::EditRole);
}

// ---- grid pair --------------------------------------------------------------

MemoryGrid::MemoryGrid(const GridOptions& options, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_options(options), m_model(new MemoryGridModel(this))
{
    setObjectName(QStringLiteral("MemoryGrid"));
    setChildrenCollapsible(false);

    m_hex = new MemoryGridView(this);
    m_hex->setObjectName(QStringLiteral("stgMemory"));
    m_hex->setToolTip(QStringLiteral("Enter a single two digit Hex number into each cell"));
    // The hex view is added first, so it is splitter index 0; the stretch factors below depend on
    // this.
    setupView(m_hex, true);
    auto* hexDelegate = new HexByteDelegate(m_hex);
    m_hex->setItemDelegate(hexDelegate);
    connect(hexDelegate, &HexByteDelegate::editorTextEdited, this, &MemoryGrid::userEdited);
    addWidget(m_hex);

    if (m_options.textPane) {
        m_text = new MemoryGridView(this);
        m_text->setObjectName(QStringLiteral("stgText"));
        m_text->setToolTip(QStringLiteral("Enter a single ASCII character into each cell"));
        setupView(m_text, false);
        m_text->setItemDelegate(new TextCharDelegate(m_text));
        // The text view is watched for FocusIn in eventFilter.
        m_text->installEventFilter(this);
        addWidget(m_text);
        // The scroll position is copied both ways; m_syncing stops each copy from echoing back.
        syncScroll(m_hex, m_text);
        syncScroll(m_text, m_hex);
        // A text pane that gives room takes it back first, before the hex
        // grid grows past its columns.
        setStretchFactor(0, m_options.textGivesRoom ? 0 : 3);
        setStretchFactor(1, 2);
    }
    // The model's userEdited(address) is passed on without the address, as is the delegate's
    // per-keystroke signal.
    connect(m_model, &MemoryGridModel::userEdited, this, [this] { Q_EMIT userEdited(); });

    connect(m_hex->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                const int address = MemoryGridModel::addressOf(current);
                // The text pane follows the hex pane only when hexSelectsText is set;
                // addressSelected is emitted only from here.
                if (m_text && m_options.hexSelectsText && !m_syncing) {
                    m_syncing = true;
                    m_text->setCurrentIndex(m_model->textIndex(address));
                    m_syncing = false;
                }
                Q_EMIT addressSelected(address);
            });
    if (m_text) {
        // The text pane always drives the hex pane, whatever hexSelectsText says; the hex pane's
        // handler then reports the address.
        connect(m_text->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    if (!current.isValid() || m_syncing)
                        return;
                    const int address = MemoryGridModel::addressOf(current);
                    // The hex cell of the same address follows; its own
                    // signal reports the address.
                    m_syncing = true;
                    m_hex->setCurrentIndex(m_model->hexIndex(address));
                    m_syncing = false;
                });
    }
}

MemoryGrid::~MemoryGrid()
{
    // The views go while this object is whole: their last signals (scroll
    // bars, selection) still find it.
    delete m_text;
    m_text = nullptr;
    delete m_hex;
    m_hex = nullptr;
}

bool MemoryGrid::eventFilter(QObject* watched, QEvent* event)
{
    // A grid without a current cell takes its first one as it gets the
    // focus, and the hex grid would follow the text grid there. The text
    // grid takes the hex grid's cell instead: Qt passes the focus through it
    // while a maximised window hides, and the next keys go to the hex cell
    // the user left.
    if (watched == m_text && event->type() == QEvent::FocusIn && !m_text->currentIndex().isValid() &&
        m_hex->currentIndex().isValid() && static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
        m_text->selectionModel()->setCurrentIndex(m_model->textIndex(currentAddress()), QItemSelectionModel::NoUpdate);
    return QSplitter::eventFilter(watched, event);
}

void MemoryGrid::setupView(MemoryGridView* view, bool hexPane)
{
    view->setModel(m_model);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts editing, and the delegates select the old text, so typing replaces the cell.
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    // Arrows move between cells; Tab leaves the grid.
    view->setTabKeyNavigation(false);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

    // Fixed row height: nothing is measured per row, whatever the size.
    QHeaderView* rows = view->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    QHeaderView* columns = view->horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setMinimumSectionSize(8);

    for (int c = 0; c < MemoryGridModel::kColumns; ++c) {
        const bool text = c >= MemoryGridModel::kTextColumn;
        // The hex pane hides the text columns and the text pane hides the hex columns.
        view->setColumnHidden(c, hexPane == text);
    }
    if (!hexPane)
        rows->hide();
    // fitCells is handed to keepCellsFitted as the step that refits this view.
    keepCellsFitted(*view, [this, view] { fitCells(view); });
}

void MemoryGrid::fitCells(MemoryGridView* view)
{
    const bool hexPane = view == m_hex;
    // One row height for every row, taken from the view.
    view->verticalHeader()->setDefaultSectionSize(cellRowHeight(*view));
    QHeaderView* columns = view->horizontalHeader();
    if (hexPane) {
        view->verticalHeader()->setMinimumWidth(m_options.headerWidth);
        // The launcher's width where it is wide enough; never one that
        // elides a byte.
        const int w = std::max(m_options.dataColumnWidth, hexCellWidth(*view));
        columns->setDefaultSectionSize(w);
        for (int c = 0; c < MemoryGridModel::kBytesPerRow; ++c)
            view->setColumnWidth(c, w);
    } else {
        const int w = charCellWidth(*view);
        columns->setDefaultSectionSize(w);
        for (int c = MemoryGridModel::kTextColumn; c < MemoryGridModel::kColumns; ++c)
            view->setColumnWidth(c, w);
    }
    // All sixteen columns stay in view: a narrow window grows (or the MDI
    // area scrolls) rather than the splitter cutting the last column off.
    // Where the window says so, the text pane shows them whole wherever
    // there is room and gives room where there is not.
    const int header = hexPane ? std::max(view->verticalHeader()->minimumWidth(),
                                          view->verticalHeader()->sizeHint().width())
                               : 0;
    const int scrollBar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int frames = 2 * view->frameWidth() + scrollBar;
    // The width that shows every column: with a 40-pixel header, sixteen 22-pixel columns, a
    // 1-pixel frame and a 17-pixel scroll bar, it is 40 + 352 + 19 = 411.
    const int whole = header + MemoryGridModel::kBytesPerRow * columns->defaultSectionSize() + frames;
    if (m_options.textGivesRoom)
        view->setWholeWidth(whole);
    // The hex pane, and a text pane that does not give room, must show all columns; a text pane
    // that gives room may shrink to kTextColumnsAlwaysShown columns.
    view->setMinimumWidth(hexPane || !m_options.textGivesRoom
                              ? whole
                              : kTextColumnsAlwaysShown * columns->defaultSectionSize() + frames);
}

void MemoryGrid::syncScroll(QTableView* from, QTableView* to)
{
    // The receiving view is the connection context, so the connection ends when that view is
    // destroyed.
    connect(from->verticalScrollBar(), &QScrollBar::valueChanged, to, [this, to](int value) {
        if (m_syncing)
            return;
        m_syncing = true;
        to->verticalScrollBar()->setValue(value);
        m_syncing = false;
    });
}

void MemoryGrid::goTo(int address)
{
    const QModelIndex index = m_model->hexIndex(address);
    // Addresses outside the image are ignored and leave the current cell where it was.
    if (!index.isValid())
        return;
    m_hex->setCurrentIndex(index);
    m_hex->scrollTo(index);
    m_hex->setFocus(Qt::OtherFocusReason);
}

int MemoryGrid::currentAddress() const
{
    // Returns -1 when the hex grid has no current cell.
    return MemoryGridModel::addressOf(m_hex->currentIndex());
}

void MemoryGrid::setColumnWidths(int headerWidth, int dataWidth)
{
    m_options.headerWidth = headerWidth;
    m_options.dataColumnWidth = dataWidth;
    // Only the hex pane is refitted, because the header and data widths apply only to it.
    fitCells(m_hex);
}

void MemoryGrid::setBusy(bool busy)
{
    if (busy) {
        // Qt would hand the focus of the disabled hex grid to the text grid,
        // where the next keys after the operation change another byte. It
        // rests nowhere meanwhile and comes back to the hex cell it left.
        QWidget* focus = QApplication::focusWidget();
        if (m_hex->isEnabled() && focus && (focus == m_hex || m_hex->isAncestorOf(focus))) {
            m_focusBackToHex = true;
            focus->clearFocus();
        }
        // Only the hex view is disabled; the text view stays enabled.
        m_hex->setEnabled(false);
        return;
    }
    m_hex->setEnabled(true);
    // std::exchange reads the flag and clears it, so the focus is returned at most once; if the
    // grid is hidden, the flag is still cleared.
    if (std::exchange(m_focusBackToHex, false) && m_hex->isVisible())
        m_hex->setFocus(Qt::OtherFocusReason);
}

} // namespace memory
