// Reads and writes Tonvela's state in an Ardour session file, for the DAW test.
//
// Ardour keeps a VST3 plug-in's state as the base64 text of a VST3 preset stream
// (<chunk> under the plug-in's <vst3> node). Its "Comp" entry holds what the
// component wrote: Tonvela's tree, then the framework's private data.
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>
#include <vector>

namespace
{
//==============================================================================
struct ChordSpec
{
    // Shown as the chord's text; chordTree always stores it as a string, whatever the ValueForm.
    juce::String name;
    // Length in bars, fractional allowed (testSong uses 0.5 and 2.5); number() stores it as a
    // double or as its decimal text.
    double bars;
};

// A named chord list, written as one "Module" node whose Chord children sit directly under it,
// with no wrapper node.
struct ModuleSpec
{
    juce::String name;
    // May be empty, as testSong's "Empty" module is, which gives a Module node with no children.
    std::vector<ChordSpec> chords;
};

struct StepSpec
{
    // Index into SongSpec::modules, written as given with no range check here.
    int moduleIndex;
    // How many times the step plays its module.
    int repeatCount;
};

/** A song and its settings, as TonvelProcessor keeps them. */
struct SongSpec
{
    // The fields are in the order that the brace lists in defaultSong and testSong fill, so
    // reordering them changes what those lists mean.
    bool loop;
    int numNext;
    bool modulesEnabled;
    std::vector<ChordSpec> singleChords;
    std::vector<ModuleSpec> modules;
    std::vector<StepSpec> arrangement;
};

// It has to match the processor's start-up state byte for byte, because checkDefault compares tree
// bytes: loop off, numNext 1 and modules off agree with the processor's atomics. The four two-bar
// chords serve as the single list and as module "Verse", which one step plays once.
SongSpec defaultSong()
{
    const std::vector<ChordSpec> chords { { "Cmaj7", 2.0 }, { "Am7", 2.0 }, { "Fmaj7", 2.0 }, { "G7", 2.0 } };
    // The aggregate order is loop, numNext, modulesEnabled, single chords, modules, arrangement.
    return { false, 1, false, chords, { { "Verse", chords } }, { { 0, 1 } } };
}

/** The song this test writes: every setting away from its default, UTF-8 names,
    fractional lengths, an empty module and a module played twice. */
SongSpec testSong()
{
    const juce::String chorus (juce::CharPointer_UTF8 ("Refr\xc3\xa3o"));
    const juce::String halfDiminished (juce::CharPointer_UTF8 ("F\xe2\x99\xafm7\xe2\x99\xad"
                                                               "5"));

    // numNext 4 is the top of the 1..4 range. Module 1 is played by two steps (x4 and x2), and the
    // third step plays the empty module.
    return { true,
             4,
             true,
             { { "Dm9", 1.0 }, { "G13", 0.5 }, { "C6/9", 2.5 } },
             { { "Intro", { { "E7#9", 4.0 } } },
               { chorus, { { halfDiminished, 1.5 }, { "B7", 1.5 }, { "Em", 1.0 } } },
               { "Empty", {} } },
             { { 0, 1 }, { 1, 4 }, { 2, 1 }, { 1, 2 } } };
}

//==============================================================================
/** How the tree stores its numbers: as the processor writes them, or all as text,
    the way a hand-edited state might hold them. */
enum class ValueForm
{
    // The number or bool is stored as that type, the way the processor's own save writes it.
    typed,
    // Numbers become decimal strings and flags become "true" or "false", so a load must parse
    // them.
    text
};

// In text form, for example, 4 becomes "4".
juce::var number (int value, ValueForm form)
{
    return form == ValueForm::typed ? juce::var (value) : juce::var (juce::String (value));
}

// In text form, for example, 2.5 becomes "2.5".
juce::var number (double value, ValueForm form)
{
    return form == ValueForm::typed ? juce::var (value) : juce::var (juce::String (value));
}

juce::var flag (bool value, ValueForm form)
{
    // The text is spelled out so that the text form never holds a bool var.
    return form == ValueForm::typed ? juce::var (value) : juce::var (value ? "true" : "false");
}

juce::ValueTree chordTree (const ChordSpec& chord, ValueForm form)
{
    juce::ValueTree tree ("Chord");
    tree.setProperty ("name", chord.name, nullptr);
    tree.setProperty ("bars", number (chord.bars, form), nullptr);
    return tree;
}

/** The tree in the layout of TonvelProcessor::getStateInformation. */
juce::ValueTree songTree (const SongSpec& song, ValueForm form)
{
    // Property and child order decide what writeToStream emits, so this order must stay the
    // processor's for checkDefault's byte comparison to pass.
    juce::ValueTree root ("Tonvel");
    root.setProperty ("loop", flag (song.loop, form), nullptr);
    root.setProperty ("numNext", number (song.numNext, form), nullptr);
    root.setProperty ("modulesEnabled", flag (song.modulesEnabled, form), nullptr);

    // The group node is appended even when the list is empty, so every song has the same three
    // child nodes.
    juce::ValueTree single ("SingleChords");

    for (const auto& chord : song.singleChords)
        single.appendChild (chordTree (chord, form), nullptr);

    root.appendChild (single, nullptr);

    juce::ValueTree modules ("Modules");

    for (const auto& module : song.modules)
    {
        juce::ValueTree moduleTree ("Module");
        moduleTree.setProperty ("name", module.name, nullptr);

        for (const auto& chord : module.chords)
            moduleTree.appendChild (chordTree (chord, form), nullptr);

        modules.appendChild (moduleTree, nullptr);
    }

    root.appendChild (modules, nullptr);

    juce::ValueTree steps ("Arrangement");

    for (const auto& step : song.arrangement)
    {
        juce::ValueTree stepTree ("Step");
        stepTree.setProperty ("moduleIndex", number (step.moduleIndex, form), nullptr);
        stepTree.setProperty ("repeatCount", number (step.repeatCount, form), nullptr);
        steps.appendChild (stepTree, nullptr);
    }

    root.appendChild (steps, nullptr);
    return root;
}

// ValueTree's binary form, the same bytes that are compared against each chunk's treeData.
juce::MemoryBlock treeBytes (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

//==============================================================================
/** A VST3 preset stream: header, the entries' data, and the list of entries. */
struct Preset
{
    // One record of the stream's entry list: a four-character id and that entry's bytes.
    struct Entry
    {
        juce::String id;
        juce::MemoryBlock data;
    };

    // Kept as read so that writePreset writes back the same version.
    juce::int32 version = 1;
    juce::String classId;
    std::vector<Entry> entries;
};

// 4 bytes of "VST3", a 4-byte version, the 32-byte class ID and an 8-byte list offset: 4 + 4 + 32
// + 8 = 48.
constexpr int presetHeaderSize = 48;
constexpr int presetClassIdSize = 32;

// Checks the header, seeks to the entry list that the header points to, then copies each entry's
// bytes. Any failed check sets error and yields nothing, so no partly read preset is returned.
std::optional<Preset> readPreset (const juce::MemoryBlock& block, juce::String& error)
{
    // Signed 64-bit, so it compares directly with the stream's int64 offsets.
    const auto size = (juce::int64) block.getSize();
    juce::MemoryInputStream in (block, false);
    // The fifth byte stays zero, so the String built from it ends after four characters.
    char magic[5] = {};

    // The size check comes first, so the header fields read next lie inside the block.
    if (size < presetHeaderSize || in.read (magic, 4) != 4 || juce::String (magic) != "VST3")
    {
        error = "not a VST3 preset stream";
        return std::nullopt;
    }

    Preset preset;
    preset.version = in.readInt();

    // One byte more than the field, left zero to end the string.
    char classId[presetClassIdSize + 1] = {};
    in.read (classId, presetClassIdSize);
    preset.classId = classId;

    const auto listOffset = in.readInt64();
    char listMagic[5] = {};

    // The list must start after the header and leave room for its 4-byte "List" tag and 4-byte
    // count.
    if (listOffset < presetHeaderSize || listOffset + 8 > size
        || ! in.setPosition (listOffset) || in.read (listMagic, 4) != 4 || juce::String (listMagic) != "List")
    {
        error = "no entry list in the preset stream";
        return std::nullopt;
    }

    const auto count = in.readInt();

    // Each list record is 20 bytes (4-byte id, 8-byte offset, 8-byte length); with 2 entries, for
    // example, listOffset + 8 + 40 must not pass the end. The int64 cast keeps the product from
    // overflowing int.
    if (count < 0 || listOffset + 8 + (juce::int64) count * 20 > size)
    {
        error = "entry list past the end of the preset stream";
        return std::nullopt;
    }

    for (int i = 0; i < count; ++i)
    {
        char id[5] = {};
        in.read (id, 4);
        const auto offset = in.readInt64();
        const auto length = in.readInt64();

        // Every entry's data must lie in the area between the header and the list.
        if (offset < presetHeaderSize || length < 0 || offset + length > listOffset)
        {
            error = "entry " + juce::String (id) + " lies outside the preset data";
            return std::nullopt;
        }

        // The bytes are copied out of block, so the preset does not depend on block living on.
        preset.entries.push_back ({ id, juce::MemoryBlock (static_cast<const char*> (block.getData()) + offset, (size_t) length) });
    }

    return preset;
}

/** Lays the entries out back to back after the header, as Ardour writes them. */
juce::MemoryBlock writePreset (const Preset& preset)
{
    // The entries are laid back to back after the header. With entries of 100 and 20 bytes, for
    // example, they start at 48 and 148 and the list at 168.
    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (preset.version);
    // Exactly the 32-byte field that readPreset reads back.
    out.write (preset.classId.toRawUTF8(), presetClassIdSize);

    // The header needs the list offset before any data is written, so a first pass sums the sizes.
    juce::int64 offset = presetHeaderSize;

    for (const auto& entry : preset.entries)
        offset += (juce::int64) entry.data.getSize();

    out.writeInt64 (offset);

    for (const auto& entry : preset.entries)
        out.write (entry.data.getData(), entry.data.getSize());

    out.write ("List", 4);
    out.writeInt ((int) preset.entries.size());
    // A second pass gives each entry the offset it got in the data pass, in the same order.
    offset = presetHeaderSize;

    for (const auto& entry : preset.entries)
    {
        out.write (entry.id.toRawUTF8(), 4);
        out.writeInt64 (offset);
        out.writeInt64 ((juce::int64) entry.data.getSize());
        offset += (juce::int64) entry.data.getSize();
    }

    return out.getMemoryBlock();
}

//==============================================================================
/** One Tonvela instance's chunk in a session file, taken apart. */
struct TonvelaChunk
{
    // The text as it stood in the session file; writeSong searches for it and checkSong compares
    // with it.
    juce::String base64;
    Preset preset;
    // Position of the "Comp" entry in preset.entries, where encodeWithTree puts a new tree.
    size_t componentEntry = 0;
    juce::ValueTree tree;
    juce::MemoryBlock treeData; ///< the bytes the tree was read from
    juce::MemoryBlock trailer; ///< what follows the tree: the framework's private data
};

// Undoes the layers in turn: base64, preset stream, class ID check, the first "Comp" entry, then
// the tree. Whatever follows the tree in that entry is kept as the trailer.
std::optional<TonvelaChunk> decodeChunk (const juce::String& base64, const juce::String& uniqueId, juce::String& error)
{
    TonvelaChunk chunk;
    chunk.base64 = base64;

    juce::MemoryOutputStream decoded;

    if (! juce::Base64::convertFromBase64 (decoded, base64))
    {
        error = "the chunk is not base64";
        return std::nullopt;
    }

    auto preset = readPreset (decoded.getMemoryBlock(), error);

    if (! preset)
        return std::nullopt;

    // The preset's class ID must equal the unique-id attribute that the session gave its
    // processor.
    if (preset->classId != uniqueId)
    {
        error = "the chunk names class " + preset->classId + ", the processor " + uniqueId;
        return std::nullopt;
    }

    chunk.preset = std::move (*preset);
    const auto& entries = chunk.preset.entries;
    const auto component = std::find_if (entries.begin(), entries.end(), [] (const auto& e)
                                         { return e.id == "Comp"; });

    if (component == entries.end())
    {
        error = "the chunk has no component state";
        return std::nullopt;
    }

    chunk.componentEntry = (size_t) std::distance (entries.begin(), component);
    const auto& data = component->data;
    juce::MemoryInputStream in (data, false);
    // Reading leaves the stream just past the tree, and that position is where the entry is split.
    chunk.tree = juce::ValueTree::readFromStream (in);

    if (! chunk.tree.isValid())
    {
        error = "the component state holds no readable tree";
        return std::nullopt;
    }

    const auto treeSize = (size_t) in.getPosition();
    chunk.treeData = juce::MemoryBlock (data.getData(), treeSize);
    chunk.trailer = juce::MemoryBlock (static_cast<const char*> (data.getData()) + treeSize, data.getSize() - treeSize);
    return chunk;
}

/** The same chunk with another tree in place of Tonvela's, the private data kept. */
juce::String encodeWithTree (const TonvelaChunk& chunk, const juce::ValueTree& tree)
{
    // Works on a copy, so the chunk keeps its original preset. Only the Comp data changes;
    // writePreset recomputes every offset, so a tree of another length still fits.
    auto preset = chunk.preset;
    auto& data = preset.entries[chunk.componentEntry].data;
    data = treeBytes (tree);
    data.append (chunk.trailer.getData(), chunk.trailer.getSize());

    const auto block = writePreset (preset);
    return juce::Base64::toBase64 (block.getData(), block.getSize());
}

//==============================================================================
struct SessionFile
{
    juce::File file;
    juce::String text;
    std::vector<TonvelaChunk> chunks; ///< in document order
};

// Walks the XML depth first, parent before children, so matches are found in document order. A
// match without a chunk is still recorded, with empty text, so that readSession can report it.
void collectChunkTexts (const juce::XmlElement& element, juce::Array<std::pair<juce::String, juce::String>>& found)
{
    if (element.hasTagName ("Processor") && element.getStringAttribute ("type") == "vst3"
        && element.getStringAttribute ("name") == "Tonvela")
    {
        const auto* vst3 = element.getChildByName ("vst3");
        const auto* chunk = vst3 != nullptr ? vst3->getChildByName ("chunk") : nullptr;
        found.add ({ element.getStringAttribute ("unique-id"), chunk != nullptr ? chunk->getAllSubText().trim() : juce::String() });
    }

    for (const auto* child : element.getChildIterator())
        collectChunkTexts (*child, found);
}

// All or nothing: one unreadable chunk fails the whole session, and error names the first problem
// met.
std::optional<SessionFile> readSession (const juce::File& file, juce::String& error)
{
    SessionFile session { file, file.loadFileAsString(), {} };
    const auto xml = juce::parseXML (session.text);

    if (xml == nullptr)
    {
        error = "cannot parse " + file.getFullPathName();
        return std::nullopt;
    }

    juce::Array<std::pair<juce::String, juce::String>> found;
    collectChunkTexts (*xml, found);

    if (found.isEmpty())
    {
        error = "no Tonvela VST3 processor in " + file.getFullPathName();
        return std::nullopt;
    }

    for (const auto& [uniqueId, base64] : found)
    {
        if (base64.isEmpty())
        {
            error = "a Tonvela processor has no state chunk";
            return std::nullopt;
        }

        auto chunk = decodeChunk (base64, uniqueId, error);

        if (! chunk)
            return std::nullopt;

        session.chunks.push_back (std::move (*chunk));
    }

    return session;
}

// Both trees are shown as XML, which reads more easily than a byte offset.
juce::String describeDifference (const juce::ValueTree& expected, const juce::ValueTree& actual)
{
    return "expected:\n" + expected.toXmlString() + "found:\n" + actual.toXmlString();
}

/** Index of the first byte where two blocks differ, or -1 when they are equal. */
juce::int64 firstDifference (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Only the shared prefix is scanned. Blocks of 10 and 12 bytes whose first 10 agree give 10.
    const auto common = std::min (a.getSize(), b.getSize());

    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return (juce::int64) i;

    return a.getSize() == b.getSize() ? -1 : (juce::int64) common;
}

//==============================================================================
int fail (const juce::String& message)
{
    // Returns 1 so that callers can return it straight as the exit status.
    std::cerr << "FAIL: " << message << "\n";
    return 1;
}

/** Every chunk must hold exactly the bytes the processor writes for the default song. */
int checkDefault (const SessionFile& session)
{
    // Typed form, because that is how the processor writes. Only treeData is compared, and the
    // framework's trailer is not.
    const auto expectedTree = songTree (defaultSong(), ValueForm::typed);
    const auto expected = treeBytes (expectedTree);

    for (size_t i = 0; i < session.chunks.size(); ++i)
    {
        const auto& chunk = session.chunks[i];
        const auto at = firstDifference (expected, chunk.treeData);

        if (at >= 0)
            return fail ("Tonvela #" + juce::String ((int) i + 1) + " does not hold the default song (bytes differ from "
                         + juce::String (at) + ")\n" + describeDifference (expectedTree, chunk.tree));
    }

    std::cout << "default song in " << session.chunks.size() << " Tonvela chunk(s)\n";
    return 0;
}

/** Writes the test song into the chunks: typed as the processor writes it into the
    first, as text into any further one. Saves the chunks a round trip must give back. */
int writeSong (SessionFile& session, const juce::File& expectedFile)
{
    const auto song = testSong();
    juce::StringArray expected;
    juce::String text;
    // Each search starts after the previous chunk's element, so chunks are replaced in document
    // order even when two hold the same text.
    int searchFrom = 0;

    for (size_t i = 0; i < session.chunks.size(); ++i)
    {
        const auto& chunk = session.chunks[i];
        // The first chunk gets typed values and any further one gets text values, to test parsing.
        // The expected text is always typed, because the plug-in writes typed values back when it
        // saves again.
        const auto written = encodeWithTree (chunk, songTree (song, i == 0 ? ValueForm::typed : ValueForm::text));
        expected.add (encodeWithTree (chunk, songTree (song, ValueForm::typed)));

        const auto at = session.text.indexOf (searchFrom, "<chunk>" + chunk.base64 + "</chunk>");

        if (at < 0)
            return fail ("cannot find the text of Tonvela #" + juce::String ((int) i + 1) + "'s chunk");

        text << session.text.substring (searchFrom, at) << "<chunk>" << written << "</chunk>";
        // "<chunk></chunk>" is 15 characters; adding the base64 length skips the whole element
        // that was just replaced.
        searchFrom = at + (int) juce::String ("<chunk></chunk>").length() + chunk.base64.length();
    }

    text << session.text.substring (searchFrom);

    // The expected file holds one base64 line per chunk, in document order.
    if (! session.file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8())
        || ! expectedFile.replaceWithText (expected.joinIntoString ("\n") + "\n", false, false, "\n"))
        return fail ("cannot write " + session.file.getFullPathName() + " or " + expectedFile.getFullPathName());

    std::cout << "test song written into " << session.chunks.size() << " Tonvela chunk(s)\n";
    return 0;
}

/** Every chunk must be byte for byte the one saved by writeSong. */
int checkSong (const SessionFile& session, const juce::File& expectedFile)
{
    juce::StringArray expected;
    // The trim removes the final newline, so no empty line is counted as a chunk.
    expected.addLines (expectedFile.loadFileAsString().trim());

    if ((size_t) expected.size() != session.chunks.size())
        return fail ("expected " + juce::String (expected.size()) + " Tonvela chunk(s), found " + juce::String ((int) session.chunks.size()));

    for (size_t i = 0; i < session.chunks.size(); ++i)
    {
        const auto& chunk = session.chunks[i];

        if (chunk.base64 == expected[(int) i])
            continue;

        juce::String error;
        // Decoded with the chunk's own class ID, so that only the content is compared; if decoding
        // fails, its error becomes the detail.
        const auto wanted = decodeChunk (expected[(int) i], chunk.preset.classId, error);
        const auto detail = wanted ? describeDifference (wanted->tree, chunk.tree) : error;
        // -1 also results when the trees match, meaning the difference lies in the trailer or in
        // another entry, which the message reports as outside the tree.
        const auto at = wanted ? firstDifference (wanted->treeData, chunk.treeData) : -1;

        return fail ("Tonvela #" + juce::String ((int) i + 1) + "'s chunk did not come back byte-identical"
                     + (at >= 0 ? " (tree bytes differ from " + juce::String (at) + ")" : juce::String (" (outside the tree)"))
                     + "\n" + detail);
    }

    std::cout << session.chunks.size() << " Tonvela chunk(s) came back byte-identical\n";
    return 0;
}

/** Prints each instance's tree, for the scripts that check what a session stored. */
int dump (const SessionFile& session)
{
    for (size_t i = 0; i < session.chunks.size(); ++i)
        std::cout << "Tonvela #" << (i + 1) << "\n"
                  << session.chunks[i].tree.toXmlString().toStdString();

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command (argc > 1 ? argv[1] : "");
    const auto needsExpected = command == "write-song" || command == "check-song";
    const auto needsSessionOnly = command == "check-default" || command == "dump";

    // write-song and check-song need four arguments (program, command, session, expected file) and
    // the others three. Bad usage exits 2 and failures exit 1.
    if ((! needsSessionOnly && ! needsExpected) || argc != (needsExpected ? 4 : 3))
    {
        std::cerr << "usage: tonvela_ardour_state check-default SESSION.ardour\n"
                     "       tonvela_ardour_state dump SESSION.ardour\n"
                     "       tonvela_ardour_state write-song SESSION.ardour EXPECTED\n"
                     "       tonvela_ardour_state check-song SESSION.ardour EXPECTED\n";
        return 2;
    }

    juce::String error;
    auto session = readSession (juce::File (juce::CharPointer_UTF8 (argv[2])), error);

    if (! session)
        return fail (error);

    if (command == "check-default")
        return checkDefault (*session);

    if (command == "dump")
        return dump (*session);

    const auto expectedFile = juce::File (juce::CharPointer_UTF8 (argv[3]));
    // Any command left at this point is write-song or check-song.
    return command == "write-song" ? writeSong (*session, expectedFile) : checkSong (*session, expectedFile);
}
