/*
 * Registers one factory per expander window under its form class name. Each lambda captures the
 * bus by reference, so the bus must outlive the registry and every window it makes. A window is
 * created only when its factory is called.
 */
#include "chips/io/expander_windows.h"

#include "chips/io/frm_pca8550.h"
#include "chips/io/frm_pca9556.h"
#include "chips/io/frm_pcal6524.h"
#include "chips/io/frm_pcal9538a.h"
#include "chips/io/frm_pcal9555a.h"
#include "widgets/window_registry.h"

namespace i2c {

void registerExpanderWindows(WindowRegistry& registry, I2cBus& bus)
{
    registry.add(QStringLiteral("TfrmPCA8550"), [&bus](Host& h) { return new TfrmPCA8550(h, bus); });
    registry.add(QStringLiteral("TfrmPCAL9538A"), [&bus](Host& h) { return new TfrmPCAL9538A(h, bus); });
    registry.add(QStringLiteral("TfrmPCAL9555A"), [&bus](Host& h) { return new TfrmPCAL9555A(h, bus); });
    registry.add(QStringLiteral("TfrmPCAL6524"), [&bus](Host& h) { return new TfrmPCAL6524(h, bus); });
    registry.add(QStringLiteral("TfrmPCA9556"), [&bus](Host& h) { return new TfrmPCA9556(h, bus); });
}

} // namespace i2c
