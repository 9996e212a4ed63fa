#pragma once
// In-place editing of a two-digit hex cell: hex digits only, upper case, at
// most two; an accepted edit is trimmed, an empty one becomes "FF" and a
// single digit gets a "0" in front.

#include <QStyledItemDelegate>

#include <functional>

namespace i2c {

class HexCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit HexCellDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // Runs when an edit starts (the device counts as changed from then on).
    std::function<void()> onEditStarted;

    static QString normalized(const QString& text);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace i2c
