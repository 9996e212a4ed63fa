#include "spi/expert/frm_editors.h"

#include "core/expert_text.h"
#include "core/hex_text.h"
#include "spi/expert/frm_message.h"
#include "widgets/expert_kit.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/services.h"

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
    const QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return empty;
    return t.size() == 1 ? QStringLiteral("0") + t : t;
}

// Centred on the main window, the first time it shows.
void placeOnce(QWidget& editor, QWidget* over, bool& placed)
{
    if (placed || !over)
        return;
    placed = true;
    const QRect frame = over->window()->frameGeometry();
    editor.move(frame.center() - editor.rect().center());
}

QStringList numbers(int count)
{
    QStringList headers;
    for (int i = 0; i < count; ++i)
        headers << QString::number(i + 1);
    return headers;
}

} // namespace

// ---- message editor --------------------------------------------------------

TfrmEditor::TfrmEditor(TfrmMessage& owner) : QWidget(&owner, Qt::Window), m_owner(owner)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(QStringLiteral("Message Editor"));

    spnBytes = new expertkit::ArrowSpinBox(this);
    spnBytes->setObjectName(QStringLiteral("spnBytes"));
    spnBytes->setRange(1, kMaxDataBytes);
    spnBytes->setValue(1);
    connect(spnBytes, &QSpinBox::valueChanged, this, &TfrmEditor::spnBytesChange);

    edtDelay = new QSpinBox(this);
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    edtDelay->setRange(0, core::expert::kMaxDelayMs);

    grdWrite = new QTableWidget(1, 1, this);
    grdWrite->setObjectName(QStringLiteral("grdWrite"));
    grdWrite->verticalHeader()->hide();
    grdWrite->setHorizontalHeaderLabels(numbers(1));
    // A confirmed byte: empty means FF, one digit gets a 0 in front.
    grdWrite->setItemDelegate(new expertkit::ByteDelegate(
        this, grdWrite, [](const QString& t) { return normalisedByte(t, QStringLiteral("FF")); }));
    grdWrite->installEventFilter(this);
    keepCellsFitted(*grdWrite, [this] {
        grdWrite->horizontalHeader()->setDefaultSectionSize(
            std::max(hexCellWidth(*grdWrite), grdWrite->fontMetrics().horizontalAdvance(QStringLiteral("129")) + 10));
        grdWrite->verticalHeader()->setDefaultSectionSize(cellRowHeight(*grdWrite));
        grdWrite->setFixedHeight(grdWrite->horizontalHeader()->sizeHint().height() + cellRowHeight(*grdWrite) +
                                 grdWrite->horizontalScrollBar()->sizeHint().height() + 2 * grdWrite->frameWidth());
    });
    connect(grdWrite, &QTableWidget::currentCellChanged, this, [this](int, int, int, int previousColumn) {
        if (previousColumn >= 0)
            grdWriteLeaveColumn(previousColumn);
    });

    edtComments = new QLineEdit(this);
    edtComments->setObjectName(QStringLiteral("edtComments"));

    btnClose = new QPushButton(QStringLiteral("Close Editor"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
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

QString TfrmEditor::byteCell(int i) const
{
    const QTableWidgetItem* item = grdWrite->item(0, i);
    return item ? item->text() : QString();
}

void TfrmEditor::setByteCell(int i, const QString& text)
{
    QTableWidgetItem* item = grdWrite->item(0, i);
    if (!item) {
        item = new QTableWidgetItem;
        grdWrite->setItem(0, i, item);
    }
    item->setText(text);
}

void TfrmEditor::showFor(int row)
{
    if (!isVisible()) {
        EditRow = row;
        FormShow();
    }
    placeOnce(*this, m_owner.host().dialogParent(), m_placed);
    show();
    raise();
    activateWindow();
}

void TfrmEditor::setColumns(int count)
{
    m_columns = count;
    grdWrite->setColumnCount(count);
    grdWrite->setHorizontalHeaderLabels(numbers(count));
}

void TfrmEditor::FormShow()
{
    setWindowTitle(QStringLiteral("Message Editor - Msg # %1").arg(EditRow));
    // The bytes come from the record, not from the grid text.
    const MessageRecord& record = m_owner.record(EditRow);
    const int n = record[3];
    grdWrite->clearContents();
    {
        const QSignalBlocker block(spnBytes);
        spnBytes->setValue(std::max(n, 1));
    }
    setColumns(std::max(n, 1));
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            setByteCell(i, QString::fromStdString(core::hexByte(record[size_t(4 + i)])));
    } else {
        setByteCell(0, QStringLiteral("FF"));
    }
    const TGridRecord cells = m_owner.mosiRow(EditRow);
    edtDelay->setValue(std::min(core::expert::delayMs(cells.DelayTime), core::expert::kMaxDelayMs));
    edtComments->setText(cells.Comments);
}

void TfrmEditor::spnBytesChange(int value)
{
    const int old = m_columns;
    setColumns(value);
    for (int i = old; i < value; ++i)
        setByteCell(i, QStringLiteral("FF"));
}

void TfrmEditor::grdWriteLeaveColumn(int column)
{
    if (column < grdWrite->columnCount())
        setByteCell(column, normalisedByte(byteCell(column), QStringLiteral("00")));
}

void TfrmEditor::btnCloseClick() { close(); }

bool TfrmEditor::commit()
{
    const int n = spnBytes->value();
    QStringList parts;
    std::vector<uint8_t> data;
    for (int i = 0; i < n; ++i) {
        const QString text = normalisedByte(byteCell(i), QStringLiteral("FF"));
        setByteCell(i, text);
        const auto value = core::parseHexByte(text.toStdString());
        if (!value) {
            m_owner.host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
            return false;
        }
        parts << text;
        data.push_back(*value);
    }
    EditData = parts.join(u',');
    // A message deleted while the editor was open takes nothing.
    if (EditRow < 1 || EditRow > m_owner.messageCount())
        return true;
    m_owner.setMosiRow(EditRow, {EditData, QString::number(edtDelay->value()), edtComments->text()});
    // Every send puts the slave select into the command.
    fillRecord(m_owner.record(EditRow), data, kTransfer);
    return true;
}

void TfrmEditor::closeEvent(QCloseEvent* event)
{
    // Every close commits; only text that is no number keeps it open.
    if (!commit()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool TfrmEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (expertkit::dropKey(event, kHexKeys))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TfrmEditor::keyPressEvent(QKeyEvent* event)
{
    if (!expertkit::pressDefaultOnEnter(this, event, btnClose))
        QWidget::keyPressEvent(event);
}

// ---- sequence editor -------------------------------------------------------

TfrmSequenceEditor::TfrmSequenceEditor(TfrmMessage& owner) : QWidget(&owner, Qt::Window), m_owner(owner)
{
    setObjectName(QStringLiteral("frmSequenceEditor"));
    setWindowTitle(QStringLiteral("Sequence Editor"));

    grdSequencer = new QTableWidget(1, kCells, this);
    grdSequencer->setObjectName(QStringLiteral("grdSequencer"));
    grdSequencer->verticalHeader()->hide();
    for (int i = 0; i < kCells; ++i) {
        // The cell editors are always shown; two digits hold every message.
        auto* edit = new QLineEdit(grdSequencer);
        edit->setObjectName(QStringLiteral("grdSequencerCell%1").arg(i + 1));
        edit->setMaxLength(2);
        edit->installEventFilter(this);
        grdSequencer->setCellWidget(0, i, edit);
    }
    grdSequencer->setHorizontalHeaderLabels(numbers(kCells));
    keepCellsFitted(*grdSequencer, [this] {
        grdSequencer->horizontalHeader()->setDefaultSectionSize(hexCellWidth(*grdSequencer) + 4);
        grdSequencer->verticalHeader()->setDefaultSectionSize(cellRowHeight(*grdSequencer));
        grdSequencer->setFixedHeight(grdSequencer->horizontalHeader()->sizeHint().height() +
                                     cellRowHeight(*grdSequencer) +
                                     grdSequencer->horizontalScrollBar()->sizeHint().height() +
                                     2 * grdSequencer->frameWidth());
    });

    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSequenceEditor::btnCloseClick);

    auto* group = new QGroupBox(QStringLiteral("Sequencer"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grdSequencer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(720, 160);
}

QLineEdit* TfrmSequenceEditor::cell(int i) const
{
    return qobject_cast<QLineEdit*>(grdSequencer->cellWidget(0, i));
}

void TfrmSequenceEditor::showEditor()
{
    if (!isVisible())
        FormShow();
    placeOnce(*this, m_owner.host().dialogParent(), m_placed);
    show();
    raise();
    activateWindow();
}

void TfrmSequenceEditor::FormShow()
{
    // An empty sequence leaves what the cells showed last time.
    const QString text = m_owner.sequence();
    if (text.isEmpty())
        return;
    for (int i = 0; i < kCells; ++i)
        cell(i)->clear();
    const int count = std::min(core::expert::sequenceCount(text), int(kCells));
    for (int i = 0; i < count; ++i)
        cell(i)->setText(core::expert::sequenceGroup(text, i));
}

void TfrmSequenceEditor::btnCloseClick()
{
    std::vector<int> entries;
    for (int i = 0; i < kCells; ++i) {
        const QString text = cell(i)->text();
        if (text.isEmpty() || text == u"  " || text == u"0" || text == u"00")
            continue;
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok)
            continue;
        if (n > kMaxMessages) {
            m_owner.host().services().message(QStringLiteral("The maximum Msg #\nis 64 in the Sequencer"));
            return;
        }
        entries.push_back(n);
    }
    m_owner.setSequence(core::expert::sequenceText(entries));
    hide();
}

bool TfrmSequenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (expertkit::dropKey(event, QStringLiteral("0123456789")))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TfrmSequenceEditor::keyPressEvent(QKeyEvent* event)
{
    if (!expertkit::pressDefaultOnEnter(this, event, btnClose))
        QWidget::keyPressEvent(event);
}

} // namespace spi
