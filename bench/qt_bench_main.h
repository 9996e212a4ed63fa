#pragma once
// The main() of every benchmark that opens windows: offscreen unless a
// platform is named, settings kept apart from the user's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardPaths>

inline int runQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
