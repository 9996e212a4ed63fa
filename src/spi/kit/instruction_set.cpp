#include "spi/kit/instruction_set.h"

#include "core/hex_text.h"
#include "core/spi_packets.h"
#include "bus/spi/spi_bus.h"
#include "widgets/hex_edit.h"
#include "core/status.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace spi {

namespace cmd = core::spi;

namespace {
constexpr int kPollMs = 100;
constexpr uint8_t kWip = 0x01;
// BP0 to BP2; a part with fewer of them reads the others as 0.
constexpr uint8_t kBlockProtect = 0x1C;
// What the adapter reads when nothing drives MISO (its line idles high).
constexpr uint8_t kNoAnswer = 0xFF;

// What the message panel says while the window polls a busy part: a
// progress bar there would read as the write's own progress.
QString waitingHtml(const QString& text)
{
    return QStringLiteral("<P align=\"center\"><BODY bgcolor=\"clYellow\"><FONT color=\"clBlack\">%1</FONT>")
        .arg(text);
}
} // namespace

InstructionSet::InstructionSet(Host& host, SpiBus& bus, bool withBulkErase, QWidget* parent)
    : QGroupBox(QStringLiteral("Instruction Set"), parent), m_host(host), m_bus(bus)
{
    setObjectName(QStringLiteral("grbInstructionSet"));
    auto* grid = new QGridLayout(this);
    auto* opcodeHeader = new QLabel(QStringLiteral("Opcode"), this);
    grid->addWidget(opcodeHeader, 0, 1);
    edtWREN = addRow(grid, 1, "WREN", "edtWREN", "06", "Set Write Enable Latch", &btnWriteWREN, "btnWriteWREN",
                     "Write");
    edtWRDI = addRow(grid, 2, "WRDI", "edtWRDI", "04", "Reset Write Enable Latch", &btnWriteWRDI, "btnWriteWRDI",
                     "Write");
    edtRDSR = addRow(grid, 3, "RDSR", "edtRDSR", "05", "Read Status Register", &btnReadRDSR, "btnReadRDSR",
                     "Read");
    edtWRSR = addRow(grid, 4, "WRSR", "edtWRSR", "01", "Write Status Register", &btnWriteWRSR, "btnWriteWRSR",
                     "Write");
    edtRDSR_Data = new HexEdit(this);
    edtRDSR_Data->setObjectName(QStringLiteral("edtRDSR_Data"));
    edtRDSR_Data->setText(QStringLiteral("00"));
    edtRDSR_Data->setReadOnly(true);
    edtRDSR_Data->setAlignment(Qt::AlignCenter);
    edtRDSR_Data->setFixedWidth(40);
    grid->addWidget(edtRDSR_Data, 3, 2);
    edtWRSRdata = new HexEdit(this);
    edtWRSRdata->setObjectName(QStringLiteral("edtWRSRdata"));
    edtWRSRdata->setText(QStringLiteral("00"));
    edtWRSRdata->setAlignment(Qt::AlignCenter);
    edtWRSRdata->setFixedWidth(40);
    grid->addWidget(edtWRSRdata, 4, 2);
    edtReadOpCode = addRow(grid, 5, "Read", "edtReadOpCode", "03", "Read Op Code", nullptr, nullptr, nullptr);
    edtWriteOpCode =
        addRow(grid, 6, "Write", "edtWriteOpCode", "02", "Write/Program Op Code", nullptr, nullptr, nullptr);
    if (withBulkErase)
        edtBE = addRow(grid, 7, "Bulk Erase", "edtBE", "C7", "Erase All Sectors in Memory Array", &btnWriteBE,
                       "btnWriteBE", "Write");
    grid->setColumnStretch(4, 1);

    connect(btnWriteWREN, &QPushButton::clicked, this, &InstructionSet::btnWriteWRENClick);
    connect(btnWriteWRDI, &QPushButton::clicked, this, &InstructionSet::btnWriteWRDIClick);
    connect(btnReadRDSR, &QPushButton::clicked, this, &InstructionSet::btnReadRDSRClick);
    connect(btnWriteWRSR, &QPushButton::clicked, this, &InstructionSet::btnWriteWRSRClick);
}

HexEdit* InstructionSet::addRow(QGridLayout* grid, int row, const char* label, const char* name, const char* text,
                                const char* hint, QPushButton** button, const char* buttonName,
                                const char* buttonText)
{
    grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
    auto* edit = new HexEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setText(QString::fromLatin1(text));
    edit->setToolTip(QString::fromLatin1(hint));
    edit->setAlignment(Qt::AlignCenter);
    edit->setFixedWidth(40);
    grid->addWidget(edit, row, 1);
    if (button) {
        *button = new QPushButton(QString::fromLatin1(buttonText), this);
        (*button)->setObjectName(QString::fromLatin1(buttonName));
        grid->addWidget(*button, row, 3);
    }
    return edit;
}

std::optional<uint8_t> InstructionSet::opcode(HexEdit* edit) const
{
    return edit->checkedByte(m_host.services());
}

void InstructionSet::btnWriteWRENClick()
{
    if (const auto op = opcode(edtWREN))
        m_bus.SPI_Write(1, &*op);
}

void InstructionSet::btnWriteWRDIClick()
{
    if (const auto op = opcode(edtWRDI))
        m_bus.SPI_Write(1, &*op);
}

void InstructionSet::btnWriteWRSRClick()
{
    const auto op = opcode(edtWRSR);
    if (!op)
        return;
    const auto value = opcode(edtWRSRdata);
    if (!value)
        return;
    const uint8_t bytes[2] = {*op, *value};
    m_bus.SPI_Write(2, bytes);
}

void InstructionSet::btnReadRDSRClick()
{
    // Only a status register that arrived is shown.
    if (const auto status = readStatusRegister())
        edtRDSR_Data->setByte(*status);
}

std::optional<uint8_t> InstructionSet::readStatusRegister()
{
    const auto op = opcode(edtRDSR);
    if (!op)
        return std::nullopt;
    // The status comes in while the second byte (FF) goes out.
    const SpiBus::Reply r = m_bus.transact(cmd::readStatusRegister(m_bus.SlaveSelect, *op), 2);
    if (!r.ok())
        return std::nullopt;
    return r.data[1];
}

bool InstructionSet::partWritable(qint64 deviceSize, int panelWidth, QWidget* window)
{
    if (!opcode(edtRDSR))
        return false;
    auto status = readStatusRegister();
    if (status && *status != kNoAnswer && (*status & kWip)) {
        // Finishing a write or an erase: it takes nothing until it is done.
        // Closing the program need not wait for it, as nothing was sent yet.
        {
            LongRun run(m_host, window);
            run.endOnClose();
            status = pollWhileBusy(run, QStringLiteral("Waiting for the part (busy)"), panelWidth, *status,
                                   maxEraseMs(deviceSize));
        }
        // Asked once the run is over: a close that came during the last
        // read is taken in only as the run ends.
        if (LongRun::closeRequested()) {
            m_host.pnlStatusBar().setPanelText(
                HtmlStatusBar::StatusPanelMessage,
                core::panelHtml(QStringLiteral("Nothing sent: the close ended the wait"), QStringLiteral("clRed")));
            return false;
        }
    }
    if (!status) {
        m_host.ErrorMessage(core::status::HardwareNotDetected);
        return false;
    }
    const QString value = QStringLiteral("0x") + QString::fromStdString(core::hexByte(*status));
    if (*status == kNoAnswer) {
        refuse(QStringLiteral("No answer: status ") + value,
               QStringLiteral("No %1 answered on SSN%2: its status register reads %3, as it does when nothing "
                              "drives the data line from the part (MISO).\nNothing was sent.\nCheck the slave "
                              "select chosen in the Slave Select menu, the part's wiring and supply, and the SPI "
                              "mode (Options, SPI Configuration).")
                   .arg(partNoun, QString::number(m_bus.SlaveSelect), value));
        return false;
    }
    if (*status & kWip) {
        refuse(QStringLiteral("Still busy: status ") + value,
               QStringLiteral("The %1 is still busy: its status register reads %2 (write in progress) after %3 s "
                              "of waiting for a write or an erase to end.\nNothing was sent.\nTry again once the "
                              "part is ready.")
                   .arg(partNoun, value, QString::number(maxEraseMs(deviceSize) / 1000.0)));
        return false;
    }
    if (*status & kBlockProtect) {
        refuse(QStringLiteral("Write-protected: status ") + value,
               QStringLiteral("The %1 is write-protected: its status register reads %2 (block-protect bits set)."
                              "\nNothing was sent.\nTo clear the block-protect bits, click Write beside WREN, then "
                              "Write beside WRSR with 00 as its data, in the Instruction Set. While bit 7 of the "
                              "status register (SRWD or WPEN) is set and the WP pin is held low, the part keeps "
                              "them.")
                   .arg(partNoun, value));
        return false;
    }
    return true;
}

bool InstructionSet::closeCameFirst()
{
    // No event was handled since the status read, and setting the operation
    // up (its progress painted) takes a while: a close that came meanwhile
    // would be taken in only at the first wait, and then held until every
    // page is written. Taken in now, within a run (so that it is asked for,
    // not carried out under the window), it sends nothing.
    {
        LongRun run(m_host);
        run.pump();
    }
    if (!LongRun::closeRequested())
        return false;
    m_host.pnlStatusBar().setPanelText(
        HtmlStatusBar::StatusPanelMessage,
        core::panelHtml(QStringLiteral("Nothing sent: the program was asked to close"), QStringLiteral("clRed")));
    return true;
}

void InstructionSet::refuse(const QString& panel, const QString& text)
{
    m_host.pnlStatusBar().setPanelText(HtmlStatusBar::StatusPanelMessage,
                                       core::panelHtml(panel, QStringLiteral("clRed")));
    m_host.services().error(text);
}

std::optional<uint8_t> InstructionSet::pollWhileBusy(LongRun& run, const QString& waitingFor, int panelWidth,
                                                     uint8_t status, int maxMs)
{
    HtmlStatusBar& bar = m_host.pnlStatusBar();
    bar.setPanelWidth(HtmlStatusBar::StatusPanelProgress, 0);
    bar.setPanelWidth(HtmlStatusBar::StatusPanelMessage, panelWidth);
    bar.setPanelText(HtmlStatusBar::StatusPanelMessage, waitingHtml(waitingFor));
    bar.refresh();
    int waited = 0;
    while ((status & kWip) && waited < maxMs) {
        run.wait(kPollMs);
        waited += kPollMs;
        // A close asked meanwhile ends the wait: not a byte more goes out.
        if (run.endedByClose())
            break;
        const auto sr = readStatusRegister();
        if (!sr)
            return std::nullopt;
        status = *sr;
    }
    return status;
}

bool InstructionSet::sendBulkErase()
{
    if (!edtBE)
        return false;
    const auto wren = opcode(edtWREN);
    if (!wren)
        return false;
    const auto be = opcode(edtBE);
    if (!be)
        return false;
    const bool enabled = m_bus.SPI_Write(1, &*wren) != 255;
    const bool erased = m_bus.SPI_Write(1, &*be) != 255;
    return enabled && erased;
}

int InstructionSet::maxEraseMs(qint64 deviceSize)
{
    // The parts' data sheets allow about 12.5 s per MB for a chip erase.
    constexpr qint64 kPerMb = 12500;
    if (deviceSize <= 0)
        return int(16 * kPerMb);
    return int(std::max<qint64>(2, deviceSize / (1024 * 1024)) * kPerMb);
}

uint8_t InstructionSet::waitUntilReady(LongRun& run, int maxMs, int panelWidth)
{
    // An erasing part ignores every write meanwhile: only a ready part
    // may be reported done.
    auto sr = readStatusRegister();
    if (sr)
        sr = pollWhileBusy(run, QStringLiteral("Erasing: waiting for the part"), panelWidth, *sr, maxMs);
    if (run.endedByClose())
        return kEndedByClose;
    if (!sr)
        return core::status::HardwareNotDetected;
    return (*sr & kWip) ? kStillBusy : 0;
}

void InstructionSet::bulkEraseAndWait(qint64 deviceSize, int panelWidth, QWidget* window)
{
    // Every opcode is read before anything goes out.
    if (!edtBE || !opcode(edtRDSR) || !opcode(edtWREN) || !opcode(edtBE))
        return;
    if (!partWritable(deviceSize, panelWidth, window))
        return;
    LongRun run(m_host, window);
    // The erase goes on in the part by itself: closing the program need not
    // wait for its end.
    run.endOnClose();
    if (closeCameFirst() || !sendBulkErase())
        return;
    // A part still erasing ignores the next write: report only once it is ready.
    showReadyOutcome(waitUntilReady(run, maxEraseMs(deviceSize), panelWidth));
}

void InstructionSet::showReadyOutcome(uint8_t outcome)
{
    HtmlStatusBar& bar = m_host.pnlStatusBar();
    if (outcome == kStillBusy)
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                         core::panelHtml(QStringLiteral("Erase not completed: the device is still busy"),
                                         QStringLiteral("clRed")));
    else if (outcome == kEndedByClose)
        bar.setPanelText(HtmlStatusBar::StatusPanelMessage,
                         core::panelHtml(QStringLiteral("Erase still running: the close ended the wait"),
                                         QStringLiteral("clRed")));
    else
        m_host.ErrorMessage(outcome == 0 ? core::status::SpiComplete : outcome);
    bar.refresh();
}

} // namespace spi
