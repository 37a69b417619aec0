/*
 * Runs the benchmark suite with JUCE initialised and a console reporter that prints the usual
 * table. The reporter also keeps one time per benchmark as results arrive. Once every benchmark
 * has run, it prints each hosted benchmark's time divided by the pass-through benchmark's time.
 * The hosted modules are loaded by the benchmarks themselves and are released before the library
 * shuts down and before the JUCE initialiser goes out of scope.
 */
#include "HostedPlugins.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <map>

namespace
{
/** Prints, after the usual table, each hosted plug-in's median block cost relative to the pass-through module. */
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;

            // With repetitions, only the median aggregate is kept and the per-repetition
            // iterations are skipped. Without them, the lone iteration run stands in for the
            // median. A later run with the same name and args overwrites the earlier entry.
            const auto isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const auto isSingle = run.run_type == Run::RT_Iteration && run.repetitions <= 1;

            if (isMedian || isSingle)
                medians[run.run_name.function_name + run.run_name.args] = run.GetAdjustedRealTime();
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        const auto floor = medians.find (HostedPlugins::passthroughBenchmarkName);

        // With no pass-through entry, or a floor time of zero or less, no ratio can be formed, so
        // nothing beyond the usual table is printed.
        if (floor == medians.end() || floor->second <= 0.0)
            return;

        GetOutputStream() << "\nMedian block cost relative to " << floor->first << ":\n";

        for (const auto& [name, time] : medians)
            if (name != floor->first && name.rfind (HostedPlugins::benchmarkPrefix, 0) == 0)
                GetOutputStream() << "  " << name << ": " << time / floor->second << "\n";
    }

private:
    std::map<std::string, double> medians;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    HostedPlugins::registerBenchmarks();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // The plug-in modules must be unloaded while JUCE is still running.
    HostedPlugins::release();
    benchmark::Shutdown();
    return 0;
}
