#include "EditorStores.h"

bool TonvelEditor::catchUpWithRestore()
{
    const auto generation = processorRef.getRestoreGeneration();

    if (generation == seenRestoreGeneration)
        return false;

    // Noted before the refresh, so that anything the rebuild sets off cannot start another one.
    seenRestoreGeneration = generation;

    // No notification: the toggles' actions would store what they show, which is only being read here.
    loopToggle.setToggleState (processorRef.loop.load(), juce::dontSendNotification);
    structureToggle.setToggleState (processorRef.modulesEnabled.load(), juce::dontSendNotification);

    numNextShown = juce::jlimit (1, 4, processorRef.numNext.load());
    numNextLabel.setText (juce::String (numNextShown), juce::dontSendNotification);

    rebuildSingleChordRows();

    // Keep the user's choice when the restored song still has that module, else take the last one.
    const auto numModules = processorRef.getModules().size();
    selectedModule = juce::jlimit (0, juce::jmax (0, numModules - 1), selectedModule);
    refreshModuleEditor();

    resized();
    repaint();
    return true;
}

//==============================================================================
namespace
{
template <typename Store>
bool storeIfCurrent (TonvelEditor& editor, Store&& store)
{
    auto& processor = editor.processorRef;
    auto stored = false;

    {
        const juce::ScopedLock sl (processor.dataLock);

        if (processor.getRestoreGeneration() == editor.seenRestoreGeneration)
        {
            store (processor);
            stored = true;
        }
    }

    // Told once the lock is free: the host may answer at once, and the audio thread waits for dataLock.
    if (stored)
    {
        processor.notifyStateEdited();
        return true;
    }

    editor.catchUpWithRestore();
    return false;
}
} // namespace

bool EditorStores::storeSingleChords (TonvelEditor& editor, const juce::Array<Chord>& chords)
{
    return storeIfCurrent (editor, [&] (TonvelProcessor& p)
                           { p.setSingleChords (chords); });
}

bool EditorStores::storeModules (TonvelEditor& editor, const juce::Array<Module>& mods)
{
    return storeIfCurrent (editor, [&] (TonvelProcessor& p)
                           { p.setModules (mods); });
}

bool EditorStores::storeArrangement (TonvelEditor& editor, const juce::Array<Step>& steps)
{
    return storeIfCurrent (editor, [&] (TonvelProcessor& p)
                           { p.setArrangement (steps); });
}
