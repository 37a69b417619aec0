#pragma once

#include <string>

/** Block-cost benchmarks of the VST3 modules, loaded through JUCE's VST3 hosting. */
namespace HostedPlugins
{
/** Common prefix of the hosted benchmarks' names. */
inline const std::string benchmarkPrefix = "Vst3Block/";
/** Name of the benchmark of the empty pass-through module, the floor of the comparison. */
inline const std::string passthroughBenchmarkName = benchmarkPrefix + "passthrough";

/** Registers the hosted benchmarks; the modules are loaded when a benchmark first needs them. */
void registerBenchmarks();

/** Destroys the hosted instances and unloads the modules. */
void release();
} // namespace HostedPlugins
