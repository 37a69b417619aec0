/*
 * Tests StateReader::readTree, the processor's own reader for JUCE's ValueTree stream form,
 * against juce::ValueTree::readFromData. The inputs are real writer states, hand-built streams
 * with every var kind and odd layouts, every truncation of these, single- and multi-byte damage to
 * them, and the fuzzer's seed files. Each input is compared with the strict sameTree whenever
 * readTree's ReadReport shows that JUCE's reader would meet no huge stated count, no excess
 * nesting and no negated lowest int. Further tests pin behaviour JUCE's reader lacks: nesting,
 * property and name limits, claimed sizes that allocate nothing ahead of the data, bounded
 * conversion of odd value kinds during restore, and re-encoding of malformed UTF-8.
 */
#include "engine/StateReader.h"
#include "engine/TonvelProcessor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace
{
//==============================================================================
/** The var kind as the stream records it; var's own operator== converts between kinds. */
int kindOf (const juce::var& v)
{
    if (v.isVoid())
        return 0;
    if (v.isInt())
        return 1;
    if (v.isBool())
        return 2;
    if (v.isDouble())
        return 4;
    if (v.isString())
        return 5;
    if (v.isInt64())
        return 6;
    if (v.isArray())
        return 7;
    if (v.isBinaryData())
        return 8;
    // Any other var kind gets -1.
    return -1;
}

/** JUCE's reader keeps malformed UTF-8 raw; ours writes it afresh, as String's decoding constructor does. */
juce::String wellFormed (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto bytes = (int) text.getNumBytesAsUTF8();

    // Well-formed text is returned untouched, so only malformed input changes.
    if (juce::CharPointer_UTF8::isValidString (raw, bytes))
        return text;

    // Passing the byte length to the decoding constructor rebuilds the text as well-formed UTF-8,
    // the form readTree is expected to produce.
    return juce::String (juce::CharPointer_UTF8 (raw), (size_t) bytes);
}

::testing::AssertionResult sameVar (const juce::var& a, const juce::var& b)
{
    // Kinds are compared first, so the casts and pointer accesses below always see two values of
    // the same kind.
    if (kindOf (a) != kindOf (b))
        return ::testing::AssertionFailure() << "kinds " << kindOf (a) << " and " << kindOf (b);

    if (a.isDouble())
    {
        // Doubles are compared bit for bit, so -0.0 differs from 0.0 and a NaN matches an
        // identical NaN, where == would give the opposite in both cases.
        const double x = a, y = b;
        if (std::memcmp (&x, &y, sizeof (double)) != 0)
            return ::testing::AssertionFailure() << "doubles " << x << " and " << y;
        return ::testing::AssertionSuccess();
    }

    if (a.isArray())
    {
        // Both pointers exist because the kind check above already matched both sides as arrays.
        const auto& x = *a.getArray();
        const auto& y = *b.getArray();

        if (x.size() != y.size())
            return ::testing::AssertionFailure() << "array sizes " << x.size() << " and " << y.size();

        // Elements are compared recursively, and the failing index is added to the message on the
        // way out.
        for (int i = 0; i < x.size(); ++i)
            if (auto r = sameVar (x.getReference (i), y.getReference (i)); ! r)
                return r << " in array element " << i;

        return ::testing::AssertionSuccess();
    }

    if (a.isBinaryData())
    {
        // MemoryBlock's own comparison hands null pointers to memcmp for empty blocks.
        const auto& x = *a.getBinaryData();
        const auto& y = *b.getBinaryData();

        if (x.getSize() != y.getSize() || (! x.isEmpty() && std::memcmp (x.getData(), y.getData(), x.getSize()) != 0))
            return ::testing::AssertionFailure() << "binary blocks differ";

        return ::testing::AssertionSuccess();
    }

    if (a.isString())
    {
        // Only b, JUCE's value, is passed through wellFormed, because ours is expected to be
        // re-encoded already.
        if (a.toString() != wellFormed (b.toString()))
            return ::testing::AssertionFailure() << "texts " << a.toString() << " and " << b.toString();

        return ::testing::AssertionSuccess();
    }

    if (! a.equalsWithSameType (b))
        return ::testing::AssertionFailure() << "values " << a.toString() << " and " << b.toString();

    return ::testing::AssertionSuccess();
}

/** Trees equal in type, property order, value kinds and bits, and children: stricter than isEquivalentTo.
    The second tree is JUCE's; its malformed text is compared in the form ours gives it. */
::testing::AssertionResult sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
{
    if (a.isValid() != b.isValid())
        return ::testing::AssertionFailure() << "validity " << a.isValid() << " and " << b.isValid();

    // Two invalid trees count as equal, which covers blocks that both readers reject.
    if (! a.isValid())
        return ::testing::AssertionSuccess();

    if (a.getType().toString() != wellFormed (b.getType().toString()) || a.getNumProperties() != b.getNumProperties())
        return ::testing::AssertionFailure() << "type or property count differs";

    for (int i = 0; i < a.getNumProperties(); ++i)
    {
        const auto name = a.getPropertyName (i);

        // Each side's own property name is used for the lookup below, because JUCE's name may
        // still be malformed while ours is re-encoded.
        const auto theirs = b.getPropertyName (i);

        if (name.toString() != wellFormed (theirs.toString()))
            return ::testing::AssertionFailure() << "property order differs at " << i;

        if (auto r = sameVar (a[name], b[theirs]); ! r)
            return r << " in property " << name.toString();
    }

    if (a.getNumChildren() != b.getNumChildren())
        return ::testing::AssertionFailure() << "child counts " << a.getNumChildren() << " and " << b.getNumChildren();

    // Children are compared recursively in order, and each level adds its index and type, so the
    // message traces the path out from the failing node.
    for (int i = 0; i < a.getNumChildren(); ++i)
        if (auto r = sameTree (a.getChild (i), b.getChild (i)); ! r)
            return r << " in child " << i << " of " << a.getType().toString();

    return ::testing::AssertionSuccess();
}

/** JUCE's reader allocates what the stream claims and recurses freely: only call it where that is harmless. */
bool juceCanRead (const StateReader::ReadReport& report)
{
    // A largest stated count of at most 1 << 16 (65536), nesting within StateReader's limit and no
    // negated lowest int are the conditions under which JUCE's reader is called here.
    return report.largestStatedCount <= (1 << 16) && report.deepestNesting <= StateReader::maxNestingDepth && ! report.negatedLowestInt;
}

/** Compares both readers on one block wherever JUCE's is safe; returns whether it was compared. */
bool expectSameAsJuce (const juce::MemoryBlock& block, const juce::String& what)
{
    StateReader::ReadReport report;
    // Our reader runs first because only its report can tell whether JUCE's reader may be called
    // on this block.
    const auto ours = StateReader::readTree (block.getData(), (int) block.getSize(), &report);

    // Returns false without calling JUCE's reader, so callers that need every block compared wrap
    // this in EXPECT_TRUE.
    if (! juceCanRead (report))
        return false;

    const auto theirs = juce::ValueTree::readFromData (block.getData(), block.getSize());
    EXPECT_TRUE (sameTree (ours, theirs)) << what;
    return true;
}

template <typename Element>
juce::Array<Element> listOf (std::initializer_list<Element> items)
{
    return juce::Array<Element> (items);
}

juce::MemoryBlock stateOf (TonvelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Uses JUCE's writer, so these blocks are in the library's stream form even for trees the
// processor would never write.
juce::MemoryBlock blockOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

/** Real states from the real writer: the default song, a varied one and one with absurd values. */
juce::Array<juce::MemoryBlock> writerBlocks()
{
    juce::Array<juce::MemoryBlock> blocks;

    {
        TonvelProcessor p;
        blocks.add (stateOf (p));
    }

    {
        TonvelProcessor p;
        p.loop = true;
        p.numNext = 4;
        p.modulesEnabled = true;
        // The literal is split because a hex escape takes every hex digit that follows, so the "5"
        // here, and the "f" of "frain" below, would otherwise become part of the escape.
        p.setSingleChords (listOf<Chord> ({ { juce::CharPointer_UTF8 ("F\xe2\x99\xaf"
                                                                      "m7\xe2\x99\xad"
                                                                      "5"),
                                              1.5 },
                                            { "", 0.25 },
                                            { "Gsus4", 3.0 } }));
        p.setModules (listOf<Module> ({ { "Intro", listOf<Chord> ({ { "Am", 1.0 } }) },
                                        { juce::CharPointer_UTF8 ("R\xc3\xa9"
                                                                  "frain"),
                                          listOf<Chord> ({ { "C", 2.0 }, { "G/B", 0.5 } }) },
                                        { "", {} } }));
        // Module index 7 points past the three modules; the writer stores it anyway.
        p.setArrangement (listOf<Step> ({ { 0, 1 }, { 1, 4 }, { 2, 2 }, { 7, 1 } }));
        blocks.add (stateOf (p));
    }

    {
        TonvelProcessor p;
        const auto inf = std::numeric_limits<double>::infinity();
        // NaN, the infinities, extreme magnitudes and the int limits below test that doubles and
        // ints survive the stream bit for bit.
        p.setSingleChords (listOf<Chord> ({ { "nan", std::nan ("") }, { "inf", inf }, { "-inf", -inf }, { "neg", -1.5 }, { "huge", 1.0e300 }, { "zero", 0.0 } }));
        p.setModules (listOf<Module> ({ { "M", listOf<Chord> ({ { "x", 1.0e-300 } }) } }));
        p.setArrangement (listOf<Step> ({ { std::numeric_limits<int>::min(), std::numeric_limits<int>::max() },
                                          { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() } }));
        blocks.add (stateOf (p));
    }

    {
        TonvelProcessor p;
        p.setSingleChords ({});
        p.setModules ({});
        p.setArrangement ({});
        // A state with all three lists emptied.
        blocks.add (stateOf (p));
    }

    return blocks;
}

/** Trees the writer never makes but JUCE's stream holds: every value kind, duplicates, empty names. */
juce::Array<juce::MemoryBlock> otherFormBlocks()
{
    juce::Array<juce::MemoryBlock> blocks;

    // One property for each value kind, plus -0.0, an empty string, an empty binary block, a
    // nested array holding a void, a void and an undefined value.
    juce::ValueTree kinds ("Kinds");
    kinds.setProperty ("i", -7, nullptr);
    kinds.setProperty ("big", (juce::int64) 1 << 40, nullptr);
    kinds.setProperty ("d", -0.0, nullptr);
    kinds.setProperty ("t", true, nullptr);
    kinds.setProperty ("f", false, nullptr);
    kinds.setProperty ("s", juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac")), nullptr);
    kinds.setProperty ("empty", juce::String(), nullptr);
    kinds.setProperty ("bin", juce::MemoryBlock ("\0\1\2\3", 4), nullptr);
    kinds.setProperty ("nobin", juce::MemoryBlock(), nullptr);
    kinds.setProperty ("arr", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0, juce::var() } }, nullptr);
    kinds.setProperty ("void", juce::var(), nullptr);
    kinds.setProperty ("undef", juce::var::undefined(), nullptr);
    kinds.appendChild (juce::ValueTree ("Child"), nullptr);
    blocks.add (blockOf (kinds));

    // A string value without its terminating zero, then a second tree behind the root.
    juce::MemoryOutputStream raw;
    raw.writeString ("R");
    // Three properties are announced: "a", "a" again and the empty name.
    raw.writeCompressedInt (3);
    raw.writeString ("a");
    raw.writeCompressedInt (3);
    raw.writeByte (5);
    raw.write ("xy", 2);
    raw.writeString ("a"); // same name again: replaces the first value in place
    raw.writeCompressedInt (5);
    raw.writeByte (1);
    raw.writeInt (42);
    raw.writeString (""); // an empty name is skipped without reading a value
    // Two children are announced, but only "C" is given before the empty type ends the list.
    raw.writeCompressedInt (2);
    raw.writeString ("C");
    raw.writeCompressedInt (0);
    raw.writeCompressedInt (0);
    raw.writeByte (0); // an empty child type ends the children
    raw.writeString ("Behind");
    blocks.add (raw.getMemoryBlock());

    // A negative property count ends the tree before its children.
    juce::MemoryOutputStream negative;
    negative.writeString ("N");
    negative.writeCompressedInt (-1);
    negative.writeCompressedInt (1);
    negative.writeString ("C");
    blocks.add (negative.getMemoryBlock());

    return blocks;
}

// Appends the first byte of each int's storage, which holds values 0 to 255 on little-endian
// machines.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;

    for (auto v : values)
        block.append (&v, 1);

    return block;
}

/** A tree nested depth levels below the root. */
juce::MemoryBlock nestedTrees (int depth)
{
    juce::MemoryOutputStream out;

    // Writes depth + 1 trees, each with no properties and a single child except the last, which
    // has none.
    for (int i = 0; i <= depth; ++i)
    {
        out.writeString ("T");
        out.writeCompressedInt (0);
        out.writeCompressedInt (i < depth ? 1 : 0);
    }

    return out.getMemoryBlock();
}

/** A root whose one property holds arrays nested depth levels deep. */
juce::MemoryBlock nestedArrays (int depth)
{
    juce::MemoryOutputStream out;
    out.writeString ("T");
    out.writeCompressedInt (1);
    out.writeString ("a");

    // Each pass opens one more array level inside the previous one.
    for (int i = 0; i < depth; ++i)
    {
        out.writeCompressedInt (1);
        out.writeByte (7);
        out.writeCompressedInt (1);
    }

    out.writeCompressedInt (0);
    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** A root with the given number of properties, each named by its index. */
juce::MemoryBlock manyProperties (int count)
{
    juce::MemoryOutputStream out;
    out.writeString ("T");
    out.writeCompressedInt (count);

    // Property names are all distinct, so every property is kept and none replaces an earlier one.
    for (int i = 0; i < count; ++i)
    {
        out.writeString ("p" + juce::String (i));
        out.writeCompressedInt (0);
    }

    out.writeCompressedInt (0);
    return out.getMemoryBlock();
}

/** A root with count children of distinct type names. */
juce::MemoryBlock manyTypeNames (int count)
{
    juce::MemoryOutputStream out;
    out.writeString ("T");
    out.writeCompressedInt (0);
    out.writeCompressedInt (count);

    // Each child's type is a new name, so the count of distinct names grows by one per child on
    // top of the root's "T".
    for (int i = 0; i < count; ++i)
    {
        out.writeString ("c" + juce::String (i));
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    }

    return out.getMemoryBlock();
}
} // namespace

//==============================================================================
TEST (StateReader, ReadsWhatTheWriterWritesAsJuceDoes)
{
    auto blocks = writerBlocks();
    blocks.addArray (otherFormBlocks());

    // Each of these blocks must actually be compared, not skipped as beyond JUCE's reader.
    for (int i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE (expectSameAsJuce (blocks[i], "block " + juce::String (i)));

    // The writer's own output reads back to the tree that was written.
    TonvelProcessor p;
    const auto block = stateOf (p);
    // The report pointer is optional; this read passes none.
    const auto tree = StateReader::readTree (block.getData(), (int) block.getSize());
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "Tonvel");
    EXPECT_EQ (tree.getNumChildren(), 3);
}

TEST (StateReader, TruncatedBlocksGiveJucesPartialTree)
{
    auto blocks = writerBlocks();
    blocks.addArray (otherFormBlocks());

    for (int b = 0; b < blocks.size(); ++b)
    {
        const auto& full = blocks.getReference (b);

        // Every proper prefix of each block, from one byte up to one short of the full size, must
        // read as JUCE reads it.
        for (size_t length = 1; length < full.getSize(); ++length)
        {
            juce::MemoryBlock cut (full.getData(), length);
            EXPECT_TRUE (expectSameAsJuce (cut, "block " + juce::String (b) + " cut at " + juce::String ((int) length)));
        }
    }
}

TEST (StateReader, DamagedBlocksReadAsJuceReadsThem)
{
    auto blocks = writerBlocks();
    blocks.addArray (otherFormBlocks());
    // A fixed seed makes the random damage the same on every run.
    juce::Random random (1234);
    // compared counts damaged blocks that JUCE's reader could take; total counts all of them, and
    // the final check requires more than 90 percent to be compared.
    int compared = 0, total = 0;

    for (int b = 0; b < blocks.size(); ++b)
    {
        const auto& full = blocks.getReference (b);

        // Every single byte replaced by values that change counts, markers and lengths.
        for (size_t at = 0; at < full.getSize(); ++at)
        {
            for (const int value : { 0x00, 0x01, 0x04, 0x07, 0x08, 0x7f, 0x80, 0x84, 0xff })
            {
                auto damaged = full;
                // Damage goes into a copy, so the next value starts again from the intact block.
                static_cast<juce::uint8*> (damaged.getData())[at] = (juce::uint8) value;
                ++total;
                compared += expectSameAsJuce (damaged, "block " + juce::String (b) + " byte " + juce::String ((int) at) + " = " + juce::String (value)) ? 1 : 0;
            }
        }

        // Several random bytes at once.
        for (int round = 0; round < 300; ++round)
        {
            auto damaged = full;

            // Four random positions, which may repeat, each get a random byte.
            for (int k = 0; k < 4; ++k)
                static_cast<juce::uint8*> (damaged.getData())[random.nextInt ((int) damaged.getSize())] = (juce::uint8) random.nextInt (256);

            ++total;
            compared += expectSameAsJuce (damaged, "block " + juce::String (b) + " round " + juce::String (round)) ? 1 : 0;
        }
    }

    // Most damage leaves counts small enough for JUCE's reader to take part.
    EXPECT_GT (compared, total * 9 / 10);
}

TEST (StateReader, ClaimedSizesAllocateNothingAheadOfTheData)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock block;
        bool valid;
        int children;
    };

    // Each case gives the expected validity and root child count. The name cases stop one below
    // maxDistinctNames because the root's "T" also counts as a name.
    const Case cases[] = {
        // "R", no properties, 2^31-1 children, then the data ends.
        { "huge child count", bytes ({ 'R', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f }), true, 0 },
        { "huge child count, one child", bytes ({ 'R', 0, 0, 4, 0xff, 0xff, 0xff, 0x7f, 'C', 0, 0, 0 }), true, 1 },
        { "lowest int child count", bytes ({ 'R', 0, 0, 0x84, 0, 0, 0, 0x80, 'C', 0, 0, 0 }), true, 0 },
        // One property "b" whose binary value claims 2^31-1 bytes.
        { "huge binary", bytes ({ 'R', 0, 1, 1, 'b', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 }), true, 0 },
        { "huge string", bytes ({ 'R', 0, 1, 1, 's', 0, 4, 0xff, 0xff, 0xff, 0x7f, 5, 'a', 'b' }), true, 0 },
        // 2^31-1 properties announced, then the data ends.
        { "huge property count", bytes ({ 'R', 0, 4, 0xff, 0xff, 0xff, 0x7f }), true, 0 },
        // An array claiming 2^31-1 elements: JUCE would append that many voids.
        { "huge array count", bytes ({ 'R', 0, 1, 1, 'a', 0, 1, 9, 7, 4, 0xff, 0xff, 0xff, 0x7f }), false, 0 },
        { "small array count past the end", bytes ({ 'R', 0, 1, 1, 'a', 0, 1, 9, 7, 1, 0x10 }), true, 0 },
        // JUCE's comparison of the two values would pass null pointers to memcmp.
        { "two empty blocks under one name", bytes ({ 'R', 0, 1, 2, 'b', 0, 1, 1, 8, 'b', 0, 1, 1, 8, 0 }), false, 0 },
        { "empty block replaced under one name", bytes ({ 'R', 0, 1, 2, 'b', 0, 1, 1, 8, 'b', 0, 1, 2, 8, 9, 0 }), true, 0 },
        { "trees at the depth limit", nestedTrees (StateReader::maxNestingDepth), true, 1 },
        { "trees past the depth limit", nestedTrees (StateReader::maxNestingDepth + 1), false, 0 },
        { "deep trees", nestedTrees (100000), false, 0 },
        { "arrays at the depth limit", nestedArrays (StateReader::maxNestingDepth), true, 0 },
        { "arrays past the depth limit", nestedArrays (StateReader::maxNestingDepth + 1), false, 0 },
        { "deep arrays", nestedArrays (100000), false, 0 },
        { "properties at the limit", manyProperties (StateReader::maxPropertiesPerTree), true, 0 },
        { "properties past the limit", manyProperties (StateReader::maxPropertiesPerTree + 1), false, 0 },
        { "names at the limit", manyTypeNames (StateReader::maxDistinctNames - 1), true, StateReader::maxDistinctNames - 1 },
        { "names past the limit", manyTypeNames (StateReader::maxDistinctNames), false, 0 },
    };

    for (const auto& c : cases)
    {
        // Timing each read under a second shows that stated sizes drive neither allocation nor
        // loop length beyond the bytes actually present.
        const auto start = std::chrono::steady_clock::now();
        StateReader::ReadReport report;
        const auto tree = StateReader::readTree (c.block.getData(), (int) c.block.getSize(), &report);
        const auto elapsed = std::chrono::steady_clock::now() - start;

        EXPECT_EQ (tree.isValid(), c.valid) << c.what;
        EXPECT_EQ (tree.getNumChildren(), c.children) << c.what;
        EXPECT_LT (elapsed, std::chrono::seconds (1)) << c.what;

        // Where JUCE's reader can take the block, the trees agree.
        if (c.valid && juceCanRead (report))
        {
            EXPECT_TRUE (sameTree (tree, juce::ValueTree::readFromData (c.block.getData(), c.block.getSize()))) << c.what;
        }
    }

    // A binary value that claims 2^31-1 bytes but has three keeps just those three bytes.
    const auto huge = bytes ({ 'R', 0, 1, 1, 'b', 0, 4, 0xff, 0xff, 0xff, 0x7f, 8, 1, 2, 3 });
    const auto tree = StateReader::readTree (huge.getData(), (int) huge.getSize());
    EXPECT_EQ (tree["b"].getBinaryData()->getSize(), 3u);
}

TEST (StateReader, BlocksPastTheLimitsChangeNothing)
{
    TonvelProcessor p;
    p.setSingleChords (listOf<Chord> ({ { "Keep", 3.0 } }));
    p.numNext = 3;
    const auto before = stateOf (p);

    // Deep trees, deep arrays, too many properties and an empty block must each leave the state
    // byte-identical, so a rejected read applies nothing.
    for (const auto& block : { nestedTrees (100000), nestedArrays (1000), manyProperties (1000), juce::MemoryBlock() })
    {
        p.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (stateOf (p), before);
    }
}

TEST (StateReader, SeedCorpusStatesReadAsJuceReadsThem)
{
    // The fuzzer's seeds are states written by earlier builds; they must keep reading the same.
    const juce::File corpus (juce::String (TONVELA_SOURCE_DIR) + "/fuzz/corpus");
    const auto files = corpus.findChildFiles (juce::File::findFiles, false);
    // An empty corpus fails instead of passing with nothing checked.
    ASSERT_FALSE (files.isEmpty());

    for (const auto& file : files)
    {
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        EXPECT_TRUE (expectSameAsJuce (block, file.getFileName()));
        // Every seed must also read as a valid tree, not merely match JUCE's result.
        EXPECT_TRUE (StateReader::readTree (block.getData(), (int) block.getSize()).isValid()) << file.getFileName();
    }
}

TEST (StateReader, OtherValueKindsConvertAsVarDoesWithoutItsUndefinedCases)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();

    struct Case
    {
        juce::var value;
        // Out-of-range doubles clamp to the int limits and NaN gives 0, where a plain C++
        // conversion from double to int would be undefined; 2.7 and -2.7 truncate toward zero to 2
        // and -2.
        int asIndex; // moduleIndex, as var's int conversion gives it
        bool asSwitch; // loop, as var's bool conversion gives it
        juce::String asName;
    };

    // Strings convert through their leading digits, as " 42x" gives 42 and "yes" gives 0; only the
    // empty string gives false; and the int64 2^40 gives index 0.
    const Case cases[] = {
        { 2.7, 2, true, "2.7" },
        { -2.7, -2, true, "-2.7" },
        { 1.0e300, std::numeric_limits<int>::max(), true, juce::var (1.0e300).toString() },
        { -std::numeric_limits<double>::infinity(), std::numeric_limits<int>::min(), true, juce::var (-std::numeric_limits<double>::infinity()).toString() },
        { nan, 0, true, "nan" },
        { "-2147483648", std::numeric_limits<int>::min(), true, "-2147483648" },
        { " 42x", 42, true, " 42x" },
        { "yes", 0, true, "yes" },
        { "", 0, false, "" },
        { (juce::int64) 1 << 40, 0, true, "1099511627776" },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree root ("Tonvel");
        root.setProperty ("loop", c.value, nullptr);
        // One minimal tree puts the same value into loop, both step fields and the chord name, so
        // one restore checks all three conversions.
        juce::ValueTree steps ("Arrangement"), step ("Step"), single ("SingleChords"), chord ("Chord");
        step.setProperty ("moduleIndex", c.value, nullptr);
        step.setProperty ("repeatCount", c.value, nullptr);
        steps.appendChild (step, nullptr);
        chord.setProperty ("name", c.value, nullptr);
        single.appendChild (chord, nullptr);
        root.appendChild (single, nullptr);
        root.appendChild (steps, nullptr);

        TonvelProcessor p;
        const auto block = blockOf (root);
        p.setStateInformation (block.getData(), (int) block.getSize());

        const auto what = c.value.toString();
        EXPECT_EQ (p.getArrangement()[0].moduleIndex, c.asIndex) << what;
        // repeatCount is raised to at least 1, so -2 and 0 become 1 while 2 stays 2.
        EXPECT_EQ (p.getArrangement()[0].repeatCount, juce::jmax (1, c.asIndex)) << what;
        EXPECT_EQ (p.loop.load(), c.asSwitch) << what;
        EXPECT_EQ (p.getSingleChords()[0].name, c.asName) << what;
    }
}

TEST (StateReader, MalformedTextIsWrittenAfreshSoThatStringFunctionsStayInside)
{
    // A value cut off inside a four-byte sequence, and a type name with a stray continuation byte.
    const auto block = bytes ({ 'R', 0x80, 'x', 0, 1, 1, 'n', 0, 1, 3, 5, 'a', 0xf4, 0 });
    const auto tree = StateReader::readTree (block.getData(), (int) block.getSize());
    ASSERT_TRUE (tree.isValid());

    // Both the type name and the property value must come out as well-formed UTF-8.
    for (const auto& text : { tree.getType().toString(), tree["n"].toString() })
    {
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8())) << text;
        EXPECT_EQ (text.trim(), text.trim().trim()); // walks the text; overran the buffer before
    }

    // Well-formed text keeps its exact bytes.
    const auto good = bytes ({ 'R', 0, 1, 1, 'n', 0, 1, 5, 5, 'a', 0xc3, 0xa9, 0, 0 });
    // Well-formed text is not re-encoded, so its exact bytes survive the read.
    EXPECT_EQ (StateReader::readTree (good.getData(), (int) good.getSize())["n"].toString(), juce::String (juce::CharPointer_UTF8 ("a\xc3\xa9")));
}
