/*
 * Keeps one check box per bit in m_boxes, indexed by bit number, and places them in a grid through
 * relayout(). Every layout setter calls relayout() again after changing labels or columns. A user
 * click refreshes that box's state caption and emits bitClicked(). setValue() blocks each box's
 * signals while it sets the state. Read-only mode works through an event filter on every box that
 * swallows mouse and key events.
 */
#include "chips/kit/bit_view.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace kit {

BitView::BitView(int count, QWidget* parent) : QWidget(parent)
{
    // The count is clamped before the vector is sized, so count() stays within 2..16 and mask()
    // never shifts by 32.
    count = std::clamp(count, kMinBits, kMaxBits);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(2);
    m_boxes.resize(size_t(count));
    for (int bit = 0; bit < count; ++bit) {
        auto* b = new QCheckBox(this);
        // The tag is the bit's mask: bit 0 gets 1 and bit 7 gets 128.
        b->setProperty("Tag", 1 << bit);
        b->installEventFilter(this);
        // bit is captured by value, so each lambda reports its own box.
        connect(b, &QCheckBox::clicked, this, [this, bit](bool checked) {
            refreshCaption(bit);
            Q_EMIT bitClicked(bit, checked);
        });
        m_boxes[size_t(bit)] = b;
    }
    relayout();
}

void BitView::relayout()
{
    // Only the layout items are deleted; the boxes and labels remain children of this widget and
    // are added back below.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);   // the item only; the widget stays
    const int n = count();
    // Rows per column, rounded up. With 16 items in 3 columns there are 6 rows, so items 0..5,
    // 6..11 and 12..15 fill the columns.
    const int rows = (n + m_columns - 1) / m_columns;
    // With row labels, each column of items takes two grid columns: the label, then the box.
    const int span = m_labels.empty() ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        const int row = i % rows;
        const int col = (i / rows) * span;
        if (!m_labels.empty())
            m_grid->addWidget(m_labels[size_t(i)], row, col);
        m_grid->addWidget(item(i), row, col + span - 1);
    }
}

void BitView::setItemCaptions(const QStringList& captions)
{
    m_stateCaptions = false;
    for (int i = 0; i < count(); ++i)
        item(i)->setText(i < captions.size() ? captions[i] : QString());
}

void BitView::setStateCaptions(const QString& checked, const QString& unchecked)
{
    m_stateCaptions = true;
    m_checkedCaption = checked;
    m_uncheckedCaption = unchecked;
    for (int bit = 0; bit < count(); ++bit)
        refreshCaption(bit);
}

void BitView::setRowLabels(const QStringList& labels)
{
    // The old labels are deleted first. An empty list leaves m_labels empty, and relayout() then
    // drops the label columns.
    for (QLabel* l : m_labels)
        delete l;
    m_labels.clear();
    if (!labels.isEmpty())
        for (int i = 0; i < count(); ++i)
            m_labels.push_back(new QLabel(i < labels.size() ? labels[i] : QString(), this));
    relayout();
}

void BitView::setColumns(int columns)
{
    // The number of columns is clamped to 1..count(), so relayout() always gets at least one row.
    m_columns = std::clamp(columns, 1, count());
    relayout();
}

void BitView::setBoxNamePrefix(const QString& prefix)
{
    for (int bit = 0; bit < count(); ++bit)
        box(bit)->setObjectName(prefix + QString::number(bit));
}

void BitView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (QCheckBox* b : m_boxes)
        b->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

bool BitView::eventFilter(QObject* watched, QEvent* event)
{
    // Events are swallowed only while read-only. Paint and other events still reach the box, so it
    // keeps showing its value.
    if (m_readOnly) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;   // shown, not changed
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

uint32_t BitView::value() const
{
    uint32_t v = 0;
    for (int bit = 0; bit < count(); ++bit)
        if (box(bit)->isChecked())
            v |= 1u << bit;
    return v;
}

void BitView::setValue(uint32_t value)
{
    for (int bit = 0; bit < count(); ++bit) {
        QCheckBox* b = box(bit);
        // Blocking stops toggled() and the box's other signals for this one change.
        const QSignalBlocker block(b);
        b->setChecked((value >> bit) & 1u);
        refreshCaption(bit);
    }
}

QCheckBox* BitView::box(int bit) const
{
    return bit >= 0 && bit < count() ? m_boxes[size_t(bit)] : nullptr;
}

void BitView::refreshCaption(int bit)
{
    if (!m_stateCaptions)
        return;
    QCheckBox* b = box(bit);
    // box() is non-null here because every caller passes a bit in 0..count()-1.
    b->setText(b->isChecked() ? m_checkedCaption : m_uncheckedCaption);
}

} // namespace kit
