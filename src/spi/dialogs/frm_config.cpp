#include "spi/dialogs/frm_config.h"

#include "core/spi_clock.h"
#include "core/spi_packets.h"
#include "core/status.h"
#include "bus/spi/spi_bus.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace spi {

namespace cmd = core::spi;

const std::array<TfrmConfig::ClockEntry, 13> TfrmConfig::kClockEntries = {{
    {"30 MHz", 0, 2, 30000, "30.0 MHz"},
    {"15 MHz", 1, 2, 15000, "15.0 MHz"},
    {"10 MHz", 2, 2, 10000, "10.0 MHz"},
    {"7.5 MHz", 3, 2, 7500, "7.5 MHz"},
    {"6 MHz", 4, 2, 6000, "6.0 MHz"},
    {"5 MHz", 5, 2, 5000, "5.0 MHz"},
    {"3 MHz", 9, 2, 3000, "3.0 MHz"},
    {"2 MHz", 14, 2, 2000, "2.0 MHz"},
    {"1 MHz", 29, 2, 1000, "1.0 MHz"},
    {"500 kHz", 59, 2, 500, "500 kHz"},
    {"100 kHz", 99, 6, 100, "100 kHz"},
    {"50 kHz", 199, 6, 50, "50 kHz"},
    {"5 kHz", 199, 60, 5, "5 kHz"},
}};

const std::array<const char*, 4> TfrmConfig::kModeTexts = {
    "<B>Mode 0:</B> SCLK is low when idle.<BR>Data is sampled on the rising edge of the clock and changes on "
    "the falling edge. ",
    "<B>Mode 1:</B> SCLK is low when idle.<BR>Data is sampled on the falling edge of the clock and changes on "
    "the rising edge.",
    "<B>Mode 2:</B> SCLK is high when idle.<BR>Data is sampled on the falling edge of the clock and changes on "
    "the rising edge.",
    "<B>Mode 3:</B> SCLK is high when idle.<BR>Data is sampled on the rising edge of the clock and changes on "
    "the falling edge.",
};

TfrmConfig::TfrmConfig(Host& host, SpiBus& bus, QWidget* parent) : ChipWindow(host, parent), m_bus(bus)
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("SPI Configuration"));
    setAttribute(Qt::WA_DeleteOnClose);

    // A radio group whose items are rich text: a bare button beside a label
    // that chooses it when clicked.
    grbSPI_Mode = new QGroupBox(QStringLiteral("SPI Mode"), this);
    grbSPI_Mode->setObjectName(QStringLiteral("grbSPI_Mode"));
    m_modes = new QButtonGroup(this);
    auto* modeLayout = new QGridLayout(grbSPI_Mode);
    for (int i = 0; i < 4; ++i) {
        rbMode[size_t(i)] = new QRadioButton(grbSPI_Mode);
        rbMode[size_t(i)]->setObjectName(QStringLiteral("rbMode%1").arg(i));
        m_modes->addButton(rbMode[size_t(i)], i);
        auto* text = new QLabel(QString::fromLatin1(kModeTexts[size_t(i)]), grbSPI_Mode);
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setMinimumWidth(520);
        text->setBuddy(rbMode[size_t(i)]);
        text->setObjectName(QStringLiteral("lblMode%1").arg(i));
        text->installEventFilter(this);
        QRadioButton* button = rbMode[size_t(i)];
        text->setProperty("modeButton", QVariant::fromValue(static_cast<QObject*>(button)));
        modeLayout->addWidget(button, i, 0, Qt::AlignTop);
        modeLayout->addWidget(text, i, 1, Qt::AlignTop);
    }
    modeLayout->setColumnStretch(1, 1);
    rbMode[0]->setChecked(true);

    auto* grbFrequency = new QGroupBox(QStringLiteral("Frequency"), this);
    grbFrequency->setObjectName(QStringLiteral("grbFrequency"));
    cmbFrequency = new QComboBox(grbFrequency);
    cmbFrequency->setObjectName(QStringLiteral("cmbFrequency"));
    cmbFrequency->setEditable(false);
    for (const ClockEntry& e : kClockEntries)
        cmbFrequency->addItem(QString::fromLatin1(e.listText));
    cmbFrequency->setCurrentIndex(kDefaultClockEntry);
    auto* freqLayout = new QVBoxLayout(grbFrequency);
    freqLayout->addWidget(cmbFrequency);
    freqLayout->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Return on Cancel presses Cancel, as in a dialog; elsewhere it presses
    // OK (keyPressEvent).
    btnCancel->setAutoDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmConfig::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmConfig::btnCancelClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(grbSPI_Mode, 0, 0);
    layout->addWidget(grbFrequency, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    // Larger than it needs (maximised, as it opens beside a maximised
    // window), the window keeps its form together in its top left corner:
    // no mode's button moves away from its text.
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(2, 1);
    resize(640, 300);
    // Each opening is a fresh window: it reads the adapter as it opens.
    FormShow();
    // The keyboard starts on the mode the adapter has.
    rbMode[size_t(modeIndex())]->setFocus(Qt::OtherFocusReason);
}

int TfrmConfig::modeIndex() const { return std::max(0, m_modes->checkedId()); }

void TfrmConfig::setModeIndex(int index)
{
    if (index >= 0 && index < 4)
        rbMode[size_t(index)]->setChecked(true);
}

void TfrmConfig::FormShow()
{
    if (host().DeviceCount() == 0)
        return;  // the designer's mode 0 and "1 MHz"
    const SpiBus::Reply r = m_bus.transact(cmd::simple(cmd::cmdSpiReadConfig), cmd::kConfigReplyLength);
    // Only a whole reply with a usable divisor is shown; else the controls stay.
    const auto c = r.ok() ? cmd::parseConfiguration(r.data.data(), int(r.data.size())) : std::nullopt;
    if (!c)
        return;
    setModeIndex(cmd::modeFromCr0(c->cr0));
    m_bus.SpiFrequency = cmd::frequencyKHz(c->scr, c->cpsdvsr);
    for (size_t i = 0; i < kClockEntries.size(); ++i)
        if (kClockEntries[i].kHz == m_bus.SpiFrequency)
            cmbFrequency->setCurrentIndex(int(i));
}

void TfrmConfig::btnOKClick()
{
    const int index = std::clamp(cmbFrequency->currentIndex(), 0, int(kClockEntries.size()) - 1);
    const ClockEntry& entry = kClockEntries[size_t(index)];
    const int mode = modeIndex();
    HtmlStatusBar& bar = host().pnlStatusBar();
    // The mode goes out only after the clock went out whole; the replies
    // say nothing the program uses.
    if (m_bus.transact(cmd::setClock(entry.SCR, entry.CPSDVSR), cmd::kSetClockReplyLength).sent) {
        bar.setPanelText(HtmlStatusBar::StatusPanelFrequency,
                         core::panelHtml(QString::fromLatin1(entry.statusText), QStringLiteral("clBlue")));
        if (m_bus.transact(cmd::setMode(cmd::cr0ForMode(mode)), cmd::kSetModeReplyLength).sent)
            bar.setPanelText(HtmlStatusBar::StatusPanelMode, core::panelHtml(cmd::modeText(mode), QStringLiteral("clBlue")));
    }
    release();
    bar.refresh();
}

void TfrmConfig::btnCancelClick() { release(); }

void TfrmConfig::release()
{
    if (QMdiSubWindow* sub = subWindow())
        sub->close();
    else
        close();
}

void TfrmConfig::keyPressEvent(QKeyEvent* event)
{
    // OK is the default button, but an MDI child has none of a dialog's
    // own: Return that no control took (the frequency list, a mode) presses it.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & ~Qt::KeypadModifier)) {
        btnOK->click();
        return;
    }
    ChipWindow::keyPressEvent(event);
}

bool TfrmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* button = qobject_cast<QRadioButton*>(watched->property("modeButton").value<QObject*>()))
            button->setChecked(true);
    return ChipWindow::eventFilter(watched, event);
}

} // namespace spi
