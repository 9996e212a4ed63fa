#pragma once
// The memory grid of both programs: one byte image per window, shown by a
// table model in a hex grid (row header = address / 16, 16 byte columns)
// and a text grid (16 characters, "." outside 32..126) side by side. The
// image is the window's only copy of the memory; cells are drawn from it on
// demand, so 65 536 rows cost no more than the bytes themselves.

#include <QAbstractTableModel>
#include <QByteArray>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>

#include <cstdint>
#include <span>
#include <vector>

namespace memory {

class MemoryGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kBytesPerRow = 16;
    // Columns 0..15 are the hex cells, 16..31 the text cells of the same bytes.
    static constexpr int kTextColumn = 16;
    static constexpr int kColumns = 32;

    explicit MemoryGridModel(QObject* parent = nullptr);

    int size() const { return int(m_bytes.size()); }
    // A new image of `bytes` bytes (rounded down to whole rows), every byte 0xFF.
    void resize(int bytes);
    const QByteArray& bytes() const { return m_bytes; }
    std::span<const uint8_t> image() const;
    std::vector<uint8_t> imageCopy() const;

    uint8_t byte(int address) const;
    // From code (reads, files, fill): no userEdited.
    void setByte(int address, uint8_t value);
    // Bytes from `address` on, cut at the end of the image; one repaint.
    void setBytes(int address, std::span<const uint8_t> data);
    // The first min(size, data.size()) bytes.
    void setImage(std::span<const uint8_t> data);
    void fillAll(uint8_t value);
    // Changes the image in place and repaints it once.
    template <typename F>
    void modify(F&& change)
    {
        change(std::span<uint8_t>(reinterpret_cast<uint8_t*>(m_bytes.data()), size_t(m_bytes.size())));
        allChanged();
    }

    // Address of a hex or text cell; -1 for an invalid index.
    static int addressOf(const QModelIndex& index);
    QModelIndex hexIndex(int address) const;
    QModelIndex textIndex(int address) const;

    static QString hexCell(uint8_t value);
    static QString textCell(uint8_t value);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The editors' way in. Hex cell: trimmed; empty -> FF, one digit c ->
    // 0c, two hex digits; anything else is refused. Text cell: one
    // character of code 14..255 becomes the byte; others are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

Q_SIGNALS:
    // A cell was changed through setData (the user's editors).
    void userEdited(int address);

private:
    void allChanged();

    QByteArray m_bytes;
};

// One of the two grids. "rowCount" counts the header row as the launchers
// do (size / 16 + 1); writing it resizes the shared image.
class MemoryGridView : public QTableView {
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCount WRITE setRowCount)
public:
    explicit MemoryGridView(QWidget* parent = nullptr);
    int rowCount() const;
    void setRowCount(int rows);

    MemoryGridModel* gridModel() const;

    // The width that shows every column; asked for whenever there is room,
    // even where the view may be made narrower.
    void setWholeWidth(int width);
    QSize sizeHint() const override;

private:
    int m_wholeWidth = 0;
};

// What the keys do while a cell is being edited: the arrows end the edit
// and move to the next cell, as they do between cells; Tab and Shift+Tab end
// it and leave the grid for the window's other controls.
class CellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
};

// Hex editor: two hex digits, upper case.
class HexByteDelegate : public CellDelegate {
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

Q_SIGNALS:
    // Every change of an editor's text by the user.
    void editorTextEdited() const;
};

// Text editor: one character.
class TextCharDelegate : public CellDelegate {
    Q_OBJECT
public:
    using CellDelegate::CellDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

struct GridOptions {
    bool textPane = true;          // false: hex grid only
    int headerWidth = 30;          // row-header column
    int dataColumnWidth = 23;      // hex columns, at least (the font may need more)
    bool hexSelectsText = false;   // a hex cell also selects the text cell
    // A window too narrow for both panes (a tool box beside them on a small
    // desktop) takes the room from the text pane, which then scrolls
    // sideways; otherwise it grows, or the area scrolls.
    bool textGivesRoom = false;
};

// The two grids behind a splitter, scrolled together, over one model.
// Children: "stgMemory" and (with textPane) "stgText".
class MemoryGrid : public QSplitter {
    Q_OBJECT
public:
    explicit MemoryGrid(const GridOptions& options = {}, QWidget* parent = nullptr);
    ~MemoryGrid() override;

    MemoryGridModel& model() { return *m_model; }
    const MemoryGridModel& model() const { return *m_model; }
    MemoryGridView* stgMemory() const { return m_hex; }
    MemoryGridView* stgText() const { return m_text; }
    int size() const { return m_model->size(); }

    // The hex cell of `address` becomes current and the hex grid gets the focus.
    void goTo(int address);
    // Address of the current hex cell, -1 when none.
    int currentAddress() const;
    // The launcher's widths; a hex column is never narrower than the
    // font needs to show any byte.
    void setColumnWidths(int headerWidth, int dataWidth);
    // While busy the hex grid takes no input; the focus it had comes back
    // to it afterwards.
    void setBusy(bool busy);

Q_SIGNALS:
    // The current cell of either grid moved (click, keys, Go-To).
    void addressSelected(int address);
    // The user changed a byte, or is typing in a hex cell.
    void userEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupView(MemoryGridView* view, bool hexPane);
    // Column widths and row height from the view's font and style.
    void fitCells(MemoryGridView* view);
    void syncScroll(QTableView* from, QTableView* to);

    GridOptions m_options;
    MemoryGridModel* m_model;
    MemoryGridView* m_hex = nullptr;
    MemoryGridView* m_text = nullptr;
    bool m_syncing = false;
    bool m_focusBackToHex = false;
};

} // namespace memory
