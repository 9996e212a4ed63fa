/*
 * Pairs a plain QCheckBox with a rich-text QLabel and makes the two act as one check box. Clicks
 * on the box itself come through as the box's clicked(); a left-button release on the label is
 * caught by the event filter and routed through click(), which a read-only box refuses. setChecked
 * blocks the box's signals, and captions in dark colours are lightened when the window background
 * is dark.
 */
#include "chips/led/html_check_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace i2c {

HtmlCheckBox::HtmlCheckBox(const QString& caption, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_box = new QCheckBox(this);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::RichText);
    m_label->installEventFilter(this);
    layout->addWidget(m_box);
    layout->addWidget(m_label, 1);
    setCaption(caption);
    // The box's own clicked() is forwarded, so the user's click on the box reaches handlers
    // directly.
    connect(m_box, &QCheckBox::clicked, this, &HtmlCheckBox::clicked);
}

bool HtmlCheckBox::isChecked() const
{
    return m_box->isChecked();
}

void HtmlCheckBox::setChecked(bool on)
{
    // Blocks every signal of the box, including toggled and stateChanged, not just clicked().
    const QSignalBlocker block(m_box);
    m_box->setChecked(on);
}

QString HtmlCheckBox::caption() const
{
    return m_caption;
}

namespace {
// The captions name dark colours (#008000) meant for a light panel; on a
// dark style they are drawn lighter, in the same hue, so they stay readable.
QString readableOn(const QColor& background, const QString& html)
{
    // Backgrounds of lightness 128 or more count as light and the caption stays as written.
    if (background.lightness() >= 128)
        return html;
    static const QRegularExpression colour(QStringLiteral("color=\"(#[0-9A-Fa-f]{6})\""));
    QString out = html;
    auto it = colour.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        QColor c(m.captured(1));
        // Lightness is raised to 150, hue and saturation kept: #008000 has lightness 64 and comes
        // out as a lighter green.
        if (c.lightness() < 150)
            c.setHsl(c.hslHue(), c.hslSaturation(), 150);
        // Replaces every occurrence of this exact colour attribute, so a repeated colour is
        // handled on its first match.
        out.replace(m.captured(0), QStringLiteral("color=\"%1\"").arg(c.name()));
    }
    return out;
}
} // namespace

void HtmlCheckBox::setCaption(const QString& html)
{
    m_caption = html;
    // The palette is read only here, so a later style change takes effect at the next setCaption.
    m_label->setText(readableOn(palette().color(QPalette::Window), html));
}

void HtmlCheckBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // A read-only box ignores the mouse and cannot take focus, so neither a click nor the keyboard
    // can toggle it.
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents, readOnly);
    m_box->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void HtmlCheckBox::click()
{
    if (!m_readOnly)
        m_box->click();
}

bool HtmlCheckBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isEnabled()) {
        click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace i2c
