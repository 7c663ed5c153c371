/*
 * Runs the registered benchmarks and exits with 1 once g_overGoal is set.
 */
#include "client_load.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return ostrel::bench::g_overGoal ? 1 : 0;
}
