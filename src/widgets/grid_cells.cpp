#include "widgets/grid_cells.h"

#include <QEvent>
#include <QFontMetrics>
#include <QObject>
#include <QString>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

class FitOnFontChange : public QObject {
public:
    FitOnFontChange(QWidget& view, std::function<void()> fit) : QObject(&view), m_fit(std::move(fit))
    {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_fit();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_fit;
};

// What a cell needs beside its text: the item's text margin on both sides
// (the style elides inside it) and the grid line, or an editor's inner
// margin on both sides and its cursor.
int cellExtra(const QWidget& view)
{
    const int textMargin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    constexpr int kEditorMargin = 2;  // a frameless line edit's own margin
    constexpr int kCursor = 2;
    constexpr int kGridLine = 1;
    return std::max(2 * textMargin, 2 * kEditorMargin + kCursor) + kGridLine;
}

} // namespace

int hexCellWidth(const QWidget& view)
{
    static const char digits[] = "0123456789ABCDEF";
    // Fractional advances: the item view lays text out unrounded, and a
    // pixel lost to rounding is an elided byte.
    const QFontMetricsF fm(view.font());
    qreal widest = 0;
    for (char hi : std::string_view(digits, 16))
        for (char lo : std::string_view(digits, 16))
            widest = std::max(widest, fm.horizontalAdvance(QString(QChar(hi)) + QChar(lo)));
    return int(std::ceil(widest)) + 1 + cellExtra(view);
}

int charCellWidth(const QWidget& view)
{
    const QFontMetricsF fm(view.font());
    qreal widest = 0;
    for (int c = 32; c <= 126; ++c)
        widest = std::max(widest, fm.horizontalAdvance(QChar(c)));
    return int(std::ceil(widest)) + 1 + cellExtra(view);
}

int cellRowHeight(const QWidget& view)
{
    return QFontMetrics(view.font()).height() + 6;
}

void keepCellsFitted(QWidget& view, std::function<void()> fit)
{
    fit();
    new FitOnFontChange(view, std::move(fit));
}
