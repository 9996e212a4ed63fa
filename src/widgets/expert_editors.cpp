#include "widgets/expert_editors.h"

#include "core/expert_text.h"
#include "widgets/expert_window.h"
#include "widgets/grid_cells.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QStringList numbers(int count)
{
    QStringList headers;
    for (int i = 0; i < count; ++i)
        headers << QString::number(i + 1);
    return headers;
}

// Centred on the main window and inside the work area of its screen, the
// first time it shows; later it stays where the user put it. Left to itself
// the window system puts a new window at the screen's edge.
void placeOnce(QWidget& editor, bool& placed)
{
    if (placed || !editor.parentWidget())
        return;
    placed = true;
    const QWidget* main = editor.parentWidget()->window();
    if (QLayout* layout = editor.layout())
        layout->activate();
    // The editor's frame is not known before it shows: it gets the main
    // window's.
    const QRect outer = main->frameGeometry();
    const QRect inner = main->geometry();
    const QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                              outer.bottom() - inner.bottom());
    QRect frame(QPoint(0, 0), editor.size().expandedTo(editor.minimumSize()).grownBy(decoration));
    frame.moveCenter(outer.center());
    if (const QScreen* screen = main->screen()) {
        const QRect work = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), work.left(), std::max(work.left(), work.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), work.top(), std::max(work.top(), work.bottom() + 1 - frame.height())));
    }
    // A window's position is its frame's.
    editor.move(frame.topLeft());
}

// A refusal box belongs to the editor that refuses: a window manager brings
// forward the window a box belongs to, and the main window would cover the
// other editor (neither is a dialog, so nothing keeps them above it).
void showRefusal(ExpertWindow& expert, QWidget& editor, const QString& text)
{
    expert.host().services().messageFor(editor, text);
    // Without a window manager nobody gives the focus back when the box goes.
    editor.raise();
    editor.activateWindow();
}

// Cell `column` of a one-row grid becomes current and is scrolled into view;
// making it current alone scrolls only when it was not current before.
void showCell(QTableWidget& grid, int column)
{
    grid.setCurrentCell(0, column);
    grid.scrollTo(grid.model()->index(0, column));
}

} // namespace

// ---- message editor --------------------------------------------------------

ExpertMessageEditor::ExpertMessageEditor(ExpertWindow& owner, const QString& keys)
    : QWidget(&owner, Qt::Window), m_expert(owner), m_keys(keys)
{
    setObjectName(QStringLiteral("frmEditor"));
    setWindowTitle(QStringLiteral("Message Editor"));

    spnBytes = new expertkit::ArrowSpinBox(this);
    spnBytes->setObjectName(QStringLiteral("spnBytes"));
    spnBytes->setRange(1, core::expert::kMaxDataBytes);
    spnBytes->setValue(1);
    connect(spnBytes, &QSpinBox::valueChanged, this, &ExpertMessageEditor::spnBytesChange);

    edtDelay = new QSpinBox(this);
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    edtDelay->setRange(0, core::expert::kMaxDelayMs);

    grdWrite = new QTableWidget(1, 1, this);
    grdWrite->setObjectName(QStringLiteral("grdWrite"));
    grdWrite->verticalHeader()->hide();
    grdWrite->setHorizontalHeaderLabels(numbers(1));
    grdWrite->installEventFilter(this);
    // Cells as wide as a byte and the header's widest number, and the grid
    // as high as its header, one row and the scroll bar that many bytes
    // bring: nothing of a byte is cut, whatever the font.
    keepCellsFitted(*grdWrite, [this] {
        grdWrite->horizontalHeader()->setDefaultSectionSize(
            std::max(hexCellWidth(*grdWrite), grdWrite->fontMetrics().horizontalAdvance(QStringLiteral("129")) + 10));
        grdWrite->verticalHeader()->setDefaultSectionSize(cellRowHeight(*grdWrite));
        grdWrite->setFixedHeight(grdWrite->horizontalHeader()->sizeHint().height() + cellRowHeight(*grdWrite) +
                                 grdWrite->horizontalScrollBar()->sizeHint().height() + 2 * grdWrite->frameWidth());
    });
    connect(grdWrite, &QTableWidget::currentCellChanged, this, [this](int, int, int, int previousColumn) {
        if (previousColumn >= 0 && previousColumn < grdWrite->columnCount())
            grdWriteLeaveColumn(previousColumn);
    });
}

QString ExpertMessageEditor::byteCell(int i) const
{
    const QTableWidgetItem* item = grdWrite->item(0, i);
    return item ? item->text() : QString();
}

void ExpertMessageEditor::setByteCell(int i, const QString& text)
{
    QTableWidgetItem* item = grdWrite->item(0, i);
    if (!item) {
        item = new QTableWidgetItem;
        grdWrite->setItem(0, i, item);
    }
    item->setText(text);
}

void ExpertMessageEditor::showFor(int row)
{
    if (!isVisible()) {
        EditRow = row;
        FormShow();
    }
    placeOnce(*this, m_placed);
    show();
    raise();
    activateWindow();
}

void ExpertMessageEditor::setColumns(int count)
{
    m_columns = count;
    grdWrite->setColumnCount(count);
    grdWrite->setHorizontalHeaderLabels(numbers(count));
}

void ExpertMessageEditor::spnBytesChange(int value)
{
    // A new last cell starts as FF; going down drops the last byte.
    const int old = m_columns;
    setColumns(value);
    for (int i = old; i < value; ++i)
        setByteCell(i, QStringLiteral("FF"));
}

void ExpertMessageEditor::closeEvent(QCloseEvent* event)
{
    // Every close commits; only text that is no number keeps it open.
    if (!commit()) {
        event->ignore();
        return;
    }
    event->accept();
}

void ExpertMessageEditor::refuseByte(int column, const QString& text)
{
    showRefusal(m_expert, *this, text);
    showCell(*grdWrite, column);
    // An editor still open in that cell keeps the focus; else the grid takes
    // it, and a key typed there opens the cell.
    QWidget* focus = focusWidget();
    if (!focus || !focus->isVisible() || !grdWrite->viewport()->isAncestorOf(focus))
        focus = grdWrite;
    focus->setFocus(Qt::OtherFocusReason);
}

void ExpertMessageEditor::refuseField(QWidget& field, const QString& text)
{
    showRefusal(m_expert, *this, text);
    field.setFocus(Qt::OtherFocusReason);
}

bool ExpertMessageEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (expertkit::dropKey(event, m_keys))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ExpertMessageEditor::keyPressEvent(QKeyEvent* event)
{
    if (!m_default || !expertkit::pressDefaultOnEnter(this, event, m_default))
        QWidget::keyPressEvent(event);
}

// ---- sequence editor -------------------------------------------------------

ExpertSequenceEditor::ExpertSequenceEditor(ExpertWindow& owner, const QString& closeText)
    : QWidget(&owner, Qt::Window), m_expert(owner)
{
    setObjectName(QStringLiteral("frmSequenceEditor"));
    setWindowTitle(QStringLiteral("Sequence Editor"));

    grdSequencer = new QTableWidget(1, kCells, this);
    grdSequencer->setObjectName(QStringLiteral("grdSequencer"));
    grdSequencer->verticalHeader()->hide();
    for (int i = 0; i < kCells; ++i) {
        // The cell editors are always shown. They take a paste whole, with
        // no length limit that would cut it before the cell rule reads it.
        auto* edit = new QLineEdit(grdSequencer);
        edit->setObjectName(QStringLiteral("grdSequencerCell%1").arg(i + 1));
        edit->installEventFilter(this);
        grdSequencer->setCellWidget(0, i, edit);
    }
    grdSequencer->setHorizontalHeaderLabels(numbers(kCells));

    btnClose = new QPushButton(closeText, this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    connect(btnClose, &QPushButton::clicked, this, &ExpertSequenceEditor::btnCloseClick);

    auto* group = new QGroupBox(QStringLiteral("Sequencer"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(grdSequencer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
}

QLineEdit* ExpertSequenceEditor::cell(int i) const
{
    return qobject_cast<QLineEdit*>(grdSequencer->cellWidget(0, i));
}

void ExpertSequenceEditor::showEditor()
{
    if (!isVisible())
        FormShow();
    placeOnce(*this, m_placed);
    show();
    raise();
    activateWindow();
}

void ExpertSequenceEditor::FormShow()
{
    // An empty sequence leaves what the cells showed last time.
    const QString text = m_expert.sequence();
    if (text.isEmpty())
        return;
    for (int i = 0; i < kCells; ++i)
        cell(i)->clear();
    const int count = std::min(core::expert::sequenceCount(text), int(kCells));
    for (int i = 0; i < count; ++i)
        cell(i)->setText(core::expert::sequenceGroup(text, i));
}

void ExpertSequenceEditor::btnCloseClick()
{
    using core::expert::SequenceCell;
    std::vector<int> entries;
    for (int i = 0; i < kCells; ++i) {
        const SequenceCell c = core::expert::readSequenceCell(cell(i)->text());
        switch (c.kind) {
        case SequenceCell::Kind::Skip:
            continue;
        case SequenceCell::Kind::NotNumber:
            // A paste gets past the key filter: text that is no number is
            // refused, never dropped from the sequence. Nothing is stored
            // and the editor stays open.
            refuse(i, QStringLiteral("'%1' is not a valid integer value").arg(cell(i)->text().trimmed()));
            return;
        case SequenceCell::Kind::Number:
            // So can a sign: a number below 1 names no message either.
            if (c.value < 1 || c.value > core::expert::kMaxMessages) {
                refuse(i, QStringLiteral("The maximum Msg #\nis 64 in the Sequencer"));
                return;
            }
            entries.push_back(c.value);
            break;
        }
    }
    store(entries);
    hide();
}

void ExpertSequenceEditor::refuse(int i, const QString& text)
{
    showRefusal(m_expert, *this, text);
    showCell(*grdSequencer, i);
    cell(i)->setFocus(Qt::OtherFocusReason);
}

bool ExpertSequenceEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (expertkit::dropKey(event, QStringLiteral("0123456789")))
        return true;
    return QWidget::eventFilter(watched, event);
}

void ExpertSequenceEditor::keyPressEvent(QKeyEvent* event)
{
    if (!expertkit::pressDefaultOnEnter(this, event, btnClose))
        QWidget::keyPressEvent(event);
}
