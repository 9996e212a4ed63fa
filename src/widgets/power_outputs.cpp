/*
 * Switches the adapter's power outputs from their menu items. click asks the warning dialog before
 * an output goes on, sends a two-byte command with UsbBulkWrite and passes what took effect to
 * show; show and showUnknown both go through set, which checks the item, draws its lamp and writes
 * its status panel. m_showWarning refers to the caller's flag.
 */
#include "widgets/power_outputs.h"

#include "core/status.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"
#include "widgets/services.h"
#include "widgets/warning_dialog.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <vector>

QIcon powerIcon(bool on)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(on ? QColor(0x20, 0xC0, 0x40) : QColor(0x90, 0x90, 0x90));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

PowerOutputs::PowerOutputs(Host& host, bool& ShowWarning, WarningFactory makeWarning)
    : m_host(host), m_showWarning(ShowWarning), m_makeWarning(std::move(makeWarning))
{
}

void PowerOutputs::click(Output& o)
{
    const bool wasOn = o.item->isChecked();
    // Only switching on asks; switching off is sent unasked.
    if (m_showWarning && !wasOn) {
        const std::unique_ptr<WarningDialog> dlgWarning = m_makeWarning(m_host.dialogParent());
        if (m_host.services().execDialog(*dlgWarning) != WarningDialog::ResultOK) {
            m_host.pnlStatusBar().refresh();
            return;
        }
        // Written back through the reference, so the caller's flag decides whether the next
        // switch-on asks.
        m_showWarning = dlgWarning->showEachTime();
    }
    const bool on = !wasOn;
    // Byte 0x01 first, then the output's own on or off code.
    const std::vector<uint8_t> packet{0x01, on ? o.onCode : o.offCode};
    bool nowOn = on;
    // A command that did not go out changes nothing on the adapter.
    if (m_host.UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        nowOn = wasOn;
    show(o, nowOn);
    m_host.pnlStatusBar().refresh();
}

void PowerOutputs::show(Output& o, bool on)
{
    set(o, on, on ? QStringLiteral("clGreen") : QStringLiteral("clRed"));
}

void PowerOutputs::showUnknown(Output& o) { set(o, false, QStringLiteral("clGray")); }

void PowerOutputs::set(Output& o, bool on, const QString& colour)
{
    o.item->setChecked(on);
    o.item->setIcon(powerIcon(on));
    m_host.pnlStatusBar().setPanelText(o.panel, core::panelHtml(on ? o.onText : o.offText, colour));
}
