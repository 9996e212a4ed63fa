/*
 * Builds the power warning dialog: the read-only note, the "Open each time" box (checked at
 * first), and OK with an optional Cancel laid out beneath them. OK ends the dialog with ResultOK
 * (1) and Cancel with ResultCancel (2). Closing it any other way gives QDialog's reject result, 0.
 * The caller reads showEachTime() after the dialog ends.
 */
#include "widgets/warning_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

WarningDialog::WarningDialog(const QString& note, bool withCancel, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWarning"));
    setWindowTitle(QStringLiteral("Warning !"));
    auto* text = new QPlainTextEdit(note, this);
    text->setReadOnly(true);
    text->setObjectName(QStringLiteral("memWarning"));
    text->setMinimumSize(380, 180);
    chbShow = new QCheckBox(QStringLiteral("Open each time Power is enabled"), this);
    chbShow->setObjectName(QStringLiteral("chbShow"));
    chbShow->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &WarningDialog::OKBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    if (withCancel) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("CancelBtn"));
        connect(cancel, &QPushButton::clicked, this, &WarningDialog::CancelBtnClick);
        buttons->addWidget(cancel);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(chbShow);
    layout->addLayout(buttons);
}

bool WarningDialog::showEachTime() const { return chbShow->isChecked(); }

// ResultOK is 1, the same value as QDialog::Accepted, so exec() returns it just as for an accept.
void WarningDialog::OKBtnClick() { done(ResultOK); }
void WarningDialog::CancelBtnClick() { done(ResultCancel); }
