/*
 * Shows a column of check boxes, one per bit, with the highest bit in the top row. value and
 * setValue pack the boxes' states into an integer, and only a user click emits bitClicked.
 * Captions are either fixed text per box or, in state mode, a shared checked/unchecked text that
 * is refreshed on each change. Optional row labels go in the column to the left.
 */
#include "chips/io/bit_boxes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace i2c {

BitBoxes::BitBoxes(int count, QWidget* parent) : QWidget(parent)
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setVerticalSpacing(2);
    m_boxes.resize(size_t(count));
    // Built from the highest bit down, so with count 8 bit 7 is row 0 and bit 0 is row 7. The Tag
    // property holds the bit's mask: bit 3 gives 8.
    for (int bit = count - 1; bit >= 0; --bit) {
        auto* b = new QCheckBox(this);
        b->setProperty("Tag", 1 << bit);
        m_grid->addWidget(b, count - 1 - bit, 1);
        // QCheckBox::clicked fires only on user action, so setValue's changes never reach
        // bitClicked.
        connect(b, &QCheckBox::clicked, this, [this, bit](bool checked) {
            refreshCaption(bit);
            Q_EMIT bitClicked(bit, checked);
        });
        m_boxes[size_t(bit)] = b;
    }
}

void BitBoxes::setItemCaptions(const QStringList& captions)
{
    m_stateCaptions = false;
    // Captions are listed top-down: captions[0] goes to the highest bit, and a missing entry
    // leaves the box's text empty.
    for (int i = 0; i < count(); ++i)
        box(count() - 1 - i)->setText(captions.value(i));
}

void BitBoxes::setStateCaptions(const QString& checked, const QString& unchecked)
{
    m_stateCaptions = true;
    m_on = checked;
    m_off = unchecked;
    for (int bit = 0; bit < count(); ++bit)
        refreshCaption(bit);
}

void BitBoxes::setRowLabels(const QStringList& labels)
{
    // Label i shares row i with its box; labels past count are ignored.
    for (int i = 0; i < count() && i < labels.size(); ++i)
        m_grid->addWidget(new QLabel(labels[i], this), i, 0);
}

void BitBoxes::setBoxNamePrefix(const QString& prefix)
{
    for (int bit = 0; bit < count(); ++bit)
        box(bit)->setObjectName(prefix + QString::number(bit));
}

void BitBoxes::setReadOnly(bool readOnly)
{
    for (QCheckBox* b : m_boxes) {
        // Mouse clicks pass through and the box takes no focus, so neither mouse nor keyboard can
        // toggle it.
        b->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
        b->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    }
}

uint32_t BitBoxes::value() const
{
    uint32_t v = 0;
    for (int bit = 0; bit < count(); ++bit)
        if (box(bit)->isChecked())
            v |= 1u << bit;
    return v;
}

void BitBoxes::setValue(uint32_t value)
{
    for (int bit = 0; bit < count(); ++bit) {
        // The box's own signals are blocked while its state is set, so listeners on it hear
        // nothing.
        const QSignalBlocker block(box(bit));
        box(bit)->setChecked((value >> bit) & 1u);
        refreshCaption(bit);
    }
}

QCheckBox* BitBoxes::box(int bit) const
{
    return bit >= 0 && bit < count() ? m_boxes[size_t(bit)] : nullptr;
}

void BitBoxes::refreshCaption(int bit)
{
    // Only in state mode; item captions set by setItemCaptions are left untouched.
    if (m_stateCaptions)
        box(bit)->setText(box(bit)->isChecked() ? m_on : m_off);
}

} // namespace i2c
