/*
 * Stores the processor's song data in the host's state block as a juce::ValueTree and restores it
 * from there. getStateInformation, under dataLock, builds a root tree with the loop, numNext and
 * modulesEnabled values and three child lists: single chords, modules with their chords, and
 * arrangement steps. setStateInformation parses the block with StateReader::readTree, stores the
 * three atomics, then replaces every list under dataLock, marks the timeline dirty and bumps
 * restoreGeneration. The intFrom, boolFrom and textFrom helpers convert values read back without
 * hitting undefined casts.
 */
#include "StateReader.h"
#include "TonvelProcessor.h"

#include <cmath>
#include <limits>

namespace StateIds
{
// These strings are the tree types and property names in saved blocks; renaming one makes earlier
// blocks restore that item as its default.
static const juce::Identifier root ("Tonvel");
static const juce::Identifier loop ("loop");
static const juce::Identifier numNext ("numNext");
static const juce::Identifier modulesEnabled ("modulesEnabled");
static const juce::Identifier singleChords ("SingleChords");
static const juce::Identifier modules ("Modules");
static const juce::Identifier module ("Module");
static const juce::Identifier arrangement ("Arrangement");
static const juce::Identifier chord ("Chord");
static const juce::Identifier step ("Step");
static const juce::Identifier name ("name");
static const juce::Identifier bars ("bars");
static const juce::Identifier moduleIndex ("moduleIndex");
static const juce::Identifier repeatCount ("repeatCount");
} // namespace StateIds

/** var's int conversion, minus its undefined cases: a double beyond int, and "-2147483648" negated through int. */
static int intFrom (const juce::var& value)
{
    // NaN gives 0 and anything else is clamped first, so 3e10 gives 2147483647.
    if (value.isDouble())
    {
        const auto d = (double) value;
        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return std::isnan (d) ? 0 : (int) juce::jlimit (lowest, highest, d);
    }

    if (value.isString())
    {
        // Leading whitespace and one minus sign are skipped, and digits are read up to the first
        // non-digit, so "12abc" gives 12 and "abc" gives 0.
        auto text = value.toString().getCharPointer().findEndOfWhitespace();
        const auto negative = *text == '-';

        if (negative)
            ++text;

        // Unsigned arithmetic wraps modulo 2^32 instead of overflowing a signed int.
        juce::uint32 magnitude = 0;

        for (auto c = text.getAndAdvance(); c >= '0' && c <= '9'; c = text.getAndAdvance())
            magnitude = magnitude * 10 + (juce::uint32) (c - '0');

        // The negation is done on the unsigned magnitude, so "-5" becomes 0u - 5 and converts back
        // to -5.
        return (int) (negative ? 0u - magnitude : magnitude);
    }

    // Int, int64, bool and void values use var's own conversion.
    return (int) value;
}

/** var's bool conversion, with a string's number read through intFrom. */
static bool boolFrom (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        // A string is true when its leading number is nonzero or it reads "true" or "yes" in any
        // case; "0", "false" and "" are false.
        return intFrom (value) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }

    return (bool) value;
}

/** var's text, minus its undefined case: a NaN double is cast to int on its way to text. */
static juce::String textFrom (const juce::var& value)
{
    if (value.isDouble() && std::isnan ((double) value))
        return "nan";

    return value.toString();
}

static juce::ValueTree chordToTree (const Chord& chord)
{
    juce::ValueTree tree (StateIds::chord);
    tree.setProperty (StateIds::name, chord.name, nullptr);
    tree.setProperty (StateIds::bars, chord.bars, nullptr);
    return tree;
}

static Chord chordFromTree (const juce::ValueTree& tree)
{
    // A missing name gives "?" and missing bars give 2.0, the same as Chord's default length.
    return { textFrom (tree.getProperty (StateIds::name, "?")),
             (double) tree.getProperty (StateIds::bars, 2.0) };
}

static juce::Array<Chord> chordsFromChildren (const juce::ValueTree& parent)
{
    juce::Array<Chord> chords;

    // Every child is read as a chord whatever its type; an invalid parent has no children and
    // gives an empty list.
    for (int i = 0; i < parent.getNumChildren(); ++i)
        chords.add (chordFromTree (parent.getChild (i)));

    return chords;
}

//==============================================================================
void TonvelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Holding the lock while building and writing keeps the three lists consistent with one
    // another in the saved block.
    const juce::ScopedLock sl (dataLock);

    juce::ValueTree root (StateIds::root);
    root.setProperty (StateIds::loop, loop.load(), nullptr);
    root.setProperty (StateIds::numNext, numNext.load(), nullptr);
    root.setProperty (StateIds::modulesEnabled, modulesEnabled.load(), nullptr);

    juce::ValueTree single (StateIds::singleChords);

    for (const auto& chord : singleChords)
        single.appendChild (chordToTree (chord), nullptr);

    root.appendChild (single, nullptr);

    juce::ValueTree moduleList (StateIds::modules);

    for (const auto& m : modules)
    {
        juce::ValueTree moduleTree (StateIds::module);
        // A module's chords are direct children of its tree, which chordsFromChildren reads back.
        moduleTree.setProperty (StateIds::name, m.name, nullptr);

        for (const auto& chord : m.chords)
            moduleTree.appendChild (chordToTree (chord), nullptr);

        moduleList.appendChild (moduleTree, nullptr);
    }

    root.appendChild (moduleList, nullptr);

    juce::ValueTree steps (StateIds::arrangement);

    for (const auto& s : arrangement)
    {
        juce::ValueTree stepTree (StateIds::step);
        // The index is saved as it stands, unchecked against the module count.
        stepTree.setProperty (StateIds::moduleIndex, s.moduleIndex, nullptr);
        stepTree.setProperty (StateIds::repeatCount, s.repeatCount, nullptr);
        steps.appendChild (stepTree, nullptr);
    }

    root.appendChild (steps, nullptr);

    // The stream trims the block to what it wrote when it closes, still under the lock.
    juce::MemoryOutputStream out (destData, false);
    // This stream form is what StateReader::readTree parses on restore.
    root.writeToStream (out);
}

void TonvelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // An invalid tree (null data, a size of 0 or less, or a passed limit) leaves every value as it
    // was.
    const auto root = StateReader::readTree (data, sizeInBytes);

    if (! root.isValid())
        return;

    loop.store (boolFrom (root.getProperty (StateIds::loop, false)));
    // The atomics are set before the lock is taken; numNext is clamped to 1..4, so a stored 9
    // gives 4 and 0 gives 1.
    numNext.store (juce::jlimit (1, 4, intFrom (root.getProperty (StateIds::numNext, 1))));
    modulesEnabled.store (boolFrom (root.getProperty (StateIds::modulesEnabled, false)));

    // Replacing the lists under dataLock means a reader holding the lock never sees them half
    // replaced.
    const juce::ScopedLock sl (dataLock);

    singleChords = chordsFromChildren (root.getChildWithName (StateIds::singleChords));

    modules.clear();
    const auto moduleList = root.getChildWithName (StateIds::modules);

    for (int i = 0; i < moduleList.getNumChildren(); ++i)
    {
        const auto moduleTree = moduleList.getChild (i);
        // A module with no name property becomes "Module".
        modules.add ({ textFrom (moduleTree.getProperty (StateIds::name, "Module")),
                       chordsFromChildren (moduleTree) });
    }

    arrangement.clear();
    const auto steps = root.getChildWithName (StateIds::arrangement);

    for (int i = 0; i < steps.getNumChildren(); ++i)
    {
        const auto stepTree = steps.getChild (i);
        // repeatCount is raised to at least 1, so a stored 0 or -3 plays once, matching Step's
        // rule.
        arrangement.add ({ intFrom (stepTree.getProperty (StateIds::moduleIndex, 0)),
                           juce::jmax (1, intFrom (stepTree.getProperty (StateIds::repeatCount, 1))) });
    }

    // Marks the arrangement as changed, as setModules and setArrangement also do;
    // restoreGeneration counts completed restores.
    timelineDirty = true;
    restoreGeneration.fetch_add (1);
}
