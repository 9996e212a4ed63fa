/*
 * Edits a table cell in place with a two-digit HexEdit that has no exit rule. Each editor it
 * creates fires onEditStarted. The cell's edit text is loaded into the editor, and the editor's
 * text is written back in normalized form.
 */
#include "i2c/userdev/hex_cell_delegate.h"

#include "widgets/hex_edit.h"

namespace i2c {

QString HexCellDelegate::normalized(const QString& text)
{
    // For example, " a " becomes "0A", "1f" becomes "1F", and a blank entry becomes "FF".
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return QStringLiteral("FF");
    if (t.size() == 1)
        return QLatin1Char('0') + t;
    return t;
}

QWidget* HexCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* edit = new HexEdit(parent, 2);
    edit->setExitRule(HexEdit::ExitRule::None);
    edit->setObjectName(QStringLiteral("cellEditor"));
    if (onEditStarted)
        onEditStarted();
    return edit;
}

void HexCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<HexEdit*>(editor))
        edit->setText(index.data(Qt::EditRole).toString());
}

void HexCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* edit = qobject_cast<HexEdit*>(editor))
        model->setData(index, normalized(edit->text()), Qt::EditRole);
}

} // namespace i2c
