#pragma once
// The main() of every benchmark that opens windows: offscreen unless a
// platform is named, settings kept apart from the user's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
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

// A program's main window at its start size, started as the program starts
// it, with the simulated adapter it found settled (`shown`: on screen too).
template <class Main, class Kit>
void startMainWindow(Main& main, Kit& kit, bool shown = true)
{
    main.resize(1100, 760);
    if (shown)
        main.show();
    main.FormShow();
    kit.drain();
    QCoreApplication::processEvents();
}
