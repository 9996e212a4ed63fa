#pragma once
// One check box per bit of a register, highest bit first. Captions are
// fixed per item or follow each box's state; setting the value from code
// never emits bitClicked(), so a value shown from the chip cannot write
// itself back.

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QGridLayout;

namespace i2c {

class BitBoxes : public QWidget {
    Q_OBJECT
public:
    explicit BitBoxes(int count, QWidget* parent = nullptr);

    int count() const { return int(m_boxes.size()); }
    // First item (highest bit) first.
    void setItemCaptions(const QStringList& captions);
    void setStateCaptions(const QString& checked, const QString& unchecked);
    void setRowLabels(const QStringList& labels);
    // Box objectNames: prefix followed by the bit number.
    void setBoxNamePrefix(const QString& prefix);
    // Read-only: the boxes show the value but take no click or key.
    void setReadOnly(bool readOnly);

    uint32_t value() const;
    void setValue(uint32_t value);
    QCheckBox* box(int bit) const;

Q_SIGNALS:
    void bitClicked(int bit, bool checked);

private:
    void refreshCaption(int bit);

    std::vector<QCheckBox*> m_boxes;   // by bit
    QGridLayout* m_grid = nullptr;
    QString m_on, m_off;
    bool m_stateCaptions = false;
};

} // namespace i2c
