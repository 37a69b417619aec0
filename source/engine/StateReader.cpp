#include "StateReader.h"

juce::ValueTree StateReader::readTree (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    return juce::ValueTree::readFromData (data, (size_t) sizeInBytes);
}
