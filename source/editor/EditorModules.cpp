#include "EditorStores.h"

#include <algorithm>

namespace
{
/** A name ending in a numbered suffix such as "Verse (2)" gives "Verse", so copies count on from it. */
juce::String baseNameForCopy (const juce::String& name)
{
    const auto trimmed = name.trimEnd();

    if (trimmed.isEmpty() || trimmed.getLastCharacter() != ')')
        return name;

    const auto open = trimmed.lastIndexOfChar ('(');

    // Without a "(", or with one only at the very start as in "(3)", there is no suffix to strip.
    if (open <= 0)
        return name;

    const auto inner = trimmed.substring (open + 1, trimmed.length() - 1).trim();

    if (! inner.containsOnly ("0123456789"))
        return name;

    return trimmed.substring (0, open).trimEnd();
}

/** The first of "base (2)", "base (3)", ... that no module is named. */
juce::String nameForCopy (const juce::String& sourceName, const juce::Array<Module>& mods)
{
    const auto base = baseNameForCopy (sourceName);

    for (int k = 2;; ++k)
    {
        const auto candidate = base + " (" + juce::String (k) + ")";

        if (std::none_of (mods.begin(), mods.end(), [&] (const Module& m)
                          { return m.name == candidate; }))
            return candidate;
    }
}
} // namespace

//==============================================================================
// Runs inside a module button's click, and the refresh deletes that button: the
// index is a copy, and the refresh (or the catch-up) is the last thing done.
void TonvelEditor::selectModule (int index)
{
    if (! storePendingEdits())
        return;

    selectedModule = index;
    refreshModuleEditor();
}

void TonvelEditor::addModule()
{
    if (! storePendingEdits())
        return;

    auto mods = processorRef.getModules();
    const auto n = mods.size();
    mods.add ({ "Module " + juce::String (n + 1), {} });

    if (! EditorStores::storeModules (*this, mods))
        return;

    selectedModule = n;

    auto steps = processorRef.getArrangement();
    steps.add ({ selectedModule, 1 });

    if (EditorStores::storeArrangement (*this, steps))
        refreshModuleEditor();
}

void TonvelEditor::duplicateSelectedModule()
{
    if (! storePendingEdits())
        return;

    auto mods = processorRef.getModules();
    const auto n = mods.size();

    if (! juce::isPositiveAndBelow (selectedModule, n))
        return;

    const auto source = mods[selectedModule];
    mods.add ({ nameForCopy (source.name, mods), source.chords });

    if (! EditorStores::storeModules (*this, mods))
        return;

    selectedModule = n;

    auto steps = processorRef.getArrangement();
    steps.add ({ n, 1 });

    if (EditorStores::storeArrangement (*this, steps))
        refreshModuleEditor();
}

void TonvelEditor::deleteSelectedModule()
{
    if (! storePendingEdits())
        return;

    auto mods = processorRef.getModules();
    const auto n = mods.size();

    if (n <= 1)
        return;

    const auto removed = selectedModule;

    if (juce::isPositiveAndBelow (removed, n))
        mods.remove (removed);

    if (! EditorStores::storeModules (*this, mods))
        return;

    // Steps of the removed module go, later modules' steps follow them down by one.
    auto steps = processorRef.getArrangement();

    for (int i = steps.size(); --i >= 0;)
    {
        const auto moduleIndex = steps.getReference (i).moduleIndex;

        if (moduleIndex == removed)
            steps.remove (i);
        else if (moduleIndex > removed)
            steps.getReference (i).moduleIndex = moduleIndex - 1;
    }

    if (steps.isEmpty())
        steps.add ({ 0, 1 });

    if (! EditorStores::storeArrangement (*this, steps))
        return;

    selectedModule = juce::jmax (0, removed - 1);
    refreshModuleEditor();
}

// Return and the field's loss of focus both land here, the latter through the message
// queue and possibly while the click that took the focus is still held. So the new name
// is stored once, and shown in place: rebuilding the module section here would delete
// the button, box or row that the click is pressing.
void TonvelEditor::renameSelectedModule()
{
    if (catchUpWithRestore())
        return;

    const auto name = moduleNameEditor.getText();

    if (name == moduleNameShown)
        return;

    auto mods = processorRef.getModules();

    if (! juce::isPositiveAndBelow (selectedModule, mods.size()))
        return;

    mods.getReference (selectedModule).name = name;

    if (! EditorStores::storeModules (*this, mods))
        return;

    moduleNameShown = name;
    showModuleNames (mods);
}
