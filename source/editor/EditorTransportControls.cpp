#include "TonvelEditor.h"

void TonvelEditor::startTransport() {}
void TonvelEditor::stopTransport() {}
void TonvelEditor::resetTransport() {}
void TonvelEditor::loopToggleChanged() {}
void TonvelEditor::structureToggleChanged() {}
void TonvelEditor::showFewerUpcoming() {}
void TonvelEditor::showMoreUpcoming() {}
