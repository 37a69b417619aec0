/*
 * Loads the built module through JUCE's VST3 hosting and checks what a host sees: the scan result,
 * the buses and the single bypass parameter, audio that comes out bit-identical with or without a
 * playhead and while bypassed, state round trips, and the editor embedding in an X window. Audio
 * checks feed random stereo blocks through countAlteredBlocks, which copies each input, processes
 * the copy and compares raw bytes. State checks unwrap the wrapper's XML, whose "IComponent"
 * element carries the processor's own bytes in base64, and can swap those bytes for a hand-built
 * song tree before restoring it into an instance.
 */
#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

using HostTestSupport::createInstance;

namespace
{
juce::AudioBuffer<float> randomStereo (int numSamples, juce::Random& random)
{
    // Values are nextFloat() in [0, 1) scaled to [-1, 1), so any gain or offset the plug-in
    // applied would change almost every sample.
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);

    return buffer;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of a different shape count as different before any sample is read.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    // memcmp compares bit patterns rather than float values, so even a 0.0 turned into -0.0 counts
    // as an alteration.
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** Runs blocks of random audio through the instance; returns how many came out changed. */
int countAlteredBlocks (juce::AudioPluginInstance& instance, HostTestSupport::MovingPlayHead* playHead, std::initializer_list<int> blockSizes)
{
    // A fixed seed gives every run the same input blocks, so a failure can be reproduced.
    juce::Random random (0x7031);
    juce::MidiBuffer midi;
    int altered = 0;

    for (auto numSamples : blockSizes)
    {
        const auto input = randomStereo (numSamples, random);
        // The copy is processed in place while input stays untouched as the reference.
        auto buffer = input;
        instance.processBlock (buffer, midi);
        altered += identical (buffer, input) ? 0 : 1;

        // Moving the playhead after each block makes the next getPosition report where that next
        // block starts; tests without a playhead pass null and skip this.
        if (playHead != nullptr)
            playHead->advance (numSamples);
    }

    return altered;
}

juce::MemoryBlock savedState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

/** The processor's own bytes inside the wrapper state that JUCE's VST3 host writes. */
juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock component;

    // Data that is not wrapper XML, or XML with no "IComponent" child, yields an empty block.
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return component;
}

juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
{
    // The IComponent element is assumed to exist; the jassert only catches unparsable data in
    // debug builds.
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    jassert (xml != nullptr);
    // All old text is removed first, so the element ends up holding only the new base64 payload.
    xml->getChildByName ("IComponent")->deleteAllTextElements();
    xml->getChildByName ("IComponent")->addTextElement (component.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

juce::ValueTree chord (const juce::String& name, double bars)
{
    return juce::ValueTree ("Chord", { { "name", name }, { "bars", bars } });
}

/** A song unlike the default one in every part, so a restore that drops anything shows. */
juce::ValueTree customSong()
{
    // Each flag differs from the default song, so a restore that kept defaults would show.
    juce::ValueTree root ("Tonvel", { { "loop", true }, { "numNext", 3 }, { "modulesEnabled", true } });

    juce::ValueTree single ("SingleChords");
    single.appendChild (chord ("Dm9", 1.5), nullptr);
    // A non-ASCII chord name and a fractional bar count check that UTF-8 text and doubles survive
    // the round trip.
    single.appendChild (chord (juce::String (juce::CharPointer_UTF8 ("F\xc3\xa9lix\xe2\x99\xaf")), 0.0625), nullptr);
    root.appendChild (single, nullptr);

    juce::ValueTree modules ("Modules");
    juce::ValueTree intro ("Module", { { "name", "Intro" } });
    intro.appendChild (chord ("E7", 4.0), nullptr);
    juce::ValueTree chorus ("Module", { { "name", "Chorus" } });
    chorus.appendChild (chord ("A", 2.0), nullptr);
    chorus.appendChild (chord ("Bm", 3.0), nullptr);
    modules.appendChild (intro, nullptr);
    modules.appendChild (chorus, nullptr);
    root.appendChild (modules, nullptr);

    juce::ValueTree arrangement ("Arrangement");
    // Steps are out of module order, with a repeat count above 1, so a restore that reorders or
    // resets steps shows.
    arrangement.appendChild (juce::ValueTree ("Step", { { "moduleIndex", 1 }, { "repeatCount", 3 } }), nullptr);
    arrangement.appendChild (juce::ValueTree ("Step", { { "moduleIndex", 0 }, { "repeatCount", 1 } }), nullptr);
    root.appendChild (arrangement, nullptr);
    return root;
}

juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    // With appending off, the stream writes the block from its start; flush makes sure every byte
    // is in the block before it is returned.
    juce::MemoryOutputStream out (block, false);
    tree.writeToStream (out);
    out.flush();
    return block;
}

bool startsWith (const juce::MemoryBlock& block, const juce::MemoryBlock& prefix)
{
    // The size check comes first so memcmp never reads past the end of a shorter block.
    return block.getSize() >= prefix.getSize() && std::memcmp (block.getData(), prefix.getData(), prefix.getSize()) == 0;
}
} // namespace

TEST (HostedPlugin, ScanListsOneStereoEffectByQuillmere)
{
    const auto found = HostTestSupport::scan();
    ASSERT_EQ (found.size(), 1);

    const auto& d = *found.getFirst();
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.name, "Tonvela");
    EXPECT_EQ (d.manufacturerName, "Quillmere");
    EXPECT_EQ (d.version, "1.6.2");
    EXPECT_EQ (d.category, "Fx|Tools");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
}

TEST (HostedPlugin, InstanceHasStereoBusesNoMidiAndOnlyTheBypassParameter)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getName(), "Tonvela");
    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->getBus (true, 0)->isEnabled());
    EXPECT_TRUE (instance->getBus (false, 0)->isEnabled());
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->hasEditor());

    const auto& params = instance->getParameters();
    ASSERT_EQ (params.size(), 1);
    EXPECT_EQ (params[0]->getName (64), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), params[0]);

    // The wrapper's own bypass, VST3 parameter ID 'byps'.
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[0]);
    ASSERT_NE (hosted, nullptr);
    // The hosted parameter ID is the decimal text of the four-character code held in a 32-bit
    // value.
    EXPECT_EQ (hosted->getParameterID(), juce::String ((juce::uint32) 0x62797073));
}

TEST (HostedPlugin, PassesAudioBitExactWhileFollowingThePlayhead)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    HostTestSupport::MovingPlayHead playHead;
    instance->setPlayHead (&playHead);
    instance->prepareToPlay (playHead.sampleRate, 512);

    // Odd sizes as well: hosts split blocks at automation points.
    const auto blockSizes = { 512, 512, 1, 333, 512, 64, 7, 512, 512, 512 };
    EXPECT_EQ (countAlteredBlocks (*instance, &playHead, blockSizes), 0);
    // Ten blocks are run, so fewer than ten calls means some block skipped reading the playhead.
    EXPECT_GE (playHead.calls, (int) blockSizes.size()) << "the playhead must be read every block";

    instance->releaseResources();
    instance->setPlayHead (nullptr);
}

TEST (HostedPlugin, PassesAudioWithoutAPlayheadAndWhileBypassed)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 256);

    EXPECT_EQ (countAlteredBlocks (*instance, nullptr, { 256, 256, 100 }), 0);

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Setting the value to 1.0 switches the bypass on; the wrapper's bypass must still pass audio
    // unchanged.
    bypass->setValueNotifyingHost (1.0f);

    HostTestSupport::MovingPlayHead playHead;
    instance->setPlayHead (&playHead);
    EXPECT_EQ (countAlteredBlocks (*instance, &playHead, { 256, 256, 256, 13 }), 0);

    bypass->setValueNotifyingHost (0.0f);
    // After bypass is switched off again the playhead keeps moving from where the bypassed blocks
    // left it.
    EXPECT_EQ (countAlteredBlocks (*instance, &playHead, { 256, 256 }), 0);

    instance->releaseResources();
    instance->setPlayHead (nullptr);
}

TEST (HostedPlugin, StateSavedThroughTheWrapperRestoresIntoAFreshInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);

    // A new instance saves the default song.
    const auto defaultState = savedState (*first);
    const auto defaultSong = componentState (defaultState);
    const auto defaultTree = juce::ValueTree::readFromData (defaultSong.getData(), defaultSong.getSize());
    ASSERT_TRUE (defaultTree.hasType ("Tonvel"));
    // The default song has four single chords, starting with Cmaj7, and a first module named
    // Verse.
    EXPECT_EQ (defaultTree.getChildWithName ("SingleChords").getNumChildren(), 4);
    EXPECT_EQ (defaultTree.getChildWithName ("SingleChords").getChild (0)["name"].toString(), "Cmaj7");
    EXPECT_EQ (defaultTree.getChildWithName ("Modules").getChild (0)["name"].toString(), "Verse");

    // Load a different song into a second instance the way a host opens a project.
    const auto songBytes = bytesOf (customSong());
    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    // The project keeps the rest of the default wrapper XML and swaps in only the song bytes, as a
    // saved project would look.
    const auto project = withComponentState (defaultState, songBytes);
    second->setStateInformation (project.getData(), (int) project.getSize());

    const auto restored = savedState (*second);
    // Only a prefix match is required: the saved component must begin with the song's exact bytes
    // and may carry more after them.
    EXPECT_TRUE (startsWith (componentState (restored), songBytes)) << "the song must come back byte for byte";

    // And the wrapper's own state round-trips byte-exact through another fresh instance.
    auto third = createInstance();
    ASSERT_NE (third, nullptr);
    third->setStateInformation (restored.getData(), (int) restored.getSize());
    // Here the whole wrapper state, not just the component, must match byte for byte.
    EXPECT_EQ (savedState (*third), restored);
}

TEST (HostedPlugin, StateRestoreIgnoresAnUnreadableSong)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto before = savedState (*instance);
    // A tree stream starts with its type name; an empty one marks the data unreadable.
    const char garbage[] = "\0\x05\x7f junk";
    // The size includes the string's terminating null byte.
    juce::MemoryBlock junk (garbage, sizeof (garbage));
    const auto broken = withComponentState (before, junk);
    instance->setStateInformation (broken.getData(), (int) broken.getSize());

    // Only the component bytes are compared, so the wrapper's own fields may differ while the song
    // itself must stay unchanged.
    EXPECT_EQ (componentState (savedState (*instance)), componentState (before));
}

//==============================================================================
namespace
{
// Without a window manager JUCE's window code trips BadAtom errors; Xlib's
// default handler would end the process over them.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** Counts the X windows below a window that have the given size. */
int countDescendantsOfSize (Display* display, Window window, int width, int height)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    // A window that cannot be queried counts zero matches.
    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return 0;

    int count = 0;

    for (unsigned int i = 0; i < numChildren; ++i)
    {
        XWindowAttributes attributes {};

        // A child whose attributes cannot be read is not counted, but its subtree is still
        // searched.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.width == width && attributes.height == height)
            ++count;

        // Matches at every depth are added up, so a view nested several levels down is still
        // found.
        count += countDescendantsOfSize (display, children[i], width, height);
    }

    // XQueryTree allocates the child list, which the caller must release with XFree.
    if (children != nullptr)
        XFree (children);

    return count;
}
} // namespace

TEST (HostedPlugin, EditorOpensInAHostWindowAndClosesCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    XSetErrorHandler (ignoreXError);

    {
        // The editor lives in this scope so that it is gone before the instance is used again
        // below.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 800);
        EXPECT_EQ (editor->getHeight(), 620);

        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

        // The module's own view is embedded as a child window of the host's.
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        auto* display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr);
        // At least one match, not exactly one, since both the host's window and the embedded view
        // can have the editor's size.
        EXPECT_GE (countDescendantsOfSize (display, (Window) peer->getNativeHandle(), 800, 620), 1);
        XCloseDisplay (display);

        editor->removeFromDesktop();
        editor.reset();
        // Pumping the message loop lets teardown work queued by closing the window run before
        // audio is processed again.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    }

    // The instance keeps working once its window is gone.
    instance->prepareToPlay (48000.0, 128);
    EXPECT_EQ (countAlteredBlocks (*instance, nullptr, { 128, 128 }), 0);
    instance->releaseResources();
}
