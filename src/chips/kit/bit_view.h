#pragma once
// One check box per bit of a register value, 2 to 16 of them, highest bit
// first (item 0 is the highest bit). Captions are either fixed per item
// ("P7" ... "P0") or follow each box's state ("High" / "Low"). Setting the
// value from code never emits bitClicked(), so a value shown from the chip
// cannot write itself back; only the user's click does.

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;

namespace kit {

class BitView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinBits = 2;
    static constexpr int kMaxBits = 16;

    // count is clamped to 2..16.
    explicit BitView(int count, QWidget* parent = nullptr);

    int count() const { return int(m_boxes.size()); }
    // Bits the view holds: (1 << count) - 1.
    uint32_t mask() const { return (1u << count()) - 1u; }

    // Fixed captions, first item (highest bit) first. Missing entries stay empty.
    void setItemCaptions(const QStringList& captions);
    // Captions that follow the state of each box; they replace fixed captions.
    void setStateCaptions(const QString& checked, const QString& unchecked);
    // A label left of each box, first item first ("I3", "I2", ...).
    void setRowLabels(const QStringList& labels);
    // Items flow down the columns: with 16 items in 2 columns, bits 15..8
    // stand in the left column and 7..0 in the right one.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Box objectNames: prefix followed by the bit number ("chbReg13").
    void setBoxNamePrefix(const QString& prefix);

    // Read-only: the boxes show the value but take no click or key.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // Bit b is set when box b is checked. Bits above count() are ignored.
    uint32_t value() const;
    // From code: no bitClicked(); the state captions follow.
    void setValue(uint32_t value);

    // The box of bit `bit` (0 = lowest) and of item `index` (0 = highest bit).
    QCheckBox* box(int bit) const;
    QCheckBox* item(int index) const { return box(count() - 1 - index); }
    // Each box also carries its mask as property "Tag" (1 << bit).

Q_SIGNALS:
    // The user clicked the box of `bit`; it is now `checked`. The value
    // already holds the change.
    void bitClicked(int bit, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void refreshCaption(int bit);

    std::vector<QCheckBox*> m_boxes;   // by bit number
    std::vector<QLabel*> m_labels;     // by item index; empty when no row labels
    QGridLayout* m_grid = nullptr;
    QString m_checkedCaption;
    QString m_uncheckedCaption;
    bool m_stateCaptions = false;
    bool m_readOnly = false;
    int m_columns = 1;
};

} // namespace kit
