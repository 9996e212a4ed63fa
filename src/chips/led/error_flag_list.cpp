/*
 * Shows the error flags of a run of LEDs in two columns, the LED name and its error text, with no
 * editing and no selection. Rows are addressed by LED number, and `m_first` turns that number into
 * a row index.
 */
#include "chips/led/error_flag_list.h"

#include <QHeaderView>

namespace i2c {

ErrorFlagList::ErrorFlagList(int firstLed, int leds, QWidget* parent)
    : QTableWidget(leds, 2, parent), m_first(firstLed)
{
    setHorizontalHeaderLabels({QStringLiteral("LED"), QStringLiteral("Error")});
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Row i holds LED firstLed + i; for example, firstLed 8 gives rows "LED8", "LED9" and so on,
    // each showing "-" until a read sets its text.
    for (int i = 0; i < leds; ++i) {
        setItem(i, 0, new QTableWidgetItem(QStringLiteral("LED%1").arg(firstLed + i)));
        setItem(i, 1, new QTableWidgetItem(QStringLiteral("-")));
    }
    resizeRowsToContents();
}

QString ErrorFlagList::value(int led) const
{
    // An LED outside this list gives a row with no item, so the result is an empty string rather
    // than a failure.
    const QTableWidgetItem* it = item(led - m_first, 1);
    return it ? it->text() : QString();
}

void ErrorFlagList::setValue(int led, const QString& text)
{
    // An LED outside the list is ignored and nothing is set.
    if (QTableWidgetItem* it = item(led - m_first, 1))
        it->setText(text);
}

} // namespace i2c
