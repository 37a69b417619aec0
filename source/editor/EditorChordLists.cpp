#include "TonvelEditor.h"

void TonvelEditor::addSingleChord() {}
void TonvelEditor::addChordToSelectedModule() {}
void TonvelEditor::commitSingleChordRows() {}
void TonvelEditor::commitModuleChordRows() {}
void TonvelEditor::removeSingleChordRow (ChordRowComponent*) {}
void TonvelEditor::removeModuleChordRow (ChordRowComponent*) {}
void TonvelEditor::clearSingleChords() {}
