/*
 * Implements the SPI message editor and sequence editor. When shown, the message editor fills its
 * byte grid, delay and notes from the owner's record and MOSI row. It normalises a byte cell when
 * the cursor leaves it. On commit it parses every byte, writes the text back to the owner's MOSI
 * row and rebuilds the owner's record. The sequence editor sizes its grid to two-digit cells and
 * hands the entry list to the owner as sequence text.
 */
#include "spi/expert/frm_editors.h"

#include "core/expert_text.h"
#include "core/hex_text.h"
#include "spi/expert/frm_message.h"
#include "widgets/expert_kit.h"
#include "widgets/grid_cells.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace spi {

namespace {

using namespace core::spiexpert;

const QString kHexKeys = QStringLiteral("0123456789ABCDEFabcdef");

// Trimmed and upper case; one character gets a "0" in front; empty
// becomes `empty`.
QString normalisedByte(const QString& text, const QString& empty)
{
    // For example " a " becomes "0A" and "ff" becomes "FF". A longer text such as "ABC" is
    // returned unchanged, so the hex parser in commit is the one to refuse it.
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return empty;
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

} // namespace

// ---- message editor --------------------------------------------------------

TfrmEditor::TfrmEditor(TfrmMessage& owner) : ExpertMessageEditor(owner, kHexKeys), m_owner(owner)
{
    // A confirmed byte: empty means FF, one digit gets a 0 in front.
    grdWrite->setItemDelegate(new expertkit::ByteDelegate(
        this, grdWrite, [](const QString& t) { return normalisedByte(t, QStringLiteral("FF")); }));

    edtComments = new QLineEdit(this);
    edtComments->setObjectName(QStringLiteral("edtComments"));

    btnClose = new QPushButton(QStringLiteral("Close Editor"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    setDefaultButton(btnClose);
    connect(btnClose, &QPushButton::clicked, this, &TfrmEditor::btnCloseClick);

    auto* group = new QGroupBox(QStringLiteral("Message"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grdWrite);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Number of Bytes"), spnBytes);
    form->addRow(QStringLiteral("Delay After Message (ms)"), edtDelay);
    form->addRow(QStringLiteral("Notes"), edtComments);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(form);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(777, 272);
}

void TfrmEditor::FormShow()
{
    // EditRow is the message number counted from 1, not a grid row.
    setWindowTitle(QStringLiteral("Message Editor - Msg # %1").arg(EditRow));
    // The bytes come from the record, not from the grid text.
    const MessageRecord& record = m_owner.record(EditRow);
    // Byte 3 of a record is the byte count n, and the data bytes start at index 4. For n = 3 the
    // bytes are record[4] to record[6].
    const int n = record[3];
    grdWrite->clearContents();
    {
        // The spin box is set without emitting its signals, so the change is not reported while
        // the columns are still being rebuilt.
        const QSignalBlocker block(spnBytes);
        spnBytes->setValue(std::max(n, 1));
    }
    // An empty message still gets one column, which shows FF.
    setColumns(std::max(n, 1));
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            setByteCell(i, QString::fromStdString(core::hexByte(record[size_t(4 + i)])));
    } else {
        setByteCell(0, QStringLiteral("FF"));
    }
    const TGridRecord cells = m_owner.mosiRow(EditRow);
    // A delay above kMaxDelayMs is shown as kMaxDelayMs.
    edtDelay->setValue(std::min(core::expert::delayMs(cells.DelayTime), core::expert::kMaxDelayMs));
    edtComments->setText(cells.Comments);
}

void TfrmEditor::grdWriteLeaveColumn(int column)
{
    // A cell emptied and then left reads "00", while a cell still empty at commit becomes "FF".
    setByteCell(column, normalisedByte(byteCell(column), QStringLiteral("00")));
}

void TfrmEditor::btnCloseClick() { close(); }

bool TfrmEditor::commit()
{
    const int n = spnBytes->value();
    QStringList parts;
    std::vector<uint8_t> data;
    for (int i = 0; i < n; ++i) {
        // Only the first spnBytes cells are read, so columns beyond the count are dropped. Each
        // cell is written back in its normalised form before it is parsed.
        const QString text = normalisedByte(byteCell(i), QStringLiteral("FF"));
        setByteCell(i, text);
        const auto value = core::parseHexByte(text.toStdString());
        // The first byte that does not parse ends the commit with false, before the owner's row or
        // record is touched.
        if (!value) {
            refuseByte(i, QString::fromStdString(core::hexErrorText(text.toStdString())));
            return false;
        }
        parts << text;
        data.push_back(*value);
    }
    // Bytes typed as "a" and "ff" give EditData "0A,FF".
    EditData = parts.join(u',');
    // A message deleted while the editor was open takes nothing.
    if (EditRow < 1 || EditRow > m_owner.messageCount())
        return true;
    m_owner.setMosiRow(EditRow, {EditData, QString::number(edtDelay->value()), edtComments->text()});
    // Every send puts the slave select into the command.
    fillRecord(m_owner.record(EditRow), data, kTransfer);
    return true;
}

// ---- sequence editor -------------------------------------------------------

TfrmSequenceEditor::TfrmSequenceEditor(TfrmMessage& owner) : ExpertSequenceEditor(owner, QStringLiteral("Close")), m_owner(owner)
{
    // Two digits hold every message.
    keepCellsFitted(*grdSequencer, [this] {
        // Each column is 4 pixels wider than a hex cell. The fixed height adds up the header,
        // exactly one row, the horizontal scroll bar and both frame edges, so the grid shows one
        // line of entries and scrolls sideways.
        grdSequencer->horizontalHeader()->setDefaultSectionSize(hexCellWidth(*grdSequencer) + 4);
        grdSequencer->verticalHeader()->setDefaultSectionSize(cellRowHeight(*grdSequencer));
        grdSequencer->setFixedHeight(grdSequencer->horizontalHeader()->sizeHint().height() +
                                     cellRowHeight(*grdSequencer) +
                                     grdSequencer->horizontalScrollBar()->sizeHint().height() +
                                     2 * grdSequencer->frameWidth());
    });
    resize(720, 160);
}

void TfrmSequenceEditor::store(const std::vector<int>& entries)
{
    // This only replaces the owner's sequence text; nothing is sent.
    m_owner.setSequence(core::expert::sequenceText(entries));
}

} // namespace spi
