/*
 * Creates the editor that the host receives, bound to this processor.
 */
#include "TonvelEditor.h"

juce::AudioProcessorEditor* TonvelProcessor::createEditor()
{
    return new TonvelEditor (*this);
}
