/*
 * Tests that a processor's saved state is the plain JUCE ValueTree stream of a "Tonvel" root, and
 * that restoring such a stream behaves as specified. The root holds the loop, numNext and
 * modulesEnabled properties and the SingleChords, Modules and Arrangement children. The helpers
 * save a processor into a block and parse it with JUCE's own reader, or write a hand-built tree
 * and pass its bytes to setStateInformation. expectNode checks property order, value kinds and
 * values exactly. The tests cover the default layout, writing values as given, round trips,
 * rejected blocks, restore generations, clamping and defaults on restore, non-ASCII names, and
 * that a restore leaves the standalone transport and display snapshot alone until the next block
 * runs.
 */
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// Wraps a brace list into a juce::Array so test songs can be written inline; modules and steps
// below follow the same pattern.
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return juce::Array<Chord> (items); }
juce::Array<Module> modules (std::initializer_list<Module> items) { return juce::Array<Module> (items); }
juce::Array<Step> steps (std::initializer_list<Step> items) { return juce::Array<Step> (items); }

// Starts from an empty block, so the result holds only what getStateInformation wrote; a later
// test covers writing into a block that already has content.
juce::MemoryBlock save (TonvelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Uses JUCE's reader rather than the processor's, so the layout tests check the bytes against the
// library's stream format and not against the processor's own reader.
juce::ValueTree parse (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

// Writes a hand-built tree with JUCE's stream writer and passes the bytes to setStateInformation,
// so restore tests can feed trees that the processor's writer never produces.
void restore (TonvelProcessor& p, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    p.setStateInformation (out.getData(), (int) out.getDataSize());
}

// Properties are set as name, then bars, which is the order the writer uses for a chord.
juce::ValueTree chordTree (const juce::String& name, double bars)
{
    return juce::ValueTree ("Chord", { { "name", name }, { "bars", bars } });
}

/** Gives a processor a song and settings that differ from the defaults everywhere. */
void makeNonDefault (TonvelProcessor& p)
{
    // A numNext of 3 is inside the range that restore keeps (see RestoreLimitsTheUpcomingCount),
    // so round trips can compare it unchanged.
    p.loop = true;
    p.numNext = 3;
    p.modulesEnabled = true;
    p.setSingleChords (chords ({ { "Dm7", 1.5 }, { "G7", 0.25 } }));
    // "Bridge" has no chords, so every round trip also carries an empty module between two filled
    // ones.
    p.setModules (modules ({ { "Intro", chords ({ { "E", 1.0 } }) }, { "Bridge", {} }, { "Outro", chords ({ { "F", 3.0 }, { "C", 0.5 } }) } }));
    // Steps are (moduleIndex, repeatCount), so the arrangement starts by playing module 2,
    // "Outro", three times; the standalone transport test relies on that.
    p.setArrangement (steps ({ { 2, 3 }, { 0, 1 }, { 1, 2 } }));
}

// The ASSERT on size returns only from this helper, so the elements are not indexed past the
// shorter list, and the calling test goes on checking the rest.
void expectSameChords (const juce::Array<Chord>& actual, const juce::Array<Chord>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());

    for (int i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].name, expected[i].name) << "chord " << i;
        EXPECT_EQ (actual[i].bars, expected[i].bars) << "chord " << i;
    }
}

// Compares the atomic settings through load() and each list element by element; restore tests use
// it to show that nothing else moved.
void expectSameSong (TonvelProcessor& actual, TonvelProcessor& expected)
{
    EXPECT_EQ (actual.loop.load(), expected.loop.load());
    EXPECT_EQ (actual.numNext.load(), expected.numNext.load());
    EXPECT_EQ (actual.modulesEnabled.load(), expected.modulesEnabled.load());
    expectSameChords (actual.getSingleChords(), expected.getSingleChords());

    const auto a = actual.getModules(), e = expected.getModules();
    ASSERT_EQ (a.size(), e.size());

    for (int i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE ("module " + std::to_string (i));
        EXPECT_EQ (a[i].name, e[i].name);
        expectSameChords (a[i].chords, e[i].chords);
    }

    const auto as = actual.getArrangement(), es = expected.getArrangement();
    ASSERT_EQ (as.size(), es.size());

    for (int i = 0; i < as.size(); ++i)
    {
        EXPECT_EQ (as[i].moduleIndex, es[i].moduleIndex) << "step " << i;
        EXPECT_EQ (as[i].repeatCount, es[i].repeatCount) << "step " << i;
    }
}

enum class Kind
{
    boolean,
    integer,
    real,
    string
};

// Maps the expected Kind to var's matching type query, so a wrong kind, such as an int64 where an
// int is expected, fails even when the values would compare equal after conversion.
bool hasKind (const juce::var& v, Kind kind)
{
    switch (kind)
    {
        case Kind::boolean:
            return v.isBool();
        case Kind::integer:
            return v.isInt();
        case Kind::real:
            return v.isDouble();
        case Kind::string:
            return v.isString();
    }

    // Reached only for a Kind outside the four enumerators; returning false makes the expectation
    // fail.
    return false;
}

/** Checks a tree's type and its properties: names in order, kinds and values. */
void expectNode (const juce::ValueTree& tree, const char* type, std::vector<std::tuple<const char*, Kind, juce::var>> properties, int numChildren)
{
    // The trace labels each failure with the element type, because one test checks many nodes.
    SCOPED_TRACE (type);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), type);
    // The size check comes first so that the loop below never indexes properties past its end.
    ASSERT_EQ (tree.getNumProperties(), (int) properties.size());

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto& [name, kind, value] = properties[(size_t) i];
        SCOPED_TRACE (name);
        // Names are compared by position, so the writer's property order is part of what is
        // checked, not just the set of names.
        EXPECT_EQ (tree.getPropertyName (i).toString(), name);
        const auto& actual = tree.getProperty (tree.getPropertyName (i));
        EXPECT_TRUE (hasKind (actual, kind));
        // equalsWithSameType rejects, for example, an int 1 against a double 1.0, which var's ==
        // would accept after conversion.
        EXPECT_TRUE (actual.equalsWithSameType (value)) << actual.toString();
    }

    EXPECT_EQ (tree.getNumChildren(), numChildren);
}

// Each child must be exactly a Chord with a string name and a double bars value, in that order,
// and with no children of its own.
void expectChordNodes (const juce::ValueTree& parent, const juce::Array<Chord>& expected)
{
    ASSERT_EQ (parent.getNumChildren(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        expectNode (parent.getChild (i), "Chord", { { "name", Kind::string, expected[i].name }, { "bars", Kind::real, expected[i].bars } }, 0);
}
} // namespace

//==============================================================================
TEST (SavedState, NewProcessorWritesTheExactTreeLayout)
{
    // A fresh processor is saved without any edits, so this pins the writer's layout for the
    // default song.
    TonvelProcessor p;
    const auto block = save (p);
    const auto root = parse (block);

    // The three settings are written in a fixed order as bool, int and bool, and the root has
    // exactly three children.
    expectNode (root, "Tonvel", { { "loop", Kind::boolean, false }, { "numNext", Kind::integer, 1 }, { "modulesEnabled", Kind::boolean, false } }, 3);

    // The default song uses the same four chords of 2.0 bars both as the single chord list and as
    // the one "Verse" module.
    const auto defaultChords = chords ({ { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } });

    const auto single = root.getChild (0);
    expectNode (single, "SingleChords", {}, 4);
    expectChordNodes (single, defaultChords);

    const auto moduleList = root.getChild (1);
    expectNode (moduleList, "Modules", {}, 1);
    expectNode (moduleList.getChild (0), "Module", { { "name", Kind::string, "Verse" } }, 4);
    expectChordNodes (moduleList.getChild (0), defaultChords);

    const auto arrangement = root.getChild (2);
    expectNode (arrangement, "Arrangement", {}, 1);
    // The default arrangement has one step that plays module 0 once.
    expectNode (arrangement.getChild (0), "Step", { { "moduleIndex", Kind::integer, 0 }, { "repeatCount", Kind::integer, 1 } }, 0);

    // The block is the plain stream form of that tree: the root's name comes first, nothing around it.
    ASSERT_GT (block.getSize(), 7u);
    // The seven compared bytes include the terminating zero, so the root name is exactly "Tonvel"
    // and not the start of a longer name; the size assertion keeps memcmp inside the block.
    EXPECT_EQ (std::memcmp (block.getData(), "Tonvel\0", 7), 0);

    // Rewriting the parsed tree with JUCE's writer gives the same bytes, which shows the block has
    // no header, trailer or padding around the tree.
    juce::MemoryOutputStream rewritten;
    root.writeToStream (rewritten);
    EXPECT_EQ (rewritten.getMemoryBlock(), block);
}

TEST (SavedState, WriterStoresValuesAsTheyAreAndKeepsEmptyLists)
{
    TonvelProcessor p;
    p.loop = true;
    p.numNext = 9; // never set this way by the editor, but the writer does not limit it
    p.modulesEnabled = true;
    p.setSingleChords ({});
    // An empty module name, an empty chord name and zero or negative bars are written exactly as
    // they are.
    p.setModules (modules ({ { "", {} }, { "Solo", chords ({ { "", -1.5 }, { "B7", 0.0 }, { "E", 3.0 } }) } }));
    // Negative, too large or zero indices and counts are written raw as well; the restore tests
    // show how they are read back.
    p.setArrangement (steps ({ { -4, 0 }, { 9, -2 }, { 1, 1000000 } }));

    const auto root = parse (save (p));
    expectNode (root, "Tonvel", { { "loop", Kind::boolean, true }, { "numNext", Kind::integer, 9 }, { "modulesEnabled", Kind::boolean, true } }, 3);
    // An emptied single chord list still appears as its element, just with no children.
    expectNode (root.getChild (0), "SingleChords", {}, 0);

    const auto moduleList = root.getChild (1);
    expectNode (moduleList, "Modules", {}, 2);
    expectNode (moduleList.getChild (0), "Module", { { "name", Kind::string, "" } }, 0);
    expectNode (moduleList.getChild (1), "Module", { { "name", Kind::string, "Solo" } }, 3);
    expectChordNodes (moduleList.getChild (1), chords ({ { "", -1.5 }, { "B7", 0.0 }, { "E", 3.0 } }));

    const auto arrangement = root.getChild (2);
    expectNode (arrangement, "Arrangement", {}, 3);
    expectNode (arrangement.getChild (0), "Step", { { "moduleIndex", Kind::integer, -4 }, { "repeatCount", Kind::integer, 0 } }, 0);
    expectNode (arrangement.getChild (1), "Step", { { "moduleIndex", Kind::integer, 9 }, { "repeatCount", Kind::integer, -2 } }, 0);
    expectNode (arrangement.getChild (2), "Step", { { "moduleIndex", Kind::integer, 1 }, { "repeatCount", Kind::integer, 1000000 } }, 0);

    // An empty list's element is still there.
    p.setModules ({});
    p.setArrangement ({});
    // The parse after clearing both lists shows that the root keeps all three children, now empty.
    const auto emptyRoot = parse (save (p));
    ASSERT_EQ (emptyRoot.getNumChildren(), 3);
    expectNode (emptyRoot.getChild (1), "Modules", {}, 0);
    expectNode (emptyRoot.getChild (2), "Arrangement", {}, 0);
}

TEST (SavedState, RoundTripRestoresEqualSongAndSettings)
{
    TonvelProcessor source;
    makeNonDefault (source);
    const auto block = save (source);

    TonvelProcessor target;
    {
        // The rebuild is done under dataLock to clear timelineDirty first; the ASSERT below
        // confirms it is clear, so the flag set after the restore can only come from
        // setStateInformation.
        const juce::ScopedLock sl (target.dataLock);
        target.rebuildTimeline();
    }
    ASSERT_FALSE (target.timelineDirty);

    target.setStateInformation (block.getData(), (int) block.getSize());
    expectSameSong (target, source);
    // A restore sets timelineDirty again, after the rebuild above had cleared it.
    EXPECT_TRUE (target.timelineDirty);

    // The same build reads back what it wrote, byte for byte.
    EXPECT_EQ (save (target), block);
}

TEST (SavedState, UnreadableBlocksChangeNothing)
{
    TonvelProcessor reference;
    makeNonDefault (reference);

    TonvelProcessor p;
    makeNonDefault (p);

    // Five zero bytes, passed first with length zero and then at full size.
    const char emptyName[] = { 0, 0, 0, 0, 0 };

    // A null pointer, a zero length and a small block of zeros each must be rejected without
    // touching the song or settings.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (emptyName, 0);
    p.setStateInformation (emptyName, (int) sizeof (emptyName));

    // reference was built the same way as p, so any change made by a rejected block shows up as a
    // difference.
    expectSameSong (p, reference);
}

TEST (SavedState, OnlyAppliedRestoresCountAsNewGenerations)
{
    TonvelProcessor p;
    // The generation is compared relative to its starting value, so the test assumes no particular
    // start number.
    const auto start = p.getRestoreGeneration();
    const auto block = save (p);

    // Calls that pass no bytes are not applied and so do not advance the generation.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (block.getData(), 0);
    EXPECT_EQ (p.getRestoreGeneration(), start);

    p.setStateInformation (block.getData(), (int) block.getSize());
    // One applied restore advances it by exactly one.
    EXPECT_EQ (p.getRestoreGeneration(), start + 1);

    // Edits through the setters are not restores.
    p.setSingleChords ({});
    p.setModules ({});
    p.setArrangement ({});
    EXPECT_EQ (p.getRestoreGeneration(), start + 1);
}

TEST (SavedState, RestoreLimitsTheUpcomingCount)
{
    struct Case
    {
        juce::var stored;
        int expected;
    };

    // Each case gives a stored numNext and the value expected after restore, which is kept within
    // 1 to 4: 0 and -2 become 1, 7 becomes 4, a missing property gives 1, and the double 2.9 gives
    // 2.
    for (const auto& c : { Case { 0, 1 }, Case { -2, 1 }, Case { 7, 4 }, Case { {}, 1 }, Case { 3, 3 }, Case { 4, 4 }, Case { 2.9, 2 } })
    {
        SCOPED_TRACE (c.stored.toString().toStdString());
        TonvelProcessor p;
        // Setting 2 first shows that a missing property resets numNext to 1 rather than keeping
        // the processor's current value.
        p.numNext = 2;

        juce::ValueTree root ("Tonvel");

        // The void case leaves the property out of the tree altogether.
        if (! c.stored.isVoid())
            root.setProperty ("numNext", c.stored, nullptr);

        restore (p, root);
        EXPECT_EQ (p.numNext.load(), c.expected);
    }
}

TEST (SavedState, RestoreFillsDefaultsForMissingAndOddValues)
{
    TonvelProcessor p;
    // Both switches start true, so resetting them to false when the properties are absent can be
    // observed.
    p.loop = true;
    p.modulesEnabled = true;

    juce::ValueTree root ("Tonvel");

    juce::ValueTree single ("SingleChords");
    // These chords cover a missing name, a missing bars value, zero and negative bars, an int name
    // and int bars, and an element of another type with an extra property.
    single.appendChild (juce::ValueTree ("Chord", { { "bars", 1.0 } }), nullptr);
    single.appendChild (juce::ValueTree ("Chord", { { "name", "Em" } }), nullptr);
    single.appendChild (chordTree ("Z", 0.0), nullptr);
    single.appendChild (chordTree ("N", -1.5), nullptr);
    single.appendChild (juce::ValueTree ("Chord", { { "name", 42 }, { "bars", 3 } }), nullptr);
    single.appendChild (juce::ValueTree ("Whatever", { { "name", "Odd" }, { "bars", 0.5 }, { "colour", "red" } }), nullptr);
    root.appendChild (single, nullptr);

    juce::ValueTree moduleList ("Modules");
    // This module has a chord but no name property.
    juce::ValueTree unnamed ("Module");
    unnamed.appendChild (chordTree ("A", 1.0), nullptr);
    moduleList.appendChild (unnamed, nullptr);
    moduleList.appendChild (juce::ValueTree ("Module", { { "name", "Bare" } }), nullptr);
    juce::ValueTree renamed ("Section", { { "name", "Odd" } });
    // The renamed element's one child has another type and no properties.
    renamed.appendChild (juce::ValueTree ("Other"), nullptr);
    moduleList.appendChild (renamed, nullptr);
    root.appendChild (moduleList, nullptr);

    juce::ValueTree arrangement ("Arrangement");
    arrangement.appendChild (juce::ValueTree ("Step", { { "moduleIndex", 1 }, { "repeatCount", 0 } }), nullptr);
    arrangement.appendChild (juce::ValueTree ("Step", { { "moduleIndex", 2 }, { "repeatCount", -3 } }), nullptr);
    arrangement.appendChild (juce::ValueTree ("Step", { { "moduleIndex", 9 } }), nullptr);
    arrangement.appendChild (juce::ValueTree ("Step", { { "repeatCount", 5 } }), nullptr);
    arrangement.appendChild (juce::ValueTree ("Move", { { "moduleIndex", -1 }, { "repeatCount", 2 } }), nullptr);
    root.appendChild (arrangement, nullptr);

    restore (p, root);

    // Absent settings take their defaults.
    EXPECT_FALSE (p.loop.load());
    EXPECT_EQ (p.numNext.load(), 1);
    EXPECT_FALSE (p.modulesEnabled.load());

    // A missing name becomes "?", missing bars become 2.0, zero and negative bars are kept, the
    // int 42 and int 3 become "42" and 3.0, and any child type is read as a chord with its extra
    // property ignored.
    expectSameChords (p.getSingleChords(), chords ({ { "?", 1.0 }, { "Em", 2.0 }, { "Z", 0.0 }, { "N", -1.5 }, { "42", 3.0 }, { "Odd", 0.5 } }));

    const auto m = p.getModules();
    ASSERT_EQ (m.size(), 3);
    // A module with no name property comes back named "Module", and the element typed "Section" is
    // still read as a module.
    EXPECT_EQ (m[0].name, "Module");
    expectSameChords (m[0].chords, chords ({ { "A", 1.0 } }));
    EXPECT_EQ (m[1].name, "Bare");
    EXPECT_TRUE (m[1].chords.isEmpty());
    EXPECT_EQ (m[2].name, "Odd");
    // The "Other" child is read as a chord with both defaults, "?" and 2.0.
    expectSameChords (m[2].chords, chords ({ { "?", 2.0 } }));

    const auto a = p.getArrangement();
    ASSERT_EQ (a.size(), 5);
    // A repeatCount of 0 or -3, or a missing one, becomes 1; a missing moduleIndex becomes 0;
    // indices 9 and -1 are kept even though no such modules exist; and the "Move" element is read
    // as a step.
    const std::vector<std::pair<int, int>> expectedSteps { { 1, 1 }, { 2, 1 }, { 9, 1 }, { 0, 5 }, { -1, 2 } };

    for (int i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].moduleIndex, expectedSteps[(size_t) i].first) << "step " << i;
        EXPECT_EQ (a[i].repeatCount, expectedSteps[(size_t) i].second) << "step " << i;
    }
}

TEST (SavedState, MissingOrForeignElementsEmptyTheirLists)
{
    // Each list element left out in turn; a foreign root with nothing in it empties all three.
    const std::vector<std::pair<const char*, std::function<void (juce::ValueTree&)>>> cases {
        { "no SingleChords", [] (juce::ValueTree& r)
          { r.removeChild (r.getChildWithName ("SingleChords"), nullptr); } },
        { "no Modules", [] (juce::ValueTree& r)
          { r.removeChild (r.getChildWithName ("Modules"), nullptr); } },
        { "no Arrangement", [] (juce::ValueTree& r)
          { r.removeChild (r.getChildWithName ("Arrangement"), nullptr); } },
        { "foreign root", [] (juce::ValueTree& r)
          { r = juce::ValueTree ("SomethingElse", { { "colour", "blue" } }); } },
    };

    for (const auto& [what, edit] : cases)
    {
        SCOPED_TRACE (what);
        TonvelProcessor source;
        makeNonDefault (source);
        auto root = parse (save (source));
        // The edit is applied to the parsed tree, so each case starts from a complete, non-default
        // state.
        edit (root);

        TonvelProcessor p;
        restore (p, root);

        // The foreign root has no settings and no lists, so everything falls back to its default;
        // the next test shows that the root's type name alone does not cause this.
        const auto foreign = root.getType().toString() != "Tonvel";
        EXPECT_EQ (p.getSingleChords().isEmpty(), foreign || ! root.getChildWithName ("SingleChords").isValid());
        EXPECT_EQ (p.getModules().isEmpty(), foreign || ! root.getChildWithName ("Modules").isValid());
        EXPECT_EQ (p.getArrangement().isEmpty(), foreign || ! root.getChildWithName ("Arrangement").isValid());
        EXPECT_EQ (p.loop.load(), ! foreign);
        // 3 is the numNext set by makeNonDefault, so it must survive whenever the root still
        // carries it.
        EXPECT_EQ (p.numNext.load(), foreign ? 1 : 3);
        EXPECT_EQ (p.modulesEnabled.load(), ! foreign);
    }
}

TEST (SavedState, OtherNamesAreReadAsTheExpectedOnesAndOnlyTheFirstListCounts)
{
    TonvelProcessor p;

    // The root type is not "Tonvel", yet its numNext is still applied.
    juce::ValueTree root ("NotTonvel", { { "numNext", 2 } });
    juce::ValueTree first ("SingleChords");
    first.appendChild (chordTree ("First", 1.0), nullptr);
    juce::ValueTree second ("SingleChords");
    second.appendChild (chordTree ("Second", 1.0), nullptr);
    // An unrelated child placed first does not hide the lists, so they are found by type among the
    // children and not by position.
    root.appendChild (juce::ValueTree ("Unrelated"), nullptr);
    root.appendChild (first, nullptr);
    // The second SingleChords is ignored: only the first element of each list type is read.
    root.appendChild (second, nullptr);

    juce::ValueTree modulesA ("Modules");
    // Children typed "M" are still read as modules.
    modulesA.appendChild (juce::ValueTree ("M", { { "name", "A" } }), nullptr);
    juce::ValueTree modulesB ("Modules");
    modulesB.appendChild (juce::ValueTree ("M", { { "name", "B" } }), nullptr);
    root.appendChild (modulesA, nullptr);
    root.appendChild (modulesB, nullptr);

    restore (p, root);
    EXPECT_EQ (p.numNext.load(), 2);
    expectSameChords (p.getSingleChords(), chords ({ { "First", 1.0 } }));
    ASSERT_EQ (p.getModules().size(), 1);
    EXPECT_EQ (p.getModules()[0].name, "A");
    // With no Arrangement child, the arrangement comes back empty.
    EXPECT_TRUE (p.getArrangement().isEmpty());
}

TEST (SavedState, NonAsciiNamesAreWrittenAsUtf8AndReadBackUnchanged)
{
    const auto chordName = juce::String (juce::CharPointer_UTF8 ("R\xc3\xa9\xe2\x99\xadmaj7")); // Ré♭maj7
    const auto moduleName = juce::String (juce::CharPointer_UTF8 ("\xe5\x89\xaf\xe6\xad\x8c \xf0\x9f\x8e\xb8")); // 副歌 🎸

    TonvelProcessor source;
    source.setSingleChords (chords ({ { chordName, 2.0 } }));
    source.setModules (modules ({ { moduleName, chords ({ { chordName, 1.0 } }) } }));
    const auto block = save (source);

    // Searching the raw block for the module name's UTF-8 bytes shows that names are stored as
    // UTF-8 and not in another encoding.
    const auto utf8 = moduleName.toRawUTF8();
    EXPECT_NE (std::search ((const char*) block.getData(), (const char*) block.getData() + block.getSize(), utf8, utf8 + std::strlen (utf8)),
               (const char*) block.getData() + block.getSize());

    TonvelProcessor target;
    target.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (target.getSingleChords()[0].name, chordName);
    EXPECT_EQ (target.getModules()[0].name, moduleName);
    EXPECT_EQ (target.getModules()[0].chords[0].name, chordName);
}

TEST (SavedState, WritingIntoANonEmptyBlockLeavesExactlyTheState)
{
    TonvelProcessor p;
    const auto fresh = save (p);

    // Old sizes smaller than, equal to and far larger than the state cover shrinking, an exact fit
    // and growing.
    for (const size_t previousSize : { (size_t) 3, fresh.getSize(), (size_t) 65536 })
    {
        SCOPED_TRACE (previousSize);
        juce::MemoryBlock block (previousSize);
        // The 0xab filler would show in the comparison if any old bytes were left behind.
        block.fillWith (0xab);

        p.getStateInformation (block);
        // The writer replaces both the content and the size of the block rather than appending to
        // it or leaving a tail.
        EXPECT_EQ (block.getSize(), fresh.getSize());
        EXPECT_EQ (block, fresh);
    }
}

TEST (SavedState, RestoreLeavesTheStandaloneTransportAndSnapshotAlone)
{
    // The test runs with the standalone wrapper type in effect, where the processor keeps its own
    // transport.
    const ScopedWrapperType type (juce::AudioProcessor::wrapperType_Standalone);
    TonvelProcessor p;
    // The single block run at beat 5 fills the display snapshot from the default song before any
    // restore.
    p.prepareToPlay (48000.0, 480);
    p.transportPlaying = true;
    p.transportPositionBeats = 5.0;
    runBlock (p, 0);
    const auto before = p.getDisplayState();
    ASSERT_EQ (before.currentChord, "Cmaj7");

    TonvelProcessor source;
    makeNonDefault (source); // module mode on; the arrangement starts with "Outro"
    const auto block = save (source);
    p.setStateInformation (block.getData(), (int) block.getSize());

    // setStateInformation changes neither the transport flags nor the snapshot; only the song data
    // is replaced.
    EXPECT_TRUE (p.transportPlaying.load());
    EXPECT_EQ (p.transportPositionBeats.load(), 5.0);
    EXPECT_EQ (p.getDisplayState().currentChord, before.currentChord);

    // The next block reads the restored song at the same transport position, so the snapshot now
    // shows the "Outro" step and its three repeats.
    runBlock (p, 0);
    const auto after = p.getDisplayState();
    EXPECT_EQ (after.currentModule, "Outro");
    EXPECT_EQ (after.currentChord, "F");
    EXPECT_EQ (after.entryCount, 7);
    EXPECT_EQ (after.repeatCount, 3);
    EXPECT_EQ (after.beatInChord, 5.0);
}
