/*
 * Builds the shared controls of the sensor windows, shows register bits in flag boxes, and tells a
 * window when another MDI child takes over. makeFlagPanel creates one check box per FlagText entry
 * and appends it to the caller's vector. showFlags later pairs that vector with a flag table by
 * index, so both calls need the same table in the same order. Every flag update goes through
 * showFlag, which blocks the box's signals, so showing a value runs no click handler.
 * callWhenDeactivated leaves a watcher object owned by the window, which connects to the MDI area
 * when the window is first shown.
 */
#include "chips/sensor/sensor_kit.h"

#include "chips/kit/address_combo.h"
#include "core/hex_text.h"
#include "widgets/chip_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QEvent>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace i2c::sensor {

const char* const kRed = "#ff5c5c";
const char* const kGreen = "#5cd65c";
const char* const kNavy = "#9cc2ff";

QLabel* makeLamp(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(84);
    l->setStyleSheet(QStringLiteral("QLabel { background-color: black; color: lime; padding: 2px 6px; }"));
    return l;
}

QComboBox* makeCombo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& caption)
{
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(name);
    return g;
}

// The control is moved into the new wrapper, and the caller adds the returned wrapper, not the
// control, to its own layout.
QWidget* labelled(QWidget* parent, const QString& caption, QWidget* control)
{
    auto* w = new QWidget(parent);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* label = new QLabel(caption, w);
    layout->addWidget(label);
    control->setParent(w);
    layout->addWidget(control);
    return w;
}

void setCaptionColour(QWidget* control, const QString& colour)
{
    // This replaces the control's whole style sheet. An empty colour clears it, so the caption
    // falls back to the font colour.
    control->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(colour));
}

void showFlag(QCheckBox* box, bool on, const QString& onText, const QString& offText, FlagColour colour)
{
    // The blocker holds the box's signals until the function returns, so setCheckState does not
    // emit a state change.
    const QSignalBlocker block(box);
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    box->setText(on ? onText : offText);
    // With FlagColour::None the colour is left alone, so a colour set by an earlier call stays.
    if (colour == FlagColour::RedWhenSet)
        setCaptionColour(box, QString::fromLatin1(on ? kRed : kGreen));
}

QString hexDigits(uint32_t value, int digits)
{
    return QString::fromStdString(core::hexText(value, digits));
}

// The table runs from bit 7 down to bit 2, and bits 1 and 0 get no box.
const FlagText kMonitorStatusFlags[6] = {
    {7, "chbBUSY", "ADC busy", "ADC not busy"},
    {6, "chbIHLF", "Int high temp tripped", "Int high temp not tripped"},
    {5, "chbILLF", "Int low temp tripped", "Int low temp not tripped"},
    {4, "chbEHLF", "Ext high temp tripped", "Ext high temp not tripped"},
    {3, "chbELLF", "Ext low temp tripped", "Ext low temp not tripped"},
    {2, "chbOPEN", "External diode open", "External diode not open"},
};

QWidget* makeFlagPanel(QWidget* parent, std::span<const FlagText> flags, std::vector<QCheckBox*>& boxes)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const FlagText& f : flags) {
        auto* box = new QCheckBox(QString::fromLatin1(f.clear), panel);
        box->setObjectName(QString::fromLatin1(f.name));
        box->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(box);
        boxes.push_back(box);
    }
    // The panel takes no mouse input, and each box has NoFocus, so boxes only change through
    // showFlags.
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    return panel;
}

void showFlags(const std::vector<QCheckBox*>& boxes, std::span<const FlagText> flags, uint32_t value,
               FlagColour colour)
{
    // Pairs by index and stops at the shorter list. For example, 0x84 with kMonitorStatusFlags
    // ticks the busy box (bit 7) and the open diode box (bit 2) and clears the other four.
    for (size_t i = 0; i < flags.size() && i < boxes.size(); ++i)
        showFlag(boxes[i], (value >> flags[i].bit) & 1, QString::fromLatin1(flags[i].set),
                 QString::fromLatin1(flags[i].clear), colour);
}

namespace {
// Watches the area of the window's sub-window, from its first show on.
class DeactivationWatch : public QObject {
public:
    // Parented to the window, so the watcher is destroyed with it; the filter sees the window's
    // own events.
    DeactivationWatch(ChipWindow* window, std::function<void()> deactivated)
        : QObject(window), m_window(window), m_deactivated(std::move(deactivated))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Show)
            return false;
        QMdiSubWindow* sub = m_window->subWindow();
        // Comparing with m_sub means showing the same sub-window again adds no second connection.
        if (!sub || sub == m_sub || !sub->mdiArea())
            return false;
        m_sub = sub;
        connect(sub->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* active) {
            // A null activation and the window's own sub-window being activated are both ignored.
            if (active && active != m_sub)
                m_deactivated();
        });
        // Returning false lets the Show event still reach the window.
        return false;
    }

private:
    ChipWindow* m_window;
    std::function<void()> m_deactivated;
    // A QPointer becomes null when the sub-window is destroyed.
    QPointer<QMdiSubWindow> m_sub;
};
} // namespace

void callWhenDeactivated(ChipWindow* window, std::function<void()> deactivated)
{
    // The window owns the watcher through its QObject parent, so the pointer is not kept here.
    new DeactivationWatch(window, std::move(deactivated));
}

void showCyclicButton(QPushButton* button, bool running)
{
    button->setText(running ? QStringLiteral("Cyclic Read Stop") : QStringLiteral("Cyclic Read Start"));
    setCaptionColour(button, QString::fromLatin1(running ? kRed : kNavy));
}

kit::AddressCombo* addressCombo(QWidget* parent, const QStringList& items)
{
    // Every window's address list gets the same object name.
    auto* c = new kit::AddressCombo(parent, items);
    c->setObjectName(QStringLiteral("cmbAddress"));
    return c;
}

} // namespace i2c::sensor
