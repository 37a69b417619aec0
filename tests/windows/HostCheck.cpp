/*
    A small VST3 host for Windows that loads the Tonvela module through its
    exported entry points, the way a host's plug-in scan and a project do, and
    checks what it finds. Run under Wine by CTest:

        tonvela_win_host <exports|factory|process|state> <path to the module binary>
*/

#include "CheckReport.h"

#include "engine/TonvelProcessor.h"

// <windows.h> declares the GDI function Chord(), which hides the song's chord type.
using SongChord = Chord;

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <public.sdk/source/common/memorystream.h>

#include <windows.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{
using GetFactoryProc = IPluginFactory*(PLUGIN_API*) ();
using ModuleEntryProc = bool (*)();

/** A class ID as its 16 bytes in the COM-compatible order of Windows builds. */
using ClassIdBytes = std::array<unsigned char, 16>;

// Class IDs the factory must report for the audio component and the edit controller; the two
// differ only in bytes 4 to 7 and are compared as raw bytes through sameId.
const ClassIdBytes componentId { 0x01, 0xef, 0xcd, 0xab, 0x82, 0x91, 0xeb, 0xfa, 'Q', 'l', 'm', 'r', 'T', 'n', 'v', 'l' };
const ClassIdBytes controllerId { 0x01, 0xef, 0xcd, 0xab, 0x34, 0x12, 0xcd, 0xab, 'Q', 'l', 'm', 'r', 'T', 'n', 'v', 'l' };

// The interface under which JUCE's component and controller share the processor.
const ClassIdBytes processorHolderId { 0xab, 0xab, 0x01, 0x01, 0xcd, 0xab, 0x01, 0xef, 'Q', 'l', 'm', 'r', 'T', 'n', 'v', 'l' };

// A TUID is a 16-byte char array, so the bytes are handed over as they are, with no change of byte
// order.
const char* asTuid (const ClassIdBytes& id) { return reinterpret_cast<const char*> (id.data()); }

bool sameId (const TUID id, const ClassIdBytes& expected)
{
    return std::memcmp (id, expected.data(), expected.size()) == 0;
}

juce::String fromUtf16 (const char16* text)
{
    // The SDK's char16 text is read as JUCE UTF-16 up to its terminator.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

/** Releases a COM-style interface pointer when it goes out of scope. */
template <typename Interface>
class Owned final
{
public:
    Owned() = default;
    // Construction from a pointer adopts a reference the caller already owns without adding one,
    // and the destructor gives it back.
    explicit Owned (Interface* p) : ptr (p) {}
    // Moving hands the reference over and leaves the source empty, so it is released exactly once.
    Owned (Owned&& other) noexcept : ptr (std::exchange (other.ptr, nullptr)) {}
    Owned& operator= (Owned&& other) noexcept
    {
        // Any reference already held is released before the new one is taken over, so assignment
        // does not leak it.
        reset();
        ptr = std::exchange (other.ptr, nullptr);
        return *this;
    }
    ~Owned() { reset(); }

    void reset()
    {
        if (ptr != nullptr)
            ptr->release();

        // Nulling the pointer makes a second reset, or the destructor after a reset, do nothing.
        ptr = nullptr;
    }

    Interface* operator->() const { return ptr; }
    Interface& operator*() const { return *ptr; }
    Interface* get() const { return ptr; }
    bool isValid() const { return ptr != nullptr; }

private:
    Interface* ptr = nullptr;
};

template <typename Interface>
Owned<Interface> queryInterface (FUnknown* object)
{
    void* result = nullptr;

    // A null object or any result other than kResultOk gives an empty Owned; on success the
    // reference that queryInterface added belongs to the result.
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return {};

    return Owned<Interface> (static_cast<Interface*> (result));
}

template <typename Interface>
Owned<Interface> createInstance (IPluginFactory& factory, const ClassIdBytes& classId)
{
    void* object = nullptr;

    // The factory receives the class ID as raw bytes; failure gives an empty Owned, and success
    // hands the new instance's reference to the result.
    if (factory.createInstance (asTuid (classId), Interface::iid, &object) != kResultOk)
        return {};

    return Owned<Interface> (static_cast<Interface*> (object));
}

//==============================================================================
/** The module loaded through its exports, initialised with InitDll. */
class LoadedModule final
{
public:
    // Construction loads the binary, looks up the three exports, calls InitDll, and asks for the
    // factory only if InitDll returned true; a failed step leaves the later members null or false
    // so each check can report it.
    explicit LoadedModule (const juce::String& path)
        : handle (LoadLibraryW (path.toWideCharPointer()))
    {
        if (handle == nullptr)
            return;

        // GetProcAddress returns a generic procedure pointer; casting through void* turns it into
        // the exported function's own type.
        getFactory = reinterpret_cast<GetFactoryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "GetPluginFactory")));
        initDll = reinterpret_cast<ModuleEntryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "InitDll")));
        exitDll = reinterpret_cast<ModuleEntryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "ExitDll")));

        if (initDll != nullptr)
            initialised = initDll();

        if (getFactory != nullptr && initialised)
            factory = Owned<IPluginFactory> (getFactory());
    }

    // Teardown reverses construction: the factory reference goes back while the module's code is
    // still loaded, ExitDll runs before FreeLibrary, and ExitDll is called only to balance a
    // successful InitDll.
    ~LoadedModule()
    {
        factory.reset();

        if (initialised && exitDll != nullptr)
            exitDll();

        if (handle != nullptr)
            FreeLibrary (handle);
    }

    HMODULE handle = nullptr;
    GetFactoryProc getFactory = nullptr;
    ModuleEntryProc initDll = nullptr;
    ModuleEntryProc exitDll = nullptr;
    bool initialised = false;
    Owned<IPluginFactory> factory;

    JUCE_DECLARE_NON_COPYABLE (LoadedModule)
};

//==============================================================================
/** One plug-in instance: its component, its audio processor and the Tonvela processor inside. */
class Instance final
{
public:
    // The component is created from the factory and initialised with no host context; the
    // audio-processor interface and the wrapped processor are then looked up, and if creation
    // fails every member stays empty so isUsable is false.
    explicit Instance (IPluginFactory& factory)
        : component (createInstance<Vst::IComponent> (factory, componentId))
    {
        if (! component.isValid())
            return;

        initialised = component->initialize (nullptr) == kResultOk;
        audio = queryInterface<Vst::IAudioProcessor> (component.get());
        processor = findProcessor();
    }

    // Set-up is undone in reverse: processing stops and the component deactivates only if activate
    // succeeded, and the audio interface is released before terminate balances initialize.
    ~Instance()
    {
        if (active)
        {
            audio->setProcessing (false);
            component->setActive (false);
        }

        audio.reset();

        if (initialised)
            component->terminate();
    }

    bool isUsable() const { return initialised && audio.isValid() && processor != nullptr; }

    /** Prepares stereo processing at 48 kHz in blocks of up to blockSize samples. */
    bool activate()
    {
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        // Realtime mode, 32-bit float samples, at most blockSize (512) samples per block, 48 kHz.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };

        // The steps run in this order and each runs only if the one before returned kResultOk;
        // active records whether all five succeeded.
        active = audio->setBusArrangements (&stereo, 1, &stereo, 1) == kResultOk
                 && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
                 && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                 && audio->setupProcessing (setup) == kResultOk
                 && component->setActive (true) == kResultOk;

        audio->setProcessing (true);
        return active;
    }

    /** Runs one block of a test signal under the given transport context. */
    bool process (Vst::ProcessContext* context, bool& passedThroughUnchanged)
    {
        // Each of the four buffers holds blockSize samples, one per channel of the input and
        // output bus.
        std::vector<float> inLeft (blockSize), inRight (blockSize), outLeft (blockSize), outRight (blockSize);

        for (int i = 0; i < blockSize; ++i)
        {
            // Two different signals keep the channels apart: the left is a sine of amplitude 0.5,
            // the right a ramp of period 17 starting at -0.5, for example sample 18 gives 1/17 -
            // 0.5, about -0.441.
            inLeft[(size_t) i] = std::sin ((float) i * 0.05f) * 0.5f;
            inRight[(size_t) i] = (float) (i % 17) / 17.0f - 0.5f;
        }

        // Whatever the output held before must not survive the block.
        std::fill (outLeft.begin(), outLeft.end(), 12345.0f);
        // The fill values lie far outside the input's range of -0.5 to 0.5, so an output left
        // untouched can never equal the input.
        std::fill (outRight.begin(), outRight.end(), -12345.0f);

        float* inputs[] { inLeft.data(), inRight.data() };
        float* outputs[] { outLeft.data(), outRight.data() };

        Vst::AudioBusBuffers inBus {};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;

        Vst::AudioBusBuffers outBus {};
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        // The caller's context carries the position, tempo and metre for this block.
        data.processContext = context;

        const auto ok = audio->process (data) == kResultOk;
        // Pass-through is checked bit for bit on both channels, not within a tolerance; the flag
        // is set even when process fails.
        passedThroughUnchanged = std::memcmp (inLeft.data(), outLeft.data(), sizeof (float) * (size_t) blockSize) == 0
                                 && std::memcmp (inRight.data(), outRight.data(), sizeof (float) * (size_t) blockSize) == 0;
        return ok;
    }

    static constexpr int blockSize = 512;

    Owned<Vst::IComponent> component;
    Owned<Vst::IAudioProcessor> audio;
    // Not owned here; set by findProcessor and null when its search fails.
    TonvelProcessor* processor = nullptr;
    bool initialised = false;
    bool active = false;

private:
    /** JUCE's wrapper hands out its processor holder under a private interface
        ID but offers no accessor for the processor. The holder keeps the pointer
        right after its reference count: find the count by moving it and watching
        which word follows, then take the pointer beside it.
    */
    TonvelProcessor* findProcessor() const
    {
        void* object = nullptr;

        // A failed query or a null result means no holder, and so no processor.
        if (component->queryInterface (asTuid (processorHolderId), &object) != kResultOk || object == nullptr)
            return nullptr;

        // The same object is used two ways: as FUnknown to change its reference count, and as raw
        // bytes to watch where that count is stored.
        auto* holder = static_cast<FUnknown*> (object);
        const auto* bytes = static_cast<const unsigned char*> (object);

        auto wordAt = [bytes] (size_t offset)
        {
            // The int is copied out with memcpy, so offsets need no particular alignment.
            int value = 0;
            std::memcpy (&value, bytes + offset, sizeof (value));
            return value;
        };

        // The count is among the holder's first members; the holder is larger than the bytes searched.
        constexpr size_t searchedBytes = 256;
        std::vector<size_t> candidates;

        // Candidates are every int-sized step after the first pointer-sized word, up to 256 bytes:
        // with 8-byte pointers that is offsets 8, 12 and on to 252, 62 in all.
        for (size_t offset = sizeof (void*); offset < searchedBytes; offset += sizeof (int))
            candidates.push_back (offset);

        // Each addRef returns the new count, and only offsets whose int equals it survive; three
        // different counts leave little chance that some other word keeps matching.
        for (int round = 0; round < 3; ++round)
        {
            const auto count = (int) holder->addRef();
            candidates.erase (std::remove_if (candidates.begin(), candidates.end(), [&] (size_t offset)
                                              { return wordAt (offset) != count; }),
                              candidates.end());
        }

        // The three extra references are given back so the holder's count ends where it started.
        for (int round = 0; round < 3; ++round)
            holder->release();

        holder->release(); // the reference that queryInterface added

        // No match or several matches means the layout was not recognised, and no pointer is read.
        if (candidates.size() != 1)
            return nullptr;

        // The pointer follows the count, rounded up to pointer alignment: a count at offset 8 with
        // 8-byte pointers gives (8 + 4 + 7) / 8 * 8 = 16.
        const auto pointerOffset = (candidates.front() + sizeof (int) + alignof (void*) - 1) / alignof (void*) * alignof (void*);
        juce::AudioProcessor* found = nullptr;
        std::memcpy (&found, bytes + pointerOffset, sizeof (found));

        // The found processor is accepted only if it reports the name Tonvel, so the cast below is
        // applied only to that processor.
        if (found == nullptr || found->getName() != "Tonvel")
            return nullptr;

        return static_cast<TonvelProcessor*> (found);
    }

    JUCE_DECLARE_NON_COPYABLE (Instance)
};

/*  The module carries its own copy of JUCE. Its strings must be read, never
    shared: copying a juce::String would touch the module's empty-string
    object, which is read-only to this program. So the checks take fresh
    copies of the texts and plain copies of the numbers.
*/
juce::String freshCopy (const juce::String& moduleText)
{
    return juce::String (moduleText.getCharPointer());
}

/** The parts of the published snapshot that the checks read. */
struct SnapshotView
{
    juce::String currentChord, nextChord;
    int upcomingCount = 0;
    double bpm = 0.0;
    int numerator = 0, denominator = 0;
    bool isPlaying = false, isRecording = false, hasPlayhead = false;
};

SnapshotView snapshotOf (TonvelProcessor& processor)
{
    // The display lock is held for the whole copy, so a block running meanwhile cannot change the
    // snapshot half-way.
    const juce::ScopedLock lock (processor.displayLock);
    const auto& state = processor.displayState;

    SnapshotView view;
    view.currentChord = freshCopy (state.currentChord);
    view.upcomingCount = state.upcomingCount;
    // The next chord is read only when there is one; otherwise it stays empty, which the finished
    // case expects.
    view.nextChord = state.upcomingCount > 0 ? freshCopy (state.upcoming[0].chordName) : juce::String();
    view.bpm = state.bpm;
    view.numerator = state.timeSigNumerator;
    view.denominator = state.timeSigDenominator;
    view.isPlaying = state.isPlaying;
    view.isRecording = state.isRecording;
    view.hasPlayhead = state.hasPlayhead;
    return view;
}

/** The single chord list as "name:bars" texts. */
juce::StringArray singleChordsOf (TonvelProcessor& processor)
{
    const juce::ScopedLock lock (processor.dataLock);
    juce::StringArray chords;

    // Read under the data lock; each chord becomes its name, a colon and its bars, for example Dm9
    // with 3 bars gives Dm9:3.
    for (const auto& chord : processor.singleChords)
        chords.add (freshCopy (chord.name) + ":" + juce::String (chord.bars));

    return chords;
}

/** The component's state as the host would store it in a project. */
juce::MemoryBlock saveState (Vst::IComponent& component)
{
    // The stream collects whatever getState writes; a failed call gives an empty block, which the
    // state check treats as a failure.
    MemoryStream stream;

    if (component.getState (&stream) != kResultOk)
        return {};

    return { stream.getData(), (size_t) stream.getSize() };
}

bool restoreState (Vst::IComponent& component, const juce::MemoryBlock& block)
{
    MemoryStream stream;
    int32 written = 0;
    // The block is written into a fresh stream, and the position is moved back to the start so
    // setState reads it from its first byte.
    stream.write (const_cast<void*> (block.getData()), (int32) block.getSize(), &written);
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    return component.setState (&stream) == kResultOk;
}

//==============================================================================
void checkExports (CheckReport& report, const juce::String& modulePath)
{
    // Each export and step is its own check, so one run reports everything that is missing instead
    // of stopping at the first gap.
    LoadedModule module (modulePath);

    report.expect (module.handle != nullptr, "the module loads");
    report.expect (module.getFactory != nullptr, "it exports GetPluginFactory");
    report.expect (module.initDll != nullptr, "it exports InitDll");
    report.expect (module.exitDll != nullptr, "it exports ExitDll");
    report.expect (module.initialised, "InitDll returns true");
    report.expect (module.factory.isValid(), "GetPluginFactory returns a factory");

    if (module.getFactory != nullptr && module.initialised)
    {
        // Every call hands out a new factory reference: two releases must not hurt.
        Owned<IPluginFactory> second (module.getFactory());
        report.expect (second.isValid(), "a second GetPluginFactory call returns a factory too");
    }

    if (module.exitDll != nullptr && module.initialised)
    {
        // The factory reference goes back before ExitDll, and initialised is cleared so the
        // destructor does not call ExitDll a second time.
        module.factory.reset();
        report.expect (module.exitDll(), "ExitDll returns true");
        module.initialised = false;
    }
}

void checkFactory (CheckReport& report, const juce::String& modulePath)
{
    LoadedModule module (modulePath);

    if (! report.expect (module.factory.isValid(), "the module hands out its factory"))
        return;

    PFactoryInfo info;
    report.expect (module.factory->getFactoryInfo (&info) == kResultOk, "factory information is available");
    report.expectEqual (juce::String (info.vendor), "Quillmere", "factory vendor");
    report.expectEqual (juce::String (info.url), "", "factory web address");
    report.expectEqual (juce::String (info.email), "", "factory e-mail address");
    // Flags are compared as decimal text, so only the Unicode flag may be set.
    report.expectEqual (juce::String (info.flags), juce::String ((int) PFactoryInfo::kUnicode), "factory flags");

    auto factory2 = queryInterface<IPluginFactory2> (module.factory.get());
    auto factory3 = queryInterface<IPluginFactory3> (module.factory.get());
    report.expect (factory2.isValid() && factory3.isValid(), "the factory offers the class descriptions of VST3 hosts");

    // Stops unless exactly two classes are reported and both extended factory interfaces exist;
    // the count check comes first in the condition so it is reported whenever this line runs.
    if (! report.expectEqual (juce::String (module.factory->countClasses()), "2", "number of classes") || ! factory2.isValid() || ! factory3.isValid())
        return;

    struct ExpectedClass
    {
        const char* category;
        const ClassIdBytes& id;
    };

    // Index 0 must be the audio component and index 1 the controller, in this order.
    const ExpectedClass expectedClasses[] { { "Audio Module Class", componentId },
                                            { "Component Controller Class", controllerId } };

    for (int index = 0; index < 2; ++index)
    {
        const auto& expected = expectedClasses[index];
        const auto prefix = "class " + juce::String (index + 1) + " ";

        PClassInfo2 narrow;
        PClassInfoW wide;

        // A class must be described both in 8-bit and in UTF-16 form; otherwise its remaining
        // checks are skipped.
        if (! report.expect (factory2->getClassInfo2 (index, &narrow) == kResultOk
                                 && factory3->getClassInfoUnicode (index, &wide) == kResultOk,
                             prefix + "is described"))
            continue;

        report.expect (sameId (narrow.cid, expected.id) && sameId (wide.cid, expected.id), prefix + "ID from 'Qlmr' and 'Tnvl' in COM byte order");
        report.expectEqual (juce::String (narrow.category), expected.category, prefix + "category");
        report.expectEqual (juce::String (wide.category), expected.category, prefix + "category (UTF-16)");
        report.expectEqual (juce::String (narrow.cardinality), juce::String ((int) PClassInfo::kManyInstances), prefix + "cardinality");
        report.expectEqual (juce::String (wide.cardinality), juce::String ((int) PClassInfo::kManyInstances), prefix + "cardinality (UTF-16)");
        report.expectEqual (juce::String (narrow.classFlags), "0", prefix + "class flags");
        report.expectEqual (juce::String (wide.classFlags), "0", prefix + "class flags (UTF-16)");

        // Pairs of expected and found text, 8-bit first and then UTF-16; the sub-categories field
        // is 8-bit in both structures, so both are read with juce::String.
        const std::pair<juce::String, juce::String> texts[] {
            { "Tonvela", juce::String (narrow.name) },
            { "Tonvela", fromUtf16 (wide.name) },
            { "Fx|Tools", juce::String (narrow.subCategories) },
            { "Fx|Tools", juce::String (wide.subCategories) },
            { "Quillmere", juce::String (narrow.vendor) },
            { "Quillmere", fromUtf16 (wide.vendor) },
            { "1.6.2", juce::String (narrow.version) },
            { "1.6.2", fromUtf16 (wide.version) },
            { "VST 3.8.0", juce::String (narrow.sdkVersion) },
            { "VST 3.8.0", fromUtf16 (wide.sdkVersion) },
        };

        const char* textNames[] { "name", "sub-categories", "vendor", "version", "SDK version" };

        // Pair i is labelled with textNames[i / 2], and odd i are the UTF-16 copies: i = 5 checks
        // the vendor in UTF-16.
        for (size_t i = 0; i < std::size (texts); ++i)
            report.expectEqual (texts[i].second, texts[i].first, prefix + textNames[i / 2] + ((i % 2) == 0 ? "" : " (UTF-16)"));
    }

    // The component names its controller, and the controller carries only the wrapper's bypass.
    Instance instance (*module.factory);
    TUID controllerClass {};
    // The controller class the component names must be the one the factory lists as its second
    // class.
    report.expect (instance.initialised && instance.component->getControllerClassId (controllerClass) == kResultOk
                       && sameId (controllerClass, controllerId),
                   "the component names the controller class");

    auto controller = createInstance<Vst::IEditController> (*module.factory, controllerId);

    if (report.expect (controller.isValid() && controller->initialize (nullptr) == kResultOk, "the controller initialises"))
    {
        // Hosts connect the two halves; JUCE's controller learns the processor's parameters that way.
        auto componentPoint = queryInterface<Vst::IConnectionPoint> (instance.component.get());
        auto controllerPoint = queryInterface<Vst::IConnectionPoint> (controller.get());
        report.expect (componentPoint.isValid() && controllerPoint.isValid()
                           && componentPoint->connect (controllerPoint.get()) == kResultOk
                           && controllerPoint->connect (componentPoint.get()) == kResultOk,
                       "component and controller connect");

        Vst::ParameterInfo parameter {};

        // Exactly one parameter is expected; its description is read only when the count matches.
        if (report.expectEqual (juce::String (controller->getParameterCount()), "1", "number of parameters")
            && report.expect (controller->getParameterInfo (0, parameter) == kResultOk, "the parameter is described"))
        {
            report.expectEqual (fromUtf16 (parameter.title), "Bypass", "parameter title");
            // The ID is compared as hexadecimal text of its integer value.
            report.expectEqual (juce::String::toHexString ((int) parameter.id), "62797073", "parameter ID");
        }

        // Both directions are disconnected before the controller is terminated, mirroring the two
        // connect calls.
        if (componentPoint.isValid() && controllerPoint.isValid())
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }

        controller->terminate();
    }

    Vst::BusInfo bus {};
    report.expect (instance.initialised
                       && instance.component->getBusCount (Vst::kAudio, Vst::kInput) == 1
                       && instance.component->getBusCount (Vst::kAudio, Vst::kOutput) == 1
                       && instance.component->getBusCount (Vst::kEvent, Vst::kInput) == 0
                       && instance.component->getBusCount (Vst::kEvent, Vst::kOutput) == 0,
                   "one audio bus each way, no event buses");
    // Only the output bus is asked for its channel count; two channels means stereo.
    report.expect (instance.initialised
                       && instance.component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, bus) == kResultOk
                       && bus.channelCount == 2,
                   "the output bus is stereo");
}

//==============================================================================
Vst::ProcessContext makeContext (double ppq, double bpm, int numerator, int denominator, bool playing)
{
    Vst::ProcessContext context {};
    // Tempo, time signature and musical position are always marked valid; the playing flag is set
    // only for a playing case.
    context.state = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                    | Vst::ProcessContext::kProjectTimeMusicValid
                    | (playing ? (uint32) Vst::ProcessContext::kPlaying : 0u);
    context.sampleRate = 48000.0;
    context.projectTimeMusic = ppq;
    // The sample position is derived from the quarter-note position: seconds = ppq * 60 / bpm,
    // times 48000; 9 quarter notes at 100 bpm give 5.4 s, 259200 samples.
    context.projectTimeSamples = (Vst::TSamples) (ppq * 60.0 / bpm * 48000.0);
    context.tempo = bpm;
    context.timeSigNumerator = numerator;
    context.timeSigDenominator = denominator;
    return context;
}

void checkProcessing (CheckReport& report, const juce::String& modulePath)
{
    LoadedModule module (modulePath);

    if (! report.expect (module.factory.isValid(), "the module hands out its factory"))
        return;

    Instance instance (*module.factory);

    if (! report.expect (instance.isUsable(), "an instance is created and its processor found")
        || ! report.expect (instance.activate(), "the instance accepts stereo at 48 kHz and activates"))
        return;

    report.expect (instance.processor->wrapperType == juce::AudioProcessor::wrapperType_VST3, "the processor runs as a VST3 plug-in");

    // The default song: Cmaj7, Am7, Fmaj7, G7, two bars each.
    struct Case
    {
        double ppq;
        double bpm;
        int numerator;
        int denominator;
        bool playing;
        const char* chord;
        const char* next;
    };

    // The cases run in order on one instance. In 4/4, 9 quarter notes lie in bar 3, the second
    // chord; in 3/4, 13 quarter notes lie in bar 5, the third; 32 quarter notes in 4/4 are past
    // the eight bars.
    const Case cases[] {
        { 0.0, 120.0, 4, 4, true, "Cmaj7", "Am7" },
        { 9.0, 100.0, 4, 4, true, "Am7", "Fmaj7" },
        { 13.0, 90.0, 3, 4, true, "Fmaj7", "G7" },
        { 9.0, 140.0, 4, 4, false, "Am7", "Fmaj7" },
        { 32.0, 140.0, 4, 4, false, "", "" }, // stopped past the end: the finished snapshot
    };

    for (const auto& c : cases)
    {
        const auto name = "at " + juce::String (c.ppq) + " quarter notes in " + juce::String (c.numerator) + "/"
                          + juce::String (c.denominator) + ": ";
        auto context = makeContext (c.ppq, c.bpm, c.numerator, c.denominator, c.playing);
        bool unchanged = false;

        // Each case runs one block under its own context and then reads the snapshot that block
        // published.
        report.expect (instance.process (&context, unchanged), name + "the block is processed");
        report.expect (unchanged, name + "audio passes through unchanged");

        const auto state = snapshotOf (*instance.processor);
        report.expect (state.hasPlayhead, name + "the playhead is seen");
        report.expect (state.isRecording == false, name + "recording flag");
        report.expectEqual (state.currentChord, c.chord, name + "current chord");
        report.expectEqual (state.nextChord, c.next, name + "next chord");
        // The tempo is compared as text, so it must come back exactly as given.
        report.expectEqual (juce::String (state.bpm), juce::String (c.bpm), name + "tempo");
        report.expectEqual (juce::String (state.numerator) + "/" + juce::String (state.denominator),
                            juce::String (c.numerator) + "/" + juce::String (c.denominator),
                            name + "time signature");
        report.expect (state.isPlaying == c.playing, name + "playing flag");
    }
}

//==============================================================================
void checkState (CheckReport& report, const juce::String& modulePath)
{
    LoadedModule module (modulePath);

    if (! report.expect (module.factory.isValid(), "the module hands out its factory"))
        return;

    // A song of the host's own, written by the same processor code the module carries.
    juce::MemoryBlock song;
    {
        // The song is written by a processor built in this program and reaches the module only as
        // bytes, the way a project would carry it.
        TonvelProcessor author;
        author.setSingleChords ({ SongChord { "Dm9", 3.0 }, SongChord { "Ebmaj7#11", 1.0 } });
        author.loop = true;
        author.numNext = 3;
        author.getStateInformation (song);
    }

    juce::MemoryBlock saved;
    {
        // The first instance restores and saves inside this scope, so it is destroyed before the
        // second instance is made.
        Instance first (*module.factory);

        if (! report.expect (first.isUsable(), "a first instance is created"))
            return;

        report.expect (restoreState (*first.component, song), "the first instance takes the song");
        saved = saveState (*first.component);
        report.expect (! saved.isEmpty(), "the first instance saves its state");
    }

    Instance second (*module.factory);

    // The second instance is activated before the restore so that it can process a block
    // afterwards.
    if (! report.expect (second.isUsable(), "a second instance is created")
        || ! report.expect (second.activate(), "the second instance activates"))
        return;

    report.expect (restoreState (*second.component, saved), "the second instance restores the saved state");

    report.expectEqual (singleChordsOf (*second.processor).joinIntoString (" "), "Dm9:3 Ebmaj7#11:1", "restored chords");
    report.expect (second.processor->loop.load(), "loop is restored");
    report.expectEqual (juce::String (second.processor->numNext.load()), "3", "restored upcoming-chord count");

    // The restored song is what the next block follows.
    auto context = makeContext (13.0, 120.0, 4, 4, true);
    bool unchanged = false;
    second.process (&context, unchanged);
    const auto state = snapshotOf (*second.processor);
    // 13 quarter notes in 4/4 lie in bar 4: the 3-bar Dm9 covers bars 1 to 3, so Ebmaj7#11 is
    // expected.
    report.expectEqual (state.currentChord, "Ebmaj7#11", "chord at bar 4 of the restored song");
    // The restored setting of three upcoming chords must show in the published snapshot.
    report.expectEqual (juce::String (state.upcomingCount), "3", "upcoming chords shown after the restore");

    // What the module saves again is what it was given.
    report.expect (saveState (*second.component) == saved, "saving again gives the same bytes");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        // Exit code 2 marks wrong usage, as an unknown mode also does, apart from the 1 that
        // finish returns for failed checks.
        std::fprintf (stderr, "usage: %s <exports|factory|process|state> <module>\n", argv[0]);
        return 2;
    }

    const juce::String mode (argv[1]);
    const auto modulePath = juce::String::fromUTF8 (argv[2]);
    CheckReport report;

    // Each mode builds its own LoadedModule, so the module is loaded, initialised and unloaded
    // within the chosen check.
    if (mode == "exports")
        checkExports (report, modulePath);
    else if (mode == "factory")
        checkFactory (report, modulePath);
    else if (mode == "process")
        checkProcessing (report, modulePath);
    else if (mode == "state")
        checkState (report, modulePath);
    else
        return 2;

    return report.finish();
}
