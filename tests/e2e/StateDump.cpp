// Prints the plug-in state that the standalone program keeps in its settings
// file, as XML, so that shell tests can check what a restart will restore.
#include <juce_data_structures/juce_data_structures.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: tonvela_state_dump <settings file>\n";
        return 2;
    }

    const auto settings = juce::parseXML (juce::File (juce::CharPointer_UTF8 (argv[1])));

    if (settings == nullptr)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    for (auto* value : settings->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getStringAttribute ("name") != "filterState")
            continue;

        juce::MemoryBlock state;

        if (! state.fromBase64Encoding (value->getStringAttribute ("val")))
            break;

        const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

        if (! tree.isValid())
            break;

        std::cout << tree.toXmlString().toStdString();
        return 0;
    }

    std::cerr << "no readable filterState in " << argv[1] << "\n";
    return 1;
}
