#include "shell/i2c/program.h"

#include "widgets/app_icon.h"
#include "widgets/services.h"

#include <QApplication>

namespace i2c {

void setUpApplication()
{
    // Settings live under "\Software\Quorbit\Corvexa32"; the user sees the
    // program's own name.
    QApplication::setOrganizationName(QStringLiteral("Quorbit"));
    QApplication::setApplicationName(QStringLiteral("Corvexa32"));
    setApplicationTitle(QStringLiteral("Corvexa Prestan"));
    QApplication::setApplicationVersion(QStringLiteral(PRESTAN_VERSION));
    QApplication::setWindowIcon(prestanIcon(corvexaAccent()));
}

}  // namespace i2c
