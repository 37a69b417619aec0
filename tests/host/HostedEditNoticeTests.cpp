#include "HostTestSupport.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>

using HostTestSupport::createInstance;

// A DAW offers to save a project only when the plug-in tells it that its state changed.
// These tests listen on the hosted instance, where JUCE's VST3 hosting reports what the
// module told its component handler.
namespace
{
struct HostListener final : public juce::AudioProcessorListener
{
    explicit HostListener (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostListener() override { processor.removeListener (this); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (! details.nonParameterStateChanged)
            return;

        ++stateNotices;

        if (! juce::MessageManager::existsAndIsCurrentThread())
            offMessageThread = true;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    juce::AudioProcessor& processor;
    std::atomic<int> stateNotices { 0 };
    std::atomic<bool> offMessageThread { false };
};

// Without a window manager JUCE's window code trips BadAtom errors; Xlib's
// default handler would end the process over them.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** The deepest window below a window that has the given size: the module's own view inside the host's. */
Window deepestOfSize (Display* display, Window window, int width, int height)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int numChildren = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &numChildren) == 0)
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < numChildren && found == 0; ++i)
    {
        found = deepestOfSize (display, children[i], width, height);

        XWindowAttributes attributes {};

        if (found == 0 && XGetWindowAttributes (display, children[i], &attributes) != 0
            && attributes.width == width && attributes.height == height)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

/** A left click at a point of a window, sent to that window so that no other window on the display can take it. */
void sendClick (Display* display, Window window, int x, int y)
{
    const auto root = DefaultRootWindow (display);
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates (display, window, root, x, y, &rootX, &rootY, &child);

    for (const auto type : { ButtonPress, ButtonRelease })
    {
        XEvent event {};
        auto& b = event.xbutton;
        b.type = type;
        b.display = display;
        b.window = window;
        b.root = root;
        b.subwindow = None;
        b.time = CurrentTime;
        b.x = x;
        b.y = y;
        b.x_root = rootX;
        b.y_root = rootY;
        b.state = type == ButtonRelease ? Button1Mask : 0;
        b.button = Button1;
        b.same_screen = True;
        XSendEvent (display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }

    XFlush (display);
}

/** Runs the message loop until the condition holds or two seconds have passed. */
template <typename Condition>
bool pumpUntil (Condition&& condition)
{
    for (int i = 0; i < 40 && ! condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    return condition();
}

/** The song tree that the module saved inside the host's state. */
juce::ValueTree savedSong (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock component;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());

    return juce::ValueTree::readFromData (component.getData(), component.getSize());
}
} // namespace

TEST (HostedEditNotice, EditsInTheModulesWindowReachTheHostAndRestoresDoNot)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);
    XSetErrorHandler (ignoreXError);
    HostListener host (*instance);

    // The project as a host saves it, loaded again with no window open.
    juce::MemoryBlock project;
    instance->getStateInformation (project);
    instance->setStateInformation (project.getData(), (int) project.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (host.stateNotices.load(), 0) << "a restore is no edit";

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (host.stateNotices.load(), 0) << "opening the window is no edit";

    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    const auto view = deepestOfSize (display, (Window) peer->getNativeHandle(), 800, 620);
    ASSERT_NE (view, 0u);

    // A click on a setting: the module stores it, and the host hears of it.
    const auto clickSetting = [&] (int x, int y, const char* property, int stored)
    {
        SCOPED_TRACE (property);
        const auto before = host.stateNotices.load();
        ASSERT_NE ((int) savedSong (*instance)[property], stored);
        sendClick (display, view, x, y);
        pumpUntil ([&]
                   { return (int) savedSong (*instance)[property] == stored && host.stateNotices.load() > before; });
        EXPECT_EQ ((int) savedSong (*instance)[property], stored) << "the click did not reach the control";
        EXPECT_GT (host.stateNotices.load(), before) << "the host was not told of the edit";
    };

    clickSetting (30, 40, "loop", 1); // Loop, at the left of the settings row
    // Every edit tells it again: a host forgets the last one once it has saved.
    clickSetting (290, 40, "numNext", 2); // "+", the number of upcoming chords
    EXPECT_FALSE (host.offMessageThread.load()) << "the host was told off its message thread";

    // Loading the project while the window is open, which then shows it, tells the host nothing.
    const auto afterEdits = host.stateNotices.load();
    instance->setStateInformation (project.getData(), (int) project.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_FALSE ((bool) savedSong (*instance)["loop"]);
    EXPECT_EQ (host.stateNotices.load(), afterEdits);

    editor->removeFromDesktop();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (host.stateNotices.load(), afterEdits) << "closing the window is no edit";

    XCloseDisplay (display);
}
