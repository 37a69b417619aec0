#include "TonvelEditor.h"

bool TonvelEditor::catchUpWithRestore() { return false; }
