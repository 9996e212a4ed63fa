#include "chips/led/html_check_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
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
    connect(m_box, &QCheckBox::clicked, this, &HtmlCheckBox::clicked);
}

bool HtmlCheckBox::isChecked() const
{
    return m_box->isChecked();
}

void HtmlCheckBox::setChecked(bool on)
{
    const QSignalBlocker block(m_box);
    m_box->setChecked(on);
}

QString HtmlCheckBox::caption() const
{
    return m_caption;
}

void HtmlCheckBox::setCaption(const QString& html)
{
    m_caption = html;
    m_label->setText(html);
}

void HtmlCheckBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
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
