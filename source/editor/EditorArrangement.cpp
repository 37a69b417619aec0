#include "TonvelEditor.h"

void TonvelEditor::addStep() {}
void TonvelEditor::setStepModule (int) {}
void TonvelEditor::setStepRepeat (int) {}
void TonvelEditor::removeStep (int) {}
