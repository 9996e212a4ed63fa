// The File menu of the PWM LED driver windows that have one: the register
// export, Close, Close All and Exit.

#include "chips/led/pwm_led_window.h"

#include "chips/kit/window_parts.h"

#include <QAction>

namespace i2c {

// Called only for profiles with an export header. Export comes first, followed by the Close, Close
// All and Exit entries from makeFileMenu.
void PwmLedWindow::buildFileMenu()
{
    mnuExport = new QAction(QStringLiteral("Export Register Data"), this);
    mnuExport->setObjectName(QStringLiteral("mnuExport"));
    connect(mnuExport, &QAction::triggered, this, &PwmLedWindow::mnuExportClick);
    const kit::FileMenu m = kit::makeFileMenu(this, {mnuExport});
    mnuMain = m.bar;
    mnuFile = m.file;
    mnuClose = m.close;
    mnuCloseAll = m.closeAll;
    mnuExit = m.exit;
}

void PwmLedWindow::mnuExportClick()
{
    // Exports one line for each register index of GetRegisterData. When a subaddress cannot be
    // parsed, the callback returns nullopt.
    kit::exportRegisters(host(), m_profile.exportHeader, [this]() -> std::optional<kit::RegisterValues> {
        const auto data = GetRegisterData();
        if (!data)
            return std::nullopt;
        kit::RegisterValues lines;
        for (size_t i = 0; i < data->size(); ++i)
            lines.emplace_back(uint8_t(i), (*data)[i]);
        return lines;
    });
}

void PwmLedWindow::mnuCloseClick()
{
    closeOwnWindow();
}

void PwmLedWindow::mnuCloseAllClick()
{
    closeAllWindows();
}

void PwmLedWindow::mnuExitClick()
{
    exitProgram();
}

} // namespace i2c
