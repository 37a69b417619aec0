#include "TonvelEditor.h"

void TonvelEditor::rebuildSingleChordRows() {}
void TonvelEditor::rebuildModuleChordRows() {}
void TonvelEditor::refreshModuleEditor() {}
void TonvelEditor::rebuildArrangementRows() {}
