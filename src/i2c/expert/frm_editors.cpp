#include "i2c/expert/frm_editors.h"

#include "core/expert_text.h"
#include "core/hex_text.h"
#include "i2c/expert/frm_message.h"
#include "widgets/expert_kit.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QComboBox>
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
using expertkit::dropKey;
using expertkit::pressDefaultOnEnter;

const QString kHexKeys = QStringLiteral("0123456789ABCDEFabcdefSs");

} // namespace

// ---- message editor --------------------------------------------------------

TfrmEditor::TfrmEditor(TfrmMessage& owner) : QWidget(&owner, Qt::Window), m_owner(owner)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(QStringLiteral("Message Editor"));

    edtAddress = new QLineEdit(QStringLiteral("A0"), this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setMaxLength(2);
    edtAddress->installEventFilter(this);
    connect(edtAddress, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtAddress->cursorPosition();
        edtAddress->setText(t.toUpper());
        edtAddress->setCursorPosition(pos);
    });
    connect(edtAddress, &QLineEdit::editingFinished, this, &TfrmEditor::edtAddressExit);

    cmbRW = new QComboBox(this);
    cmbRW->setObjectName(QStringLiteral("cmbRW"));
    cmbRW->addItems({QStringLiteral("Write"), QStringLiteral("Read")});
    cmbStop = new QComboBox(this);
    cmbStop->setObjectName(QStringLiteral("cmbStop"));
    cmbStop->addItems({QStringLiteral("Yes"), QStringLiteral("No")});

    spnBytes = new ArrowSpinBox(this);
    spnBytes->setObjectName(QStringLiteral("spnBytes"));
    spnBytes->setRange(1, expert::kMaxDataBytes);
    spnBytes->setValue(1);
    connect(spnBytes, &QSpinBox::valueChanged, this, &TfrmEditor::spnBytesChange);

    edtDelay = new QSpinBox(this);
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    edtDelay->setRange(0, core::expert::kMaxDelayMs);

    grdWrite = new QTableWidget(1, 1, this);
    grdWrite->setObjectName(QStringLiteral("grdWrite"));
    grdWrite->verticalHeader()->hide();
    grdWrite->horizontalHeader()->setDefaultSectionSize(30);
    grdWrite->setHorizontalHeaderLabels({QStringLiteral("1")});
    grdWrite->setItemDelegate(new ByteDelegate(this, grdWrite));
    grdWrite->installEventFilter(this);
    grdWrite->setFixedHeight(60);
    connect(grdWrite, &QTableWidget::currentCellChanged, this,
            [this](int, int, int, int previousColumn) {
                if (previousColumn >= 0)
                    grdWriteLeaveColumn(previousColumn);
            });

    edtNotes = new QLineEdit(this);
    edtNotes->setObjectName(QStringLiteral("edtNotes"));

    btnOK = new QPushButton(QStringLiteral("Close Editor"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmEditor::btnOKClick);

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
    show();
    raise();
    activateWindow();
}

void TfrmEditor::FormShow()
{
    const expert::TGridRecord cells = m_owner.rowCells(EditRow);
    setWindowTitle(QStringLiteral("Message Editor - Msg # %1").arg(EditRow));
    edtAddress->setText(cells.Address.isEmpty() ? QStringLiteral("A0") : cells.Address);
    cmbRW->setCurrentIndex(cells.RW == u"Write" || cells.RW.isEmpty() ? 0 : 1);

    const QString data = cells.DataString;
    const int n = int((data.size() + 1) / 3);
    const int columns = std::clamp(n, 1, expert::kMaxDataBytes);
    {
        const QSignalBlocker block(spnBytes);
        spnBytes->setValue(columns);
    }
    m_columns = columns;
    grdWrite->clearContents();
    grdWrite->setColumnCount(columns);
    QStringList headers;
    for (int i = 0; i < columns; ++i)
        headers << QString::number(i + 1);
    grdWrite->setHorizontalHeaderLabels(headers);
    for (int i = 0; i < columns; ++i)
        setByteCell(i, QString());
    for (int i = 0; i < std::min(n, columns); ++i)
        setByteCell(i, data.mid(3 * i, 2));
    if (data.isEmpty())
        setByteCell(0, QStringLiteral("FF"));

    cmbStop->setCurrentIndex(cells.Stop == u"Yes" || cells.Stop.isEmpty() ? 0 : 1);
    bool ok = false;
    const int delay = cells.DelayTime.toInt(&ok);
    edtDelay->setValue(ok ? delay : 0);
    edtNotes->setText(cells.Comments);
}

void TfrmEditor::spnBytesChange(int value)
{
    const int old = m_columns;
    m_columns = value;
    grdWrite->setColumnCount(value);
    QStringList headers;
    for (int i = 0; i < value; ++i)
        headers << QString::number(i + 1);
    grdWrite->setHorizontalHeaderLabels(headers);
    for (int i = old; i < value; ++i)
        setByteCell(i, QStringLiteral("FF"));
}

void TfrmEditor::grdWriteLeaveColumn(int column)
{
    if (column >= grdWrite->columnCount())
        return;
    setByteCell(column, QString::fromStdString(
                            core::padHexText(byteCell(column).trimmed().toStdString(), 2, "00")));
}

void TfrmEditor::edtAddressExit()
{
    const QString t = edtAddress->text().trimmed();
    if (t.isEmpty())
        edtAddress->setText(QStringLiteral("A0"));
    else if (t.size() == 1)
        edtAddress->setText(QStringLiteral("0") + t);
}

void TfrmEditor::btnOKClick() { close(); }

bool TfrmEditor::commit()
{
    edtAddressExit();

    const int n = spnBytes->value();
    QStringList parts;
    std::vector<uint8_t> data;
    for (int i = 0; i < n; ++i) {
        QString text = byteCell(i).trimmed();
        if (text.isEmpty()) {
            text = QStringLiteral("FF");
            setByteCell(i, text);
        } else if (text.size() == 1) {
            text = QStringLiteral("0") + text;
        }
        const auto value = core::parseHexByte(text.toStdString());
        if (!value) {
            m_owner.host().services().message(QString::fromStdString(core::hexErrorText(text.toStdString())));
            return false;
        }
        parts << text;
        data.push_back(*value);
    }
    const auto address = core::parseHexByte(edtAddress->text().toStdString());
    if (!address) {
        m_owner.host().services().message(
            QString::fromStdString(core::hexErrorText(edtAddress->text().toStdString())));
        return false;
    }
    EditData = parts.join(u',');

    // Rows may have been deleted while the editor was open: a row that is no
    // longer there takes nothing.
    if (EditRow < 1 || EditRow > m_owner.messageCount())
        return true;
    expert::TGridRecord cells;
    cells.Address = edtAddress->text();
    cells.RW = cmbRW->currentText();
    cells.DataString = EditData;
    cells.Stop = cmbStop->currentText();
    cells.DelayTime = QString::number(edtDelay->value());
    cells.Comments = edtNotes->text();
    m_owner.setRowCells(EditRow, cells);
    expert::fillRecord(m_owner.record(EditRow), *address, cmbRW->currentIndex() == 1,
                       cmbStop->currentIndex() == 1, data);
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
    if (dropKey(event, kHexKeys))
        return true;
    return QWidget::eventFilter(watched, event);
}

// ---- sequence editor -------------------------------------------------------

TfrmSequenceEditor::TfrmSequenceEditor(TfrmMessage& owner) : QWidget(&owner, Qt::Window), m_owner(owner)
{
    setObjectName(QStringLiteral("frmSequenceEditor"));
    setWindowTitle(QStringLiteral("Sequence Editor"));

    grdSequencer = new QTableWidget(1, kCells, this);
    grdSequencer->setObjectName(QStringLiteral("grdSequencer"));
    grdSequencer->verticalHeader()->hide();
    grdSequencer->horizontalHeader()->setDefaultSectionSize(34);
    QStringList headers;
    for (int i = 0; i < kCells; ++i) {
        headers << QString::number(i + 1);
        // The cell editors are always shown.
        auto* edit = new QLineEdit(grdSequencer);
        edit->setObjectName(QStringLiteral("grdSequencerCell%1").arg(i + 1));
        edit->setMaxLength(3);
        edit->installEventFilter(this);
        grdSequencer->setCellWidget(0, i, edit);
    }
    grdSequencer->setHorizontalHeaderLabels(headers);
    grdSequencer->setFixedHeight(64);

    btnClose = new QPushButton(QStringLiteral("OK"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &TfrmSequenceEditor::btnCloseClick);

    auto* group = new QGroupBox(QStringLiteral("Sequencer"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grdSequencer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    resize(700, 150);
}

QLineEdit* TfrmSequenceEditor::cell(int i) const
{
    return qobject_cast<QLineEdit*>(grdSequencer->cellWidget(0, i));
}

void TfrmSequenceEditor::showEditor()
{
    if (!isVisible())
        FormShow();
    show();
    raise();
    activateWindow();
}

void TfrmSequenceEditor::FormShow()
{
    const QString text = m_owner.sequence();
    if (text.isEmpty())
        return;
    for (int i = 0; i < kCells; ++i)
        cell(i)->clear();
    const int count = core::expert::sequenceCount(text);
    for (int i = 0; i < std::min(count, int(kCells)); ++i)
        cell(i)->setText(core::expert::sequenceGroup(text, i));
}

void TfrmSequenceEditor::btnCloseClick()
{
    std::vector<int> entries;
    for (int i = 0; i < kCells; ++i) {
        const QString text = cell(i)->text().trimmed();
        if (text.isEmpty())
            continue;
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n == 0)
            continue;
        if (n > expert::kMaxMessages) {
            m_owner.host().services().message(QStringLiteral("The maximum Msg #\nis 64 in the Sequencer"));
            return;
        }
        entries.push_back(n);
    }
    m_owner.setSequence(entries);
    hide();
}

bool TfrmSequenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (dropKey(event, QStringLiteral("0123456789")))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TfrmEditor::keyPressEvent(QKeyEvent* event)
{
    if (!pressDefaultOnEnter(this, event, btnOK))
        QWidget::keyPressEvent(event);
}

void TfrmSequenceEditor::keyPressEvent(QKeyEvent* event)
{
    if (!pressDefaultOnEnter(this, event, btnClose))
        QWidget::keyPressEvent(event);
}

} // namespace i2c
