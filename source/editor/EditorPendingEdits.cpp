#include "TonvelEditor.h"

juce::StringArray TonvelEditor::rowTexts (const juce::OwnedArray<ChordRowComponent>& rows)
{
    juce::StringArray texts;
    texts.ensureStorageAllocated (2 * rows.size());

    for (auto* row : rows)
    {
        texts.add (row->chordEditor.getText());
        texts.add (row->barsEditor.getText());
    }

    return texts;
}

// JUCE reports Return and a lost focus through the message queue, so a click that leaves
// a field may run its action before the field's own callback: the action takes the edit
// first. The callback that follows then finds nothing new to store.
bool TonvelEditor::storePendingEdits()
{
    if (catchUpWithRestore())
        return false;

    const auto generation = seenRestoreGeneration;

    renameSelectedModule();
    commitSingleChordRows();
    commitModuleChordRows();

    return seenRestoreGeneration == generation;
}
