#pragma once

#include "TonvelEditor.h"

/**
    The editor's writes of the song lists. A store goes through only while the
    editor still shows the song as the processor holds it: when a state restore
    has replaced the lists since the editor last read them, the store is refused,
    the editor catches up with the restore instead, and the call returns false.
    The check and the store share one dataLock section, so a restore from the
    host's thread cannot slip in between. A store that goes through tells the
    host that the state changed, after the lock is released.
*/
namespace EditorStores
{
/** Replaces the single chord list (rewinding the own transport in the standalone program). */
bool storeSingleChords (TonvelEditor&, const juce::Array<Chord>&);

/** Replaces the module list and marks the timeline stale. */
bool storeModules (TonvelEditor&, const juce::Array<Module>&);

/** Replaces the arrangement and marks the timeline stale. */
bool storeArrangement (TonvelEditor&, const juce::Array<Step>&);
} // namespace EditorStores
