#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Reads a saved state block into a tree; gives an invalid tree when no valid tree can be read. */
namespace StateReader
{
juce::ValueTree readTree (const void* data, int sizeInBytes);
} // namespace StateReader
