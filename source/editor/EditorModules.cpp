#include "TonvelEditor.h"

void TonvelEditor::selectModule (int) {}
void TonvelEditor::addModule() {}
void TonvelEditor::duplicateSelectedModule() {}
void TonvelEditor::deleteSelectedModule() {}
void TonvelEditor::renameSelectedModule() {}
