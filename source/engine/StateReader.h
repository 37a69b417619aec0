#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Reads a saved state block: the stream form of juce::ValueTree::writeToStream.

    It builds the same tree as juce::ValueTree::readFromData, a truncated block
    included, but trusts no count or size in the stream: nothing is allocated
    ahead of the bytes that back it, and a block past one of the limits below
    gives an invalid tree.
*/
namespace StateReader
{
/** Deepest nesting of trees and value arrays; a real state nests four deep. */
constexpr int maxNestingDepth = 64;
/** Most properties on one tree; a real state has at most three. */
constexpr int maxPropertiesPerTree = 64;
/** Most distinct type and property names in one block; a real state uses eleven. */
constexpr int maxDistinctNames = 4096;
/** Value-array elements past the end of the data (read as void) allowed on top of one per input byte. */
constexpr int extraPaddingElements = 4096;

/** What a read met on its way, so that tests can tell which blocks JUCE's own reader can take. */
struct ReadReport
{
    juce::int64 largestStatedCount = 0; ///< largest count or byte size the stream claimed
    int deepestNesting = 0; ///< deepest tree or array level entered
    bool negatedLowestInt = false; ///< a count of -2^31 was stored as a negated magnitude
};

/** Reads a block; an invalid tree when no valid tree can be read or a limit is passed. */
juce::ValueTree readTree (const void* data, int sizeInBytes, ReadReport* report = nullptr);
} // namespace StateReader
