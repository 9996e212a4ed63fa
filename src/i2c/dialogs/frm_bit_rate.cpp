/*
 * Runs the I²C frequency dialog, which edits the bus's shared clock state either as a frequency or
 * as a pair of SCL high and low counts. Leaving the frequency field converts the frequency to
 * counts. Changing a count recomputes the frequency only while that spin box has focus, so values
 * set by the program change nothing. OK sends the counts to the adapter, shows the frequency in
 * the status bar when the adapter replies, and deletes the dialog.
 */
#include "i2c/dialogs/frm_bit_rate.h"

#include "core/frequency.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "widgets/field_exit.h"
#include "widgets/html_status_bar.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace i2c {

namespace bitrate {

uint64_t divideHalfEven(uint64_t numerator, uint64_t denominator)
{
    const uint64_t quotient = numerator / denominator;
    const uint64_t twiceRest = (numerator % denominator) * 2;
    // Rounds to the nearest whole number, with ties going to the even quotient: 7/2 gives 3 rest
    // 1; twice the rest equals 2 and 3 is odd, so the result is 4. For 5/2 the tie keeps 2.
    if (twiceRest > denominator || (twiceRest == denominator && (quotient & 1)))
        return quotient + 1;
    return quotient;
}

int frequencyFromCounts(int clock, int sclHigh, int sclLow)
{
    // Negative counts are taken as zero, and the 64-bit sum keeps two large counts from
    // overflowing.
    const uint64_t total = uint64_t(std::max(sclHigh, 0)) + uint64_t(std::max(sclLow, 0));
    // A zero total or a clock that is not positive gives 0 instead of dividing by zero.
    if (total == 0 || clock <= 0)
        return 0;
    return int(divideHalfEven(uint64_t(clock), total));
}

I2cClockState countsFromFrequency(int clock, int frequency)
{
    // Totals outside this range would wrap the 16-bit fields or go below
    // what the dialog lets a count be.
    constexpr uint64_t kMinTotal = 2 * kMinCount;
    constexpr uint64_t kMaxTotal = 2 * uint64_t(kMaxCount);
    // The caller passes only a positive frequency, so the division is defined. The rounded number
    // of clock ticks per SCL period is then clamped.
    const uint64_t total = std::clamp(divideHalfEven(uint64_t(clock), uint64_t(frequency)), kMinTotal, kMaxTotal);
    I2cClockState s;
    s.SCLH = uint16_t(total / 2);
    // The high count takes the smaller half and the low count the rest, so a total of 601 gives
    // 300 high and 301 low.
    s.SCLL = uint16_t(total - s.SCLH);
    // This stored frequency is truncated, not rounded, so it can differ from frequencyFromCounts:
    // a clock of 1000 over a total of 6 stores 166, where frequencyFromCounts gives 167.
    s.I2CFrequency = int(uint64_t(clock) / total);
    return s;
}

} // namespace bitrate

TfrmBitRate_ARM::TfrmBitRate_ARM(Host& host, I2cBus& bus, QWidget* parent)
    : QDialog(parent ? parent : host.dialogParent()), m_host(host), m_bus(bus)
{
    setObjectName(QStringLiteral("frmBitRate_ARM"));
    setWindowTitle(QStringLiteral("I\u00B2C Frequency"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    edtFrequency = new QLineEdit(this);
    edtFrequency->setObjectName(QStringLiteral("edtFrequency"));
    edtFrequency->setMaxLength(7);
    // At most seven digits and no sign can be typed, so toInt cannot overflow and a typed value is
    // never negative.
    edtFrequency->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), edtFrequency));
    edtFrequency->setPlaceholderText(QStringLiteral("100000"));
    edtFrequency->setAlignment(Qt::AlignRight);

    auto makeSpin = [this](const char* name) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(QLatin1String(name));
        spin->setRange(bitrate::kMinCount, bitrate::kMaxCount);
        // 300 is only the initial value; FormCreate replaces it with the bus state.
        spin->setValue(300);
        spin->installEventFilter(this);
        return spin;
    };
    spnSCLh = makeSpin("spnSCLh");
    spnSCLl = makeSpin("spnSCLl");
    edtFrequency->installEventFilter(this);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmBitRate_ARM::btnOKClick);

    auto* grid = new QGridLayout(this);
    grid->addWidget(edtFrequency, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Hz"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("SCL High"), this), 1, 0);
    grid->addWidget(spnSCLh, 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("SCL Low"), this), 1, 1);
    grid->addWidget(spnSCLl, 2, 1);
    grid->addWidget(btnOK, 3, 0, 1, 2, Qt::AlignHCenter);

    FormCreate();
}

// FormDestroy: the launcher's QPointer empties frmBitRate_ARM by itself.
TfrmBitRate_ARM::~TfrmBitRate_ARM() = default;

void TfrmBitRate_ARM::FormCreate()
{
    showState();
}

void TfrmBitRate_ARM::showState()
{
    const I2cClockState& s = m_bus.clockState();
    edtFrequency->setText(QString::number(s.I2CFrequency));
    // The signals are blocked because a spin box with focus has valueChanged connected. Without
    // the blockers, setting the high count first would write a frequency computed from the new
    // high and the old low count back into the bus state.
    const QSignalBlocker blockHigh(spnSCLh);
    const QSignalBlocker blockLow(spnSCLl);
    spnSCLh->setValue(s.SCLH);
    spnSCLl->setValue(s.SCLL);
}

void TfrmBitRate_ARM::spnSCLEnter(QSpinBox* spin)
{
    QMetaObject::Connection& c = spin == spnSCLh ? m_changeHigh : m_changeLow;
    // The check keeps a repeated focus-in from connecting twice and running spnSCLChange twice for
    // each change.
    if (!c)
        c = connect(spin, &QSpinBox::valueChanged, this, &TfrmBitRate_ARM::spnSCLChange);
}

void TfrmBitRate_ARM::spnSCLExit(QSpinBox* spin)
{
    QMetaObject::Connection& c = spin == spnSCLh ? m_changeHigh : m_changeLow;
    disconnect(c);
    // Resetting the handle lets the next focus-in see it as empty and connect again.
    c = {};
}

void TfrmBitRate_ARM::spnSCLChange()
{
    // The shared state changes at once; the adapter learns of the new counts only when OK sends
    // them.
    I2cClockState& s = m_bus.clockState();
    s.I2CFrequency = bitrate::frequencyFromCounts(m_bus.I2CClock(), spnSCLh->value(), spnSCLl->value());
    s.SCLH = uint16_t(spnSCLh->value());
    s.SCLL = uint16_t(spnSCLl->value());
    edtFrequency->setText(QString::number(s.I2CFrequency));
}

void TfrmBitRate_ARM::edtFrequencyExit()
{
    bool ok = false;
    const int f = edtFrequency->text().toInt(&ok);
    if (ok && f > 0)
        m_bus.clockState() = bitrate::countsFromFrequency(m_bus.I2CClock(), f);
    // The dialog shows the frequency the counts really give; an empty text
    // or 0 changes nothing and gets the current frequency back.
    showState();
}

void TfrmBitRate_ARM::btnOKClick()
{
    // A frequency typed but not yet left (OK pressed from the keyboard)
    // counts as left, as a mouse click on OK would have made it.
    if (edtFrequency->isModified())
        edtFrequencyExit();
    const I2cClockState& s = m_bus.clockState();
    const auto packet = core::i2c::setBitRate(s.SCLH, s.SCLL);
    // The frequency panel is updated only when the whole packet went out and a reply arrived; the
    // reply byte is not inspected.
    if (m_host.UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
        uint8_t reply[1];
        if (m_host.UsbBulkRead(1, reply) >= 1)
            m_host.pnlStatusBar().setPanelText(
                HtmlStatusBar::StatusPanelFrequency,
                core::panelHtml(core::frequencyText(s.I2CFrequency), QStringLiteral("clBlue")));
    }
    // The bar is refreshed whether or not the adapter answered.
    m_host.pnlStatusBar().refresh();
    btnOK->setEnabled(false);
    hide();
    // The dialog is destroyed only after this click handler has returned.
    deleteLater();
}

bool TfrmBitRate_ARM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool in = event->type() == QEvent::FocusIn;
        // Only the two spin boxes and the frequency field matter, and focus-in on the field needs
        // no action.
        if (watched == spnSCLh || watched == spnSCLl) {
            auto* spin = static_cast<QSpinBox*>(watched);
            if (in)
                spnSCLEnter(spin);
            else
                spnSCLExit(spin);
        } else if (watched == edtFrequency && !in) {
            exitOnLeave(*edtFrequency, *static_cast<QFocusEvent*>(event), [this] { edtFrequencyExit(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBitRate_ARM::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is centred only on its first show, so a position the user sets survives hiding
    // and showing again.
    if (m_centred)
        return;
    m_centred = true;
    // When screen() is null the dialog keeps its position.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

} // namespace i2c
