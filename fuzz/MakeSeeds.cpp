// Writes the fuzzer's seed corpus: saved states from the real writer, one file each.

#include "engine/TonvelProcessor.h"

#include <iostream>
#include <limits>

namespace
{
// Saves the processor's state and writes it as one file in the corpus directory. A failed write is
// only reported on stderr, and the program still returns 0.
void write (TonvelProcessor& processor, const juce::File& dir, const juce::String& name)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    if (! dir.getChildFile (name).replaceWithData (block.getData(), block.getSize()))
        std::cerr << "cannot write " << name << "\n";
}

// Builds a juce::Array from a brace list. Callers name Element explicitly where nested braces
// leave it undeducible.
template <typename Element>
juce::Array<Element> listOf (std::initializer_list<Element> items)
{
    return juce::Array<Element> (items);
}

// Fixing Element to Chord lets each {name, length} brace pair convert to a Chord.
juce::Array<Chord> chords (std::initializer_list<Chord> items) { return listOf (items); }
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tonvela_fuzz_seeds <corpus directory>\n";
        return 2;
    }

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    {
        // Each seed comes from its own new processor, so no setting leaks from one seed into the
        // next.
        TonvelProcessor p;
        write (p, dir, "default.state");
    }

    {
        TonvelProcessor p;
        p.loop = true;
        p.numNext = 4;
        p.modulesEnabled = true;
        p.setSingleChords (chords ({ { "Dm7", 1.0 }, { "G7", 1.0 }, { "Cmaj7", 2.0 } }));
        // The Outro module is empty, and the arrangement repeats the Chorus module 4 times in its
        // fifth step.
        p.setModules (listOf<Module> ({ { "Intro", chords ({ { "Am", 1.0 }, { "F", 1.0 } }) },
                                        { "Verse", chords ({ { "C", 2.0 }, { "G/B", 1.0 }, { "Am7", 1.0 }, { "Fmaj7", 2.0 } }) },
                                        { "Chorus", chords ({ { "F", 1.0 }, { "G", 1.0 }, { "Em7", 0.5 }, { "Am", 1.5 } }) },
                                        { "Outro", {} } }));
        p.setArrangement (listOf<Step> ({ { 0, 1 }, { 1, 2 }, { 2, 2 }, { 1, 1 }, { 2, 4 }, { 3, 1 } }));
        write (p, dir, "song-structure.state");
    }

    {
        TonvelProcessor p;
        p.numNext = 2;
        // The names include multi-byte UTF-8 text and an empty name, and the lengths are fractions
        // of a bar.
        p.setSingleChords (chords ({ { juce::CharPointer_UTF8 ("F\xe2\x99\xaf"
                                                               "m7\xe2\x99\xad"
                                                               "5"),
                                       0.75 },
                                     { juce::CharPointer_UTF8 ("B\xe2\x99\xad"
                                                               "13"),
                                       1.25 },
                                     { "", 0.0625 } }));
        p.setModules (listOf<Module> ({ { juce::CharPointer_UTF8 ("R\xc3\xa9"
                                                                  "frain"),
                                          chords ({ { "E", 3.0 } }) } }));
        // Module index 5 lies past the only module, so this saved state carries a step that points
        // at no module.
        p.setArrangement (listOf<Step> ({ { 0, 3 }, { 5, 1 } }));
        write (p, dir, "unicode-fractions.state");
    }

    {
        TonvelProcessor p;
        p.setSingleChords ({});
        p.setModules (listOf<Module> ({}));
        p.setArrangement (listOf<Step> ({}));
        write (p, dir, "empty-lists.state");
    }

    {
        TonvelProcessor p;
        // This seed saves NaN, infinite, negative and huge lengths, repeat counts at both int
        // limits, and a negative module index.
        const auto inf = std::numeric_limits<double>::infinity();
        p.modulesEnabled = true;
        p.setSingleChords (chords ({ { "nan", std::numeric_limits<double>::quiet_NaN() }, { "inf", inf }, { "neg", -2.0 }, { "huge", 1.0e300 } }));
        p.setModules (listOf<Module> ({ { "M", chords ({ { "x", 1.0 }, { "y", -inf } }) } }));
        p.setArrangement (listOf<Step> ({ { 0, std::numeric_limits<int>::max() }, { -1, std::numeric_limits<int>::min() } }));
        write (p, dir, "extreme-values.state");
    }

    {
        TonvelProcessor p;
        juce::Array<Chord> many;

        // The lengths run 0.5, 1.5, 2.5, 3.5 and then repeat. For example, i = 5 gives 0.5 + 1 =
        // 1.5.
        for (int i = 0; i < 64; ++i)
            many.add ({ "C" + juce::String (i), 0.5 + i % 4 });

        p.setSingleChords (many);
        p.setModules (listOf<Module> ({ { "A", many }, { "B", chords ({ { "D", 1.0 } }) } }));
        p.setArrangement (listOf<Step> ({ { 1, 2 }, { 0, 1 }, { 1, 16 } }));
        write (p, dir, "long-song.state");
    }

    return 0;
}
