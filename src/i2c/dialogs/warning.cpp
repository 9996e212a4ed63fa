#include "i2c/dialogs/warning.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace i2c {

QString TdlgWarning::warningText()
{
    return QStringLiteral("Important note:\n"
                          "\n"
                          "The total current used by the hardware and \n"
                          "your target system cannot exceed 100mA.\n"
                          "The hardware uses approximately 60mA, \n"
                          "therefore, you can use up to 40mA for your \n"
                          "target application.\n"
                          "It is up to you to ensure that the current limits are \n"
                          "not exceeded.");
}

TdlgWarning::TdlgWarning(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWarning"));
    setWindowTitle(QStringLiteral("Warning !"));
    auto* text = new QPlainTextEdit(warningText(), this);
    text->setReadOnly(true);
    text->setObjectName(QStringLiteral("memWarning"));
    text->setMinimumSize(380, 180);
    chbShow = new QCheckBox(QStringLiteral("Open each time Power is enabled"), this);
    chbShow->setObjectName(QStringLiteral("chbShow"));
    chbShow->setChecked(true);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &TdlgWarning::OKBtnClick);
    connect(cancel, &QPushButton::clicked, this, &TdlgWarning::CancelBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(chbShow);
    layout->addLayout(buttons);
}

bool TdlgWarning::showEachTime() const { return chbShow->isChecked(); }

void TdlgWarning::OKBtnClick() { done(ResultOK); }
void TdlgWarning::CancelBtnClick() { done(ResultCancel); }

} // namespace i2c
