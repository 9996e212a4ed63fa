#include "widgets/long_run.h"

#include "widgets/host.h"

#include <QCoreApplication>

LongRun::LongRun(Host& host) : m_hold(host.holdAdapterEvents())
{
    m_sincePump.start();
}

LongRun::~LongRun() = default;

void LongRun::pump()
{
    if (m_sincePump.elapsed() < kPumpIntervalMs)
        return;
    m_sincePump.restart();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
