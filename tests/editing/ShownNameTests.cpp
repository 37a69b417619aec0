#include "EditingTestSupport.h"

using namespace EditingTest;

// A text field may show a name otherwise than it is stored: JUCE's TextEditor reads a
// CR LF back as a lone LF. A name that was only shown must never be written back.
namespace
{
/** Separators a saved state or a host preset may put inside a name. */
const struct
{
    const char* what;
    const char* text;
} separators[] {
    { "CR LF", "\r\n" },
    { "CR", "\r" },
    { "LF", "\n" },
    { "tab", "\t" },
    { "mixed", "\t\r\n\r\r\n\n \t" },
};

const struct
{
    const char* what;
    juce::AudioProcessor::WrapperType type;
} builds[] {
    { "plug-in", juce::AudioProcessor::wrapperType_VST3 },
    { "standalone", juce::AudioProcessor::wrapperType_Standalone },
};

/** Every name of the song, module and chord names alike, holds the separator, also at its ends. */
Song songWithSeparators (const juce::String& separator, bool moduleMode)
{
    const auto name = [&] (const juce::String& base)
    { return base + separator + "2"; };

    Song song;
    song.single = chordList ({ { name ("C"), 2.0 }, { separator + "G", 1.5 }, { "Am" + separator, 4.0 } });
    song.modules = moduleList ({ { name ("Verse"), chordList ({ { name ("a1"), 2.0 }, { separator, 1.0 } }) },
                                 { separator + "Chorus" + separator, chordList ({ { name ("b1"), 3.0 } }) } });
    song.steps = stepList ({ { 0, 1 }, { 1, 2 } });
    song.modulesEnabled = moduleMode;
    return song;
}

/** Leaves every field on show unchanged, by Return and by a loss of focus. */
void leaveEveryFieldUntouched (TonvelEditor& e)
{
    pressReturn (e.moduleNameEditor);
    leave (e.moduleNameEditor);

    for (auto* row : visibleRows (e))
    {
        pressReturn (row->barsEditor);
        leave (row->barsEditor);
    }
}
} // namespace

TEST (ShownNames, OpeningTheEditorSelectingAModuleAndClosingItWritesNothing)
{
    const auto run = [] (const juce::String& separator, bool moduleMode, juce::AudioProcessor::WrapperType type, bool restored)
    {
        EditorHarness h (type);
        const auto song = songWithSeparators (separator, moduleMode);

        // A song restored into an open editor is shown by its catch-up, not by its opening.
        if (restored)
        {
            h.setSong (singleListSong (chordList ({ { "E", 1.0 } })));
            h.open();
            h.restore (song);
        }
        else
        {
            h.setSong (song);
        }

        const auto before = h.savedState();
        auto& e = restored ? *h.editor : h.open();
        auto& structure = button (e, "Structure");

        leaveEveryFieldUntouched (e);

        // The module buttons are on show in module mode only; the toggle's switches store pending edits too.
        if (! moduleMode)
            clickToggle (structure);

        leaveEveryFieldUntouched (e);
        click (*moduleButtons (e)[1]);
        leaveEveryFieldUntouched (e);
        EXPECT_EQ (e.selectedModule, 1);
        EXPECT_EQ (describe (h.processor.getModules()), describe (song.modules)) << "selecting a module wrote the song";
        EXPECT_EQ (describe (h.processor.getSingleChords()), describe (song.single));

        clickToggle (structure);
        leaveEveryFieldUntouched (e);

        if (moduleMode)
            clickToggle (structure);

        e.timerCallback();
        h.editor.reset();

        EXPECT_TRUE (h.savedState() == before) << "closing the editor wrote the song";
    };

    for (const auto& s : separators)
        for (const auto moduleMode : { false, true })
            for (const auto& build : builds)
                for (const auto restored : { false, true })
                {
                    SCOPED_TRACE (std::string (s.what) + (moduleMode ? ", modules, " : ", single list, ") + build.what
                                  + (restored ? ", restored while open" : ""));
                    run (s.text, moduleMode, build.type, restored);
                }
}

TEST (ShownNames, AnEditOfANameShownAlteredIsStoredAsItReadsAndOnlyOnce)
{
    struct Edit
    {
        const char* what;
        bool moduleMode;
        std::function<juce::TextEditor&(TonvelEditor&)> typeIt;
        std::function<juce::String (TonvelProcessor&)> stored;
    };

    const Edit edits[] {
        { "rename", true, [] (TonvelEditor& e) -> juce::TextEditor&
          {
              auto& name = field (e, "Module name...");
              type (name, "!");
              leave (name);
              return name; },
          [] (TonvelProcessor& p)
          { return p.getModules()[0].name; } },
        { "module row name", true, [] (TonvelEditor& e) -> juce::TextEditor&
          {
              auto& chord = visibleRows (e)[0]->chordEditor;
              type (chord, "m");
              return chord; },
          [] (TonvelProcessor& p)
          { return p.getModules()[0].chords[0].name; } },
        { "single row name", false, [] (TonvelEditor& e) -> juce::TextEditor&
          {
              auto& chord = visibleRows (e)[0]->chordEditor;
              type (chord, "m");
              return chord; },
          [] (TonvelProcessor& p)
          { return p.getSingleChords()[0].name; } },
    };

    for (const auto& s : separators)
        for (const auto& edit : edits)
            for (const auto& build : builds)
            {
                SCOPED_TRACE (std::string (s.what) + ", " + edit.what + ", " + build.what);
                EditorHarness h (build.type);
                const auto song = songWithSeparators (s.text, edit.moduleMode);
                h.setSong (song);
                auto& e = h.open();

                auto& typedInto = edit.typeIt (e);
                const auto asTyped = typedInto.getText();
                EXPECT_EQ (edit.stored (h.processor), asTyped);

                // Put back as it was: nothing that follows may store the edit again.
                h.setSong (song);
                const auto before = h.savedState();
                leave (typedInto);

                if (edit.moduleMode)
                    click (*moduleButtons (e)[1]);

                clickToggle (button (e, "Structure"));
                clickToggle (button (e, "Structure"));
                h.editor.reset();
                EXPECT_TRUE (h.savedState() == before);
            }
}
