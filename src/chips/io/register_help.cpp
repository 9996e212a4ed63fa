/*
 * Provides a modal dialog that shows one register's help as HTML in a text browser with dark text
 * on cream and a centred Close button. showHelp builds the dialog on the stack, fills it through
 * setHelp and runs it through Services::execDialog, so the dialog exists only for that call.
 * setHelp sets the title, the text and a size derived from the help's height.
 */
#include "chips/io/register_help.h"

#include "widgets/services.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace i2c {

RegisterHelpDialog::RegisterHelpDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgOutputRegisters"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("txtHelp"));
    // Dark text on cream, whatever the style says.
    QPalette p = m_text->palette();
    p.setColor(QPalette::Base, QColor(0xFF, 0xFB, 0xE6));
    p.setColor(QPalette::Text, QColor(0x20, 0x20, 0x20));
    m_text->setPalette(p);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    row->addStretch(1);
    row->addWidget(close);
    row->addStretch(1);
    layout->addLayout(row);
    // Close accepts the dialog, which ends the execDialog run.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void RegisterHelpDialog::setHelp(const RegisterHelp& help)
{
    m_text->clear();
    // Both the caption and the HTML are read as UTF-8.
    setWindowTitle(QString::fromUtf8(help.caption));
    // The dialog is then resized to 520 wide by help.height plus 120 tall; a help height of 300
    // gives 520 by 420.
    m_text->setHtml(QString::fromUtf8(help.html));
    // The heights were made for a smaller font: give the text room.
    resize(520, help.height + 120);
}

QString RegisterHelpDialog::text() const
{
    // Returns the help with its HTML markup removed.
    return m_text->toPlainText();
}

void RegisterHelpDialog::showHelp(Services& services, QWidget* parent, const RegisterHelp& help)
{
    // The dialog lives on the stack and is destroyed when showHelp returns, after execDialog has
    // finished with it.
    RegisterHelpDialog dialog(parent);
    dialog.setHelp(help);
    services.execDialog(dialog);
}

} // namespace i2c
