#include "EditorStores.h"

namespace
{
/** The shortest length a committed row may have: one sixteenth of a bar. */
constexpr double minimumRowBars = 0.0625;

/** Reads a list's rows back into chords, in row order; names stay exactly as typed. */
juce::Array<Chord> chordsFromRows (const juce::OwnedArray<ChordRowComponent>& rows)
{
    juce::Array<Chord> chords;

    for (auto* row : rows)
        chords.add ({ row->chordEditor.getText(),
                      juce::jmax (minimumRowBars, row->barsEditor.getText().getDoubleValue()) });

    return chords;
}

/** Reads an add section's two inputs; false when the name is blank or the length not positive. */
bool readNewChord (const juce::TextEditor& chordInput, const juce::TextEditor& barsInput, Chord& chord)
{
    chord.name = chordInput.getText().trim();
    chord.bars = barsInput.getText().getDoubleValue();
    return chord.name.isNotEmpty() && chord.bars > 0.0;
}
} // namespace

//==============================================================================
void TonvelEditor::addSingleChord()
{
    if (! storePendingEdits())
        return;

    Chord chord;

    if (! readNewChord (singleChordInput, singleBarsInput, chord))
        return;

    auto chords = processorRef.getSingleChords();
    chords.add (chord);

    if (! EditorStores::storeSingleChords (*this, chords))
        return;

    rebuildSingleChordRows();
    singleChordInput.clear();
    singleChordInput.grabKeyboardFocus();
}

void TonvelEditor::addChordToSelectedModule()
{
    if (! storePendingEdits())
        return;

    Chord chord;

    if (! readNewChord (moduleChordInput, moduleBarsInput, chord))
        return;

    auto mods = processorRef.getModules();

    if (! juce::isPositiveAndBelow (selectedModule, mods.size()))
        return;

    mods.getReference (selectedModule).chords.add (chord);

    if (! EditorStores::storeModules (*this, mods))
        return;

    rebuildModuleChordRows();
    moduleChordInput.clear();
    moduleChordInput.grabKeyboardFocus();
}

// A row's edit may reach here several times (Return, then leaving the field, or
// first from the action that the leaving click started): rows that read as they did
// when they were last built or stored hold nothing new, and nothing is stored.
void TonvelEditor::commitSingleChordRows()
{
    if (catchUpWithRestore())
        return;

    const auto texts = rowTexts (singleChordRows);

    if (texts == singleRowTexts)
        return;

    auto chords = chordsFromRows (singleChordRows);
    chords.addArray (singleChordsPastRows);

    if (EditorStores::storeSingleChords (*this, chords))
        singleRowTexts = texts;
}

void TonvelEditor::commitModuleChordRows()
{
    if (catchUpWithRestore())
        return;

    const auto texts = rowTexts (moduleChordRows);

    if (texts == moduleRowTexts)
        return;

    auto mods = processorRef.getModules();

    if (! juce::isPositiveAndBelow (selectedModule, mods.size()))
        return;

    auto& chords = mods.getReference (selectedModule).chords;
    chords = chordsFromRows (moduleChordRows);
    chords.addArray (moduleChordsPastRows);

    if (EditorStores::storeModules (*this, mods))
        moduleRowTexts = texts;
}

// Both removals run inside the row's own "x" callback and delete that row:
// after removeObject nothing of the row, its callbacks included, is used.
void TonvelEditor::removeSingleChordRow (ChordRowComponent* row)
{
    if (! storePendingEdits())
        return;

    singleChordRows.removeObject (row);
    commitSingleChordRows();
    resized();
}

void TonvelEditor::removeModuleChordRow (ChordRowComponent* row)
{
    if (! storePendingEdits())
        return;

    moduleChordRows.removeObject (row);
    commitModuleChordRows();
    resized();
}

void TonvelEditor::clearSingleChords()
{
    if (! storePendingEdits())
        return;

    if (EditorStores::storeSingleChords (*this, {}))
        rebuildSingleChordRows();
}
