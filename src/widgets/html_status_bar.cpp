#include "widgets/html_status_bar.h"

#include "widgets/long_run.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QTextDocumentFragment>

namespace {
struct ColourName {
    const char* name;
    const char* rgb;
};
// The classic sixteen colour names the panel fragments use.
constexpr ColourName kColours[] = {
    {"clBlack", "#000000"},  {"clMaroon", "#800000"}, {"clGreen", "#008000"},
    {"clOlive", "#808000"},  {"clNavy", "#000080"},   {"clPurple", "#800080"},
    {"clTeal", "#008080"},   {"clGray", "#808080"},   {"clSilver", "#C0C0C0"},
    {"clRed", "#FF0000"},    {"clLime", "#00FF00"},   {"clYellow", "#FFFF00"},
    {"clBlue", "#0000FF"},   {"clFuchsia", "#FF00FF"}, {"clAqua", "#00FFFF"},
    {"clWhite", "#FFFFFF"},
};

// "#FF0000" for "clRed"; empty for a name outside the table (clBtnFace: the
// panel's own face).
QString colourRgb(const QString& name)
{
    for (const auto& c : kColours)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.rgb);
    return {};
}

// The value of one colour attribute: `color` must not match the tail of `bgcolor`.
QString attribute(const QString& html, bool background)
{
    static const QRegularExpression text(QStringLiteral("(?<![A-Za-z])color\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression back(QStringLiteral("(?<![A-Za-z])bgcolor\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = (background ? back : text).match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

HtmlStatusBar::HtmlStatusBar(QWidget* parent, QVector<int> widths, int progressIndex)
    : QStatusBar(parent), m_widths(std::move(widths)), m_progressIndex(progressIndex)
{
    setObjectName(QStringLiteral("pnlStatusBar"));
    setSizeGripEnabled(false);
    m_html.resize(m_widths.size());
    for (int i = 0; i < m_widths.size(); ++i) {
        QWidget* w = nullptr;
        if (i == m_progressIndex) {
            m_progress = new QProgressBar(this);
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
            m_progress->setFormat(QStringLiteral("%p%"));
            m_progress->setTextVisible(true);
            w = m_progress;
        } else {
            auto* label = new QLabel(this);
            label->setTextFormat(Qt::RichText);
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::StyledPanel);
            label->setObjectName(QStringLiteral("statusPanel%1").arg(i));
            w = label;
        }
        w->installEventFilter(this);
        m_panels.push_back(w);
        // The last panel takes what is left of the width.
        if (i == m_widths.size() - 1)
            addPermanentWidget(w, 1);
        else
            addPermanentWidget(w, 0);
        setPanelWidth(i, m_widths[i]);
    }
}

void HtmlStatusBar::setPanelText(int index, const QString& html)
{
    if (index < 0 || index >= m_panels.size() || index == m_progressIndex)
        return;
    m_html[index] = html;
    auto* label = static_cast<QLabel*>(m_panels[index]);
    label->setText(translateColours(html));
    // The fragment's background fills the panel; without one, white text
    // needs the dark face to be read.
    const QString face = colourRgb(panelBackground(index));
    const QString sheet = face.isEmpty() ? QString() : QStringLiteral("QLabel { background-color: %1; }").arg(face);
    const bool dark =
        face.isEmpty() && panelColour(index).compare(QStringLiteral("clWhite"), Qt::CaseInsensitive) == 0;
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
    if (label->property("darkFace").toBool() != dark) {
        label->setProperty("darkFace", dark);
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
    applyWidth(index);
}

QString HtmlStatusBar::panelText(int index) const
{
    return (index >= 0 && index < m_html.size()) ? m_html[index] : QString();
}

QString HtmlStatusBar::panelPlainText(int index) const
{
    return QTextDocumentFragment::fromHtml(translateColours(panelText(index))).toPlainText();
}

QString HtmlStatusBar::panelColour(int index) const
{
    return attribute(panelText(index), false);
}

QString HtmlStatusBar::panelBackground(int index) const
{
    return attribute(panelText(index), true);
}

void HtmlStatusBar::setPanelWidth(int index, int width)
{
    if (index < 0 || index >= m_panels.size())
        return;
    m_widths[index] = width;
    applyWidth(index);
}

void HtmlStatusBar::applyWidth(int index)
{
    const int width = m_widths[index];
    QWidget* w = m_panels[index];
    w->setVisible(width > 0);
    if (index == m_widths.size() - 1) {
        w->setMinimumWidth(qMin(width, 120));
        return;
    }
    // A shown panel is never narrower than its text: a fixed width would
    // cut a longer text off (a window's panel of 220 and "Erase not
    // completed: the device is still busy"). The bar's last panel gives way.
    // (The label's own size hint would not do: it is never below the width
    // set before.)
    int needed = 0;
    if (index != m_progressIndex && width > 0 && !m_html[index].isEmpty()) {
        const auto* label = static_cast<const QLabel*>(w);
        constexpr int kRounding = 1;  // the rich text lays out in fractions of a pixel
        needed = label->fontMetrics().horizontalAdvance(panelPlainText(index)) +
                 2 * (label->frameWidth() + label->margin()) + kRounding;
    }
    w->setFixedWidth(qMax(width, needed));
}

int HtmlStatusBar::panelWidth(int index) const
{
    return (index >= 0 && index < m_widths.size()) ? m_widths[index] : 0;
}

void HtmlStatusBar::setProgressMaximum(int max)
{
    if (m_progress)
        m_progress->setMaximum(max);
}

int HtmlStatusBar::progressMaximum() const { return m_progress ? m_progress->maximum() : 0; }

void HtmlStatusBar::setProgressPosition(int pos)
{
    if (m_progress)
        m_progress->setValue(pos);
}

int HtmlStatusBar::progressPosition() const { return m_progress ? m_progress->value() : 0; }

void HtmlStatusBar::refresh()
{
    // A long run refreshes after every page: painting each time would cost
    // more than the page itself. A run that keeps pumping paints it at its
    // next pump, so that the paint never holds up its next transfer.
    const bool paintNow = !LongRun::pumpsRegularly() &&
                          (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= kPaintIntervalMs);
    if (paintNow)
        m_sincePaint.start();
    const auto paint = [paintNow](QWidget* w) { paintNow ? w->repaint() : w->update(); };
    paint(this);
    for (auto* w : m_panels)
        if (w->isVisible())
            paint(w);
}

QString HtmlStatusBar::translateColours(const QString& html)
{
    QString out = html;
    for (const auto& c : kColours)
        out.replace(QStringLiteral("\"%1\"").arg(QLatin1String(c.name)),
                    QStringLiteral("\"%1\"").arg(QLatin1String(c.rgb)), Qt::CaseInsensitive);
    return out;
}

void HtmlStatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_popup)
        m_popup->popup(event->globalPos());
}

bool HtmlStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const int index = m_panels.indexOf(static_cast<QWidget*>(watched));
        if (index >= 0)
            Q_EMIT panelDoubleClicked(index);
    } else if (event->type() == QEvent::ContextMenu && m_popup) {
        m_popup->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

ProgressScope::ProgressScope(HtmlStatusBar& bar, int maximum, std::function<void(uint8_t)> report,
                             int messageWidth, int progressWidth)
    : m_bar(bar), m_report(std::move(report)), m_messageWidth(messageWidth)
{
    m_bar.setPanelWidth(HtmlStatusBar::StatusPanelMessage, 0);
    m_bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, progressWidth);
    m_bar.setProgressMaximum(maximum);
    m_bar.setProgressPosition(0);
    m_bar.refresh();
}

ProgressScope::~ProgressScope()
{
    m_bar.setPanelWidth(HtmlStatusBar::StatusPanelMessage, m_messageWidth);
    m_bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, 0);
    m_bar.refresh();
    if (m_hasOutcome && m_report)
        m_report(m_outcome);
}

void ProgressScope::setPosition(int position)
{
    // Most pages leave the percentage as it was: nothing to show then.
    if (position == m_position)
        return;
    m_position = position;
    m_bar.setProgressPosition(position);
    m_bar.refresh();
}

void ProgressScope::step(int done, int total)
{
    setPosition(total > 0 ? int(int64_t(done) * 100 / total) : 0);
}
