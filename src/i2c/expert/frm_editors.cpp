/*
 * Builds the two I²C Expert Mode dialogs on the editor bases both Expert Modes share. FormShow
 * copies one row's cells from the owning TfrmMessage (row EditRow) into the address field, the
 * direction and STOP boxes, the byte grid, the delay and the notes. commit checks every byte cell
 * and then the address, and only when all of them convert writes the cells back to the owner and
 * refills that row's 134-byte record through fillRecord. The sequence editor only hands its
 * entries to the owner's setSequence. Both editors keep a reference to the owner, so the owner has
 * to outlive them.
 */
#include "i2c/expert/frm_editors.h"

#include "core/expert_text.h"
#include "core/hex_text.h"
#include "i2c/expert/frm_message.h"
#include "widgets/expert_kit.h"
#include "widgets/field_exit.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace i2c {

namespace {

using expertkit::ByteDelegate;

// The key set given to the base editor: hex digits in both cases, plus S and s.
const QString kHexKeys = QStringLiteral("0123456789ABCDEFabcdefSs");

} // namespace

// ---- message editor --------------------------------------------------------

TfrmEditor::TfrmEditor(TfrmMessage& owner) : ExpertMessageEditor(owner, kHexKeys), m_owner(owner)
{
    // The address starts as "A0" and holds at most two characters; the event filter lets focus-out
    // pad a single digit.
    edtAddress = new QLineEdit(QStringLiteral("A0"), this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setMaxLength(2);
    edtAddress->installEventFilter(this);
    // setText moves the cursor to the end, so the position is put back after uppercasing.
    // textEdited fires only on user edits, so the setText here does not call this handler again.
    connect(edtAddress, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtAddress->cursorPosition();
        edtAddress->setText(t.toUpper());
        edtAddress->setCursorPosition(pos);
    });

    cmbRW = new QComboBox(this);
    cmbRW->setObjectName(QStringLiteral("cmbRW"));
    // The order matters: index 1 is Read, and commit passes currentIndex() == 1 as the read flag.
    cmbRW->addItems({QStringLiteral("Write"), QStringLiteral("Read")});
    cmbStop = new QComboBox(this);
    cmbStop->setObjectName(QStringLiteral("cmbStop"));
    // Index 1 ("No") is passed to fillRecord as noStop.
    cmbStop->addItems({QStringLiteral("Yes"), QStringLiteral("No")});

    grdWrite->setItemDelegate(new ByteDelegate(this, grdWrite));

    edtNotes = new QLineEdit(this);
    edtNotes->setObjectName(QStringLiteral("edtNotes"));

    btnOK = new QPushButton(QStringLiteral("Close Editor"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    setDefaultButton(btnOK);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditor::btnOKClick);

    // Tab goes down the form as it reads.
    const QList<QWidget*> order{edtAddress, cmbRW, cmbStop, spnBytes, edtDelay, grdWrite, edtNotes, btnOK};
    // Each widget is chained to the one before it, so Tab follows the list from the address to the
    // button.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Address"), edtAddress);
    form->addRow(QStringLiteral("Read/Write"), cmbRW);
    form->addRow(QStringLiteral("Stop?"), cmbStop);
    form->addRow(QStringLiteral("Number of Bytes"), spnBytes);
    form->addRow(QStringLiteral("Delay After Message (ms)"), edtDelay);
    auto* group = new QGroupBox(QStringLiteral("Write Message"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grdWrite);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    auto* notes = new QFormLayout;
    notes->addRow(QStringLiteral("Notes"), edtNotes);
    layout->addLayout(notes);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    resize(520, 300);
}

void TfrmEditor::FormShow()
{
    // A row number outside the grid yields all-empty cells, so the form then shows its defaults.
    const expert::TGridRecord cells = m_owner.rowCells(EditRow);
    setWindowTitle(QStringLiteral("Message Editor - Msg # %1").arg(EditRow));
    edtAddress->setText(cells.Address.isEmpty() ? QStringLiteral("A0") : cells.Address);
    // Empty text counts as Write; any other text than "Write" selects Read.
    cmbRW->setCurrentIndex(cells.RW == u"Write" || cells.RW.isEmpty() ? 0 : 1);

    const QString data = cells.DataString;
    // Each byte takes three characters ("XX,") except the last, so "00,1F,FF" (8 characters) gives
    // (8 + 1) / 3 = 3 bytes, and empty text gives 0.
    const int n = int((data.size() + 1) / 3);
    // At least one column is shown even for empty data, and never more than kMaxDataBytes.
    const int columns = std::clamp(n, 1, expert::kMaxDataBytes);
    {
        // Signals are blocked so that setting the count does not reach the spin box's connected
        // handlers; setColumns below sizes the grid.
        const QSignalBlocker block(spnBytes);
        spnBytes->setValue(columns);
    }
    grdWrite->clearContents();
    setColumns(columns);
    // Every column is blanked first, so no text from a previously shown row stays in the grid.
    for (int i = 0; i < columns; ++i)
        setByteCell(i, QString());
    for (int i = 0; i < std::min(n, columns); ++i)
        setByteCell(i, data.mid(3 * i, 2));
    // An empty data cell opens the editor with one byte, FF.
    if (data.isEmpty())
        setByteCell(0, QStringLiteral("FF"));

    cmbStop->setCurrentIndex(cells.Stop == u"Yes" || cells.Stop.isEmpty() ? 0 : 1);
    bool ok = false;
    // A delay that is not a whole number shows as 0.
    const int delay = cells.DelayTime.toInt(&ok);
    edtDelay->setValue(ok ? delay : 0);
    edtNotes->setText(cells.Comments);
}

void TfrmEditor::grdWriteLeaveColumn(int column)
{
    // The cell is trimmed and passed through core::padHexText with width 2 and "00" as soon as the
    // column is left.
    setByteCell(column, QString::fromStdString(
                            core::padHexText(byteCell(column).trimmed().toStdString(), 2, "00")));
}

void TfrmEditor::edtAddressExit()
{
    const QString t = edtAddress->text().trimmed();
    // Empty text becomes "A0"; one digit gets a leading zero, so "7" becomes "07". Two characters
    // are left as typed.
    if (t.isEmpty())
        edtAddress->setText(QStringLiteral("A0"));
    else if (t.size() == 1)
        edtAddress->setText(QStringLiteral("0") + t);
}

bool TfrmEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Losing focus in the address field runs edtAddressExit through exitOnLeave; every event still
    // goes on to the base filter.
    if (watched == edtAddress && event->type() == QEvent::FocusOut)
        exitOnLeave(*edtAddress, *static_cast<QFocusEvent*>(event), [this] { edtAddressExit(); });
    return ExpertMessageEditor::eventFilter(watched, event);
}

void TfrmEditor::btnOKClick() { close(); }

bool TfrmEditor::commit()
{
    // The address is padded first, so a single typed digit parses as a byte.
    edtAddressExit();

    const int n = spnBytes->value();
    QStringList parts;
    std::vector<uint8_t> data;
    for (int i = 0; i < n; ++i) {
        QString text = byteCell(i).trimmed();
        // An empty byte cell becomes FF, in the grid too; a single digit gains a leading zero only
        // in the text kept, so "F" is sent and saved as "0F".
        if (text.isEmpty()) {
            text = QStringLiteral("FF");
            setByteCell(i, text);
        } else if (text.size() == 1) {
            text = QStringLiteral("0") + text;
        }
        const auto value = core::parseHexByte(text.toStdString());
        // The first byte that does not convert stops the commit; the owner's cells and record stay
        // as they were.
        if (!value) {
            refuseByte(i, QString::fromStdString(core::hexErrorText(text.toStdString())));
            return false;
        }
        parts << text;
        data.push_back(*value);
    }
    const auto address = core::parseHexByte(edtAddress->text().toStdString());
    // The address is checked after the bytes; if it fails, EditData is left unchanged and nothing
    // is written.
    if (!address) {
        refuseField(*edtAddress, QString::fromStdString(core::hexErrorText(edtAddress->text().toStdString())));
        return false;
    }
    EditData = parts.join(u',');

    // Rows may have been deleted while the editor was open: a row that is no
    // longer there takes nothing.
    if (EditRow < 1 || EditRow > m_owner.messageCount())
        return true;
    expert::TGridRecord cells;
    cells.Address = edtAddress->text();
    // currentText gives "Write"/"Read" and "Yes"/"No", the texts FormShow and the file code read
    // back.
    cells.RW = cmbRW->currentText();
    cells.DataString = EditData;
    cells.Stop = cmbStop->currentText();
    cells.DelayTime = QString::number(edtDelay->value());
    cells.Comments = edtNotes->text();
    m_owner.setRowCells(EditRow, cells);
    // The cells are written first, then the record; fillRecord writes only bytes 0 to N + 4.
    expert::fillRecord(m_owner.record(EditRow), *address, cmbRW->currentIndex() == 1,
                       cmbStop->currentIndex() == 1, data);
    return true;
}

// ---- sequence editor -------------------------------------------------------

TfrmSequenceEditor::TfrmSequenceEditor(TfrmMessage& owner) : ExpertSequenceEditor(owner, QStringLiteral("OK")), m_owner(owner)
{
    grdSequencer->horizontalHeader()->setDefaultSectionSize(34);
    grdSequencer->setFixedHeight(64);
    resize(700, 150);
}

// The owner keeps at most 64 entries and clamps each one to a message number.
void TfrmSequenceEditor::store(const std::vector<int>& entries) { m_owner.setSequence(entries); }

} // namespace i2c
