/*
 * Runs an export. It asks the host's services for a save path, and only then builds the register
 * lines through the callback. It then writes the formatted text through one QSaveFile commit.
 * numberedRegisters pairs each value with its index as the register number.
 */
#include "chips/kit/register_export_command.h"

#include "core/register_export.h"
#include "widgets/host.h"
#include "widgets/services.h"

#include <QSaveFile>

namespace kit {

RegisterLines numberedRegisters(const std::vector<uint8_t>& values)
{
    RegisterLines lines;
    for (size_t i = 0; i < values.size(); ++i)
        lines.emplace_back(uint8_t(i), values[i]);
    return lines;
}

bool exportRegisterData(Host& host, std::string_view header,
                        const std::function<std::optional<RegisterLines>()>& image)
{
    FileDialogSpec dialog;
    dialog.filter = QStringLiteral("Text files (*.txt);;All files (*.*)");
    dialog.defaultSuffix = QStringLiteral("txt");
    dialog.confirmOverwrite = true;
    const QString name = host.services().saveFileName(host.dialogParent(), dialog);
    if (name.isEmpty())
        return false;
    const auto lines = image();
    if (!lines)
        return false;
    const QByteArray text = core::registerExportText(header, *lines);
    // Written whole or not at all: a failed export never leaves half a file.
    QSaveFile file(name);
    // Short-circuiting means a failed open or a short write never reaches commit(). The message
    // gives the chosen name and QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        host.services().message(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
        return false;
    }
    return true;
}

} // namespace kit
