/*
 * Keeps a single modeless Go-To dialog in a function-local QPointer. open creates the dialog only
 * when that pointer is null, points it at the latest grid and its highest address, refreshes the
 * note and brings it forward. As the user types, the hex and decimal edits mirror each other, and
 * both are clamped to that highest address with a message. OK reads the decimal text and moves the
 * grid's cursor if the value is in range and the grid still exists. OK and Cancel both close the
 * dialog, which then deletes itself, so the pointer turns null and the next open builds a new one.
 */
#include "memory/goto_dialog.h"

#include "core/hex_text.h"
#include "memory/grid_ops.h"
#include "memory/memory_grid.h"
#include "widgets/hex_edit.h"
#include "widgets/services.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>

namespace memory {

namespace {
// A function-local static, so it is created on first use; as a QPointer it goes null by itself
// once the dialog is deleted.
QPointer<TfrmGoTo>& formVariable()
{
    static QPointer<TfrmGoTo> frmGoTo;
    return frmGoTo;
}
} // namespace

TfrmGoTo* TfrmGoTo::open(QWidget* parent, Services& services, MemoryGrid* target, uint32_t maxAddress)
{
    QPointer<TfrmGoTo>& form = formVariable();
    // Only a missing dialog is built; an open one is reused and keeps whatever the user typed.
    if (!form)
        form = new TfrmGoTo(services, parent);
    // setTarget must come before FormShow, because FormShow prints the new m_max into the note.
    form->setTarget(target, maxAddress);
    form->FormShow();
    // Asked for again while open, it comes forward and takes the keys.
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

TfrmGoTo* TfrmGoTo::current() { return formVariable(); }

TfrmGoTo::TfrmGoTo(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("frmGoTo"));
    setWindowTitle(QStringLiteral("Go To Byte..."));
    // With WA_DeleteOnClose every close destroys the dialog, and that is what nulls the pointer in
    // formVariable.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    edtHex = new HexEdit(this, 4);
    edtHex->setObjectName(QStringLiteral("edtHex"));
    edtHex->setExitRule(HexEdit::ExitRule::None);
    edtHex->clear();
    edtDecimal = new QLineEdit(this);
    edtDecimal->setObjectName(QStringLiteral("edtDecimal"));
    // Five digits allow decimal values up to 99999, and the validator admits digits only, so
    // toUInt fails only on empty text.
    edtDecimal->setMaxLength(5);
    edtDecimal->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edtDecimal));
    // Static text as wide as the note for the window it is opened for: the
    // dialog grows with it.
    edtNote = new QLabel(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    edtNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Hexadecimal"), this), 0, 0);
    grid->addWidget(edtHex, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Decimal"), this), 1, 0);
    grid->addWidget(edtDecimal, 1, 1);
    grid->addWidget(edtNote, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // Made larger, the dialog keeps its rows as they are and gives the room
    // to its right and bottom.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);

    // Each edit updates the other only when the user types in it.
    connect(edtHex, &QLineEdit::textEdited, this, &TfrmGoTo::edtHexChange);
    // setText does not emit textEdited, so the setText calls inside either handler never start the
    // other handler.
    connect(edtDecimal, &QLineEdit::textEdited, this, &TfrmGoTo::edtDecimalChange);
    connect(OKBtn, &QPushButton::clicked, this, &TfrmGoTo::OKBtnClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmGoTo::CancelBtnClick);

    // Sized to its contents before centring, so the centre offset uses the final size.
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmGoTo::~TfrmGoTo() = default;

void TfrmGoTo::setTarget(MemoryGrid* target, uint32_t maxAddress)
{
    m_target = target;
    m_max = maxAddress;
}

void TfrmGoTo::FormShow()
{
    // hexText pads to four digits: an m_max of 4095 shows as 0x0FFF.
    edtNote->setText(QStringLiteral("Note: maximum address = 0x") + hexText(m_max, 4));
}

void TfrmGoTo::edtHexChange(const QString& text)
{
    // Clearing the hex field writes 0 into the decimal field rather than leaving it empty.
    if (text.isEmpty()) {
        edtDecimal->setText(QStringLiteral("0"));
        return;
    }
    const auto parsed = core::parseHex(text.toStdString(), 4);
    // Text that parseHex rejects leaves the decimal field as it was.
    if (!parsed)
        return;
    uint32_t v = *parsed;
    // Example with m_max 0x0FFF: typing 2000 gives 8192, so the message shows 0FFF, the hex field
    // is reset to 0FFF and the decimal field shows 4095.
    if (v > m_max) {
        m_services.message(QStringLiteral("Maximum address = ") + hexText(m_max, 4));
        edtHex->setText(hexText(m_max, 4));
        v = m_max;
    }
    edtDecimal->setText(QString::number(v));
}

void TfrmGoTo::edtDecimalChange(const QString& text)
{
    // Clearing the decimal field clears the hex field too; the hex side behaves differently and
    // writes 0.
    if (text.isEmpty()) {
        edtHex->clear();
        return;
    }
    bool ok = false;
    uint32_t v = text.toUInt(&ok);
    if (!ok)
        return;
    if (v > m_max) {
        // This message gives the maximum in decimal, for example 4095 for 0x0FFF.
        m_services.message(QStringLiteral("Maximum address = ") + QString::number(m_max));
        edtDecimal->setText(QString::number(m_max));
        v = m_max;
    }
    edtHex->setText(hexText(v, 4));
}

void TfrmGoTo::OKBtnClick()
{
    bool ok = false;
    // Only the decimal field is read; both handlers keep it in step with what was typed.
    const uint32_t v = edtDecimal->text().toUInt(&ok);
    // The window it was opened for may have closed meanwhile; an empty
    // address moves nothing.
    if (ok && v <= m_max && m_target)
        m_target->goTo(int(v));
    // Closes whether or not the cursor moved.
    close();
}

void TfrmGoTo::CancelBtnClick() { close(); }

} // namespace memory
