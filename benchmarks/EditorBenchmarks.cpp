#include "BenchmarkSongs.h"

#include "editor/TonvelEditor.h"

#include <benchmark/benchmark.h>

#include <optional>

using BenchmarkSongs::Motion;
using BenchmarkSongs::Song;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz: the song moves this far between two ticks

/** The largest editor window with four upcoming chords, over a playing song, painted by the software renderer into an image. */
struct EditorBench
{
    /** The default song in either mode (four 2-bar chords, or the module "Verse" that holds them), or a longer single list. */
    explicit EditorBench (bool moduleMode, int singleListChords = 4)
    {
        if (singleListChords != 4)
            BenchmarkSongs::applySong (processor, Song::singleList, singleListChords);
        else
            BenchmarkSongs::applySong (processor, Song::defaultSong, 4);

        processor.modulesEnabled = moduleMode;
        start (Motion::playing);
    }

    /** The length of every chord and module name in a song. */
    struct NameLength
    {
        int characters;
    };

    /** Eight chords in one module, every chord and the module named with a text of the given length, the song jumping so that every tick shows other names. */
    explicit EditorBench (NameLength nameLength)
    {
        auto chords = BenchmarkSongs::makeChords (8);

        for (int i = 0; i < chords.size(); ++i)
        {
            auto& name = chords.getReference (i).name;
            name = (juce::String (i) + juce::String::repeatedString (name, nameLength.characters)).substring (0, nameLength.characters);
        }

        juce::Array<Module> modules;
        modules.add ({ juce::String::repeatedString ("Chorus ", nameLength.characters).substring (0, nameLength.characters), chords });
        juce::Array<Step> steps;
        steps.add ({ 0, 1 });

        BenchmarkSongs::applySong (processor, Song::defaultSong, 4);
        processor.setModules (modules);
        processor.setArrangement (steps);
        processor.modulesEnabled = true;
        start (Motion::jumping);
    }

    void start (Motion motion)
    {
        processor.loop = true;
        processor.prepareToPlay (sampleRate, samplesPerTick);
        playHead.emplace (motion, BenchmarkSongs::songLengthBeats (processor), sampleRate, samplesPerTick);
        processor.setPlayHead (&*playHead);

        editor.reset (dynamic_cast<TonvelEditor*> (processor.createEditor()));

        // The benchmark calls the tick itself.
        editor->stopTimer();
        editor->setSize (1920, 1200);

        moveOn();
        editor->timerCallback();
        paintAll(); // the first paint stores the beat-strip area
    }

    ~EditorBench()
    {
        editor.reset();
        processor.setPlayHead (nullptr);
    }

    /** One audio block 33 ms further on: what the next tick finds. */
    void moveOn()
    {
        playHead->advance();
        processor.processBlock (buffer, midi);
    }

    void paintAll()
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    }

    /** Paints what the window would repaint for these areas of the editor, as the window's peer does. */
    void paintAreas (const juce::RectangleList<int>& areas)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (areas);
        editor->paintEntireComponent (g, true);
    }

    /** The beat-strip area and the visible part of every single-list row: what one tick marks for repainting. */
    juce::RectangleList<int> tickDirtyAreas() const
    {
        juce::RectangleList<int> areas (editor->beatStripArea);
        const auto listArea = editor->getLocalArea (&editor->singleChordViewport, editor->singleChordViewport.getLocalBounds());

        for (auto* row : editor->singleChordRows)
            areas.add (editor->getLocalArea (row, row->getLocalBounds()).getIntersection (listArea));

        return areas;
    }

    TonvelProcessor processor;
    std::optional<BenchmarkSongs::BenchmarkPlayHead> playHead;
    juce::AudioBuffer<float> buffer { 2, samplesPerTick };
    juce::MidiBuffer midi;
    std::unique_ptr<TonvelEditor> editor;
    juce::Image image { juce::Image::ARGB, 1920, 1200, true };
};

/** The timer's tick alone: the snapshot copy and the label, strip and highlight updates. */
void editorTick (benchmark::State& state, bool moduleMode)
{
    EditorBench bench (moduleMode);

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.moveOn();
        state.ResumeTiming();

        bench.editor->timerCallback();
    }
}

/** A tick and the repaint of the beat-strip area that it asks for. */
void editorTickAndStripRepaint (benchmark::State& state, bool moduleMode)
{
    EditorBench bench (moduleMode);
    const juce::RectangleList<int> strip (bench.editor->beatStripArea);

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.moveOn();
        state.ResumeTiming();

        bench.editor->timerCallback();
        bench.paintAreas (strip);
    }
}

/** A tick and the repaint of all it marks: the beat-strip area and every row of the single list. */
void editorTickAndAllItRepaints (benchmark::State& state, bool moduleMode)
{
    EditorBench bench (moduleMode, (int) state.range (0));
    const auto areas = bench.tickDirtyAreas();

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.moveOn();
        state.ResumeTiming();

        bench.editor->timerCallback();
        bench.paintAreas (areas);
    }
}

/** A tick that shows other chord and module names, and the repaint of the display's name labels. */
void editorTickWithNames (benchmark::State& state)
{
    EditorBench bench (EditorBench::NameLength { (int) state.range (0) });
    auto& e = *bench.editor;
    juce::RectangleList<int> names (e.nowChordLabel.getBounds());
    names.add (e.nowModuleLabel.getBounds());

    for (auto& slot : e.nextSlots)
    {
        names.add (slot.chordLabel.getBounds());
        names.add (slot.moduleLabel.getBounds());
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.moveOn();
        state.ResumeTiming();

        bench.editor->timerCallback();
        bench.paintAreas (names);
    }
}

/** The whole window painted, as after opening or resizing it. */
void editorFullPaint (benchmark::State& state, bool moduleMode)
{
    EditorBench bench (moduleMode);

    for (auto _ : state)
        bench.paintAll();
}
} // namespace

BENCHMARK_CAPTURE (editorTick, single, false)->Name ("Editor/tick/single")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorTick, modules, true)->Name ("Editor/tick/modules")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorTickAndStripRepaint, single, false)->Name ("Editor/tickAndStripRepaint/single")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorTickAndStripRepaint, modules, true)->Name ("Editor/tickAndStripRepaint/modules")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorTickAndAllItRepaints, single, false)->Name ("Editor/tickAndAllItRepaints/single")->Arg (4)->Arg (40)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorFullPaint, single, false)->Name ("Editor/fullPaint/single")->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (editorFullPaint, modules, true)->Name ("Editor/fullPaint/modules")->Unit (benchmark::kMicrosecond);
BENCHMARK (editorTickWithNames)->Name ("Editor/tickAndNamesRepaint/nameLength")->Arg (5)->Arg (12)->Arg (100)->Arg (1000)->Arg (10000)->Unit (benchmark::kMicrosecond);
