#include "EditingTestSupport.h"

#if JUCE_LINUX || JUCE_BSD

using namespace EditingTest;

// The editor as a Linux host shows it: its X window is a child of a window of the
// host's, and the host takes the X focus for its own window at every click, the way a
// window manager focuses the window clicked into. The X calls go through Xlib, loaded
// the way JUCE loads it; X's own headers would clash with JUCE's names.
namespace
{
struct Xlib
{
    using Display = void;
    using Window = unsigned long;

    Xlib()
    {
        if (! library.open ("libX11.so.6"))
            throw std::runtime_error ("cannot load libX11");

        openDisplay = function<Display*(const char*)> ("XOpenDisplay");
        closeDisplay = function<int (Display*)> ("XCloseDisplay");
        rootWindow = function<Window (Display*)> ("XDefaultRootWindow");
        createWindow = function<Window (Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long)> ("XCreateSimpleWindow");
        mapWindow = function<int (Display*, Window)> ("XMapWindow");
        unmapWindow = function<int (Display*, Window)> ("XUnmapWindow");
        destroyWindow = function<int (Display*, Window)> ("XDestroyWindow");
        setInputFocus = function<int (Display*, Window, int, unsigned long)> ("XSetInputFocus");
        sync = function<int (Display*, int)> ("XSync");
        internAtom = function<unsigned long (Display*, const char*, int)> ("XInternAtom");
    }

    template <typename Signature>
    Signature* function (const char* name)
    {
        auto* f = reinterpret_cast<Signature*> (library.getFunction (name));

        if (f == nullptr)
            throw std::runtime_error (std::string ("libX11 has no ") + name);

        return f;
    }

    static constexpr int revertToParent = 2;
    static constexpr unsigned long currentTime = 0;

    juce::DynamicLibrary library;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Window (*rootWindow) (Display*) = nullptr;
    Window (*createWindow) (Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) = nullptr;
    int (*mapWindow) (Display*, Window) = nullptr;
    int (*unmapWindow) (Display*, Window) = nullptr;
    int (*destroyWindow) (Display*, Window) = nullptr;
    int (*setInputFocus) (Display*, Window, int, unsigned long) = nullptr;
    int (*sync) (Display*, int) = nullptr;
    unsigned long (*internAtom) (Display*, const char*, int) = nullptr;
};

/** Runs the message loop, X events included, for a while. */
void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
}

/** A plug-in editor (not the standalone program) inside a host's X window. */
struct HostedEditor
{
    HostedEditor()
    {
        display = x.openDisplay (nullptr);

        if (display == nullptr)
            throw std::runtime_error ("no X display");

        // A window manager would have made these; JUCE looks them up without making them.
        for (auto* atom : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            x.internAtom (display, atom, 0);

        hostWindow = x.createWindow (display, x.rootWindow (display), 0, 0, 820, 660, 0, 0, 0);
        x.mapWindow (display, hostWindow);
        x.sync (display, 0);

        editor = &harness.open();
        editor->addToDesktop (0, (void*) hostWindow);
        editor->setVisible (true);
        pumpFor (200);

        peer = editor->getPeer();

        if (peer == nullptr)
            throw std::runtime_error ("the editor has no window");
    }

    ~HostedEditor()
    {
        harness.editor.reset();
        x.destroyWindow (display, hostWindow);
        x.sync (display, 0);
        x.closeDisplay (display);
        pumpFor (50);
    }

    /** The host takes the X focus for its own window, as Ardour's window manager does on a click. */
    void hostTakesFocus()
    {
        if (hidden)
            return;

        x.setInputFocus (display, hostWindow, Xlib::revertToParent, Xlib::currentTime);
        x.sync (display, 0);
        pumpFor (60);
    }

    /** The host hides its window (and the editor's with it), or shows it again and hands
        the X focus to the editor's window. */
    void hostHides()
    {
        hidden = true;
        x.unmapWindow (display, hostWindow);
        x.sync (display, 0);
        pumpFor (100);
    }

    void hostShowsAndFocusesEditor()
    {
        hidden = false;
        x.mapWindow (display, hostWindow);
        x.sync (display, 0);
        pumpFor (100);
        peer->grabFocus();
        pumpFor (100);
    }

    /** A click as the X button events bring it: the window raised (and asked for the X
        focus) on the press; held, the X events that follow the press arrive before the release. */
    void click (juce::Component& target, bool held)
    {
        hostTakesFocus();
        const auto position = editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;

        peer->toFront (true);
        peer->handleMouseEvent (mouse, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, nextEventTime());

        if (held)
            pumpFor (100);

        peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, nextEventTime());
        pumpFor (100);
    }

    /** Key presses as the window receives them. */
    void press (const juce::KeyPress& key)
    {
        peer->handleKeyPress (key);
        pumpFor (30);
    }

    void typeKeys (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
    }

    juce::int64 nextEventTime() { return (eventTime += 1000); }

    std::string storedSingleList() const { return describe (harness.processor.getSingleChords()); }

    Xlib x;
    Xlib::Display* display = nullptr;
    Xlib::Window hostWindow = 0;
    bool hidden = false;
    EditorHarness harness;
    TonvelEditor* editor = nullptr;
    juce::ComponentPeer* peer = nullptr;
    juce::int64 eventTime = juce::Time::currentTimeMillis();
};
} // namespace

TEST (HostFocus, AClickIntoAFieldTakesTheKeysFromTheFieldBefore)
{
    for (const auto held : { false, true })
    {
        SCOPED_TRACE (held ? "held clicks" : "quick clicks");
        HostedEditor h;
        auto& rows = h.editor->singleChordRows;
        ASSERT_EQ (rows.size(), 4);

        h.click (rows[3]->chordEditor, held);
        h.press (juce::KeyPress (juce::KeyPress::endKey));
        h.typeKeys ("X");
        h.click (h.editor->singleChordInput, held);
        h.typeKeys ("Y");

        EXPECT_EQ (h.storedSingleList(), "Cmaj7:2 Am7:2 Fmaj7:2 G7X:2");
        EXPECT_EQ (h.editor->singleChordInput.getText(), "Y");

        // And back: the row takes the keys again.
        h.click (rows[0]->chordEditor, held);
        h.press (juce::KeyPress (juce::KeyPress::endKey));
        h.typeKeys ("9");

        EXPECT_EQ (h.storedSingleList(), "Cmaj79:2 Am7:2 Fmaj7:2 G7X:2");
        EXPECT_EQ (h.editor->singleChordInput.getText(), "Y");
    }
}

TEST (HostFocus, AfterAClickOnAButtonAClickIntoAFieldLetsTheUserTypeThere)
{
    for (const auto held : { false, true })
    {
        SCOPED_TRACE (held ? "held clicks" : "quick clicks");
        HostedEditor h;

        h.click (h.editor->structureToggle, held);
        ASSERT_TRUE (h.harness.processor.modulesEnabled.load());
        h.click (h.editor->moduleNameEditor, held);
        h.press (juce::KeyPress (juce::KeyPress::endKey));
        h.typeKeys ("Q");
        h.press (juce::KeyPress (juce::KeyPress::returnKey));
        pumpFor (50);

        EXPECT_EQ (describe (h.harness.processor.getModules()), "VerseQ[Cmaj7:2 Am7:2 Fmaj7:2 G7:2]");
        EXPECT_EQ (h.storedSingleList(), "Cmaj7:2 Am7:2 Fmaj7:2 G7:2");
    }
}

TEST (HostFocus, TabAndTheAddFieldsReturnStillMoveTheKeys)
{
    HostedEditor h;

    // Tab from the add field's chord to its bars, Return adds and hands the keys back to the chord.
    h.click (h.editor->singleChordInput, false);
    h.typeKeys ("Dm");
    h.press (juce::KeyPress (juce::KeyPress::tabKey));
    h.press (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 'a'));
    h.typeKeys ("3");
    h.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (50);
    h.typeKeys ("E7");
    h.press (juce::KeyPress (juce::KeyPress::returnKey));
    pumpFor (50);

    EXPECT_EQ (h.storedSingleList(), "Cmaj7:2 Am7:2 Fmaj7:2 G7:2 Dm:3 E7:3");
}

TEST (HostFocus, KeysNeverReachAFieldOtherThanTheOneClickedLast)
{
    HostedEditor h;
    auto& rows = h.editor->singleChordRows;

    h.click (rows[0]->chordEditor, false);
    h.press (juce::KeyPress (juce::KeyPress::endKey));
    h.typeKeys ("A");
    ASSERT_EQ (h.storedSingleList(), "Cmaj7A:2 Am7:2 Fmaj7:2 G7:2");

    // Hidden by the host, the window cannot take the X focus: the click into row 4 moves
    // no focus, and the keys typed meanwhile are dropped rather than given to row 1.
    h.hostHides();
    h.click (rows[3]->chordEditor, false);
    h.typeKeys ("Z");
    EXPECT_EQ (h.storedSingleList(), "Cmaj7A:2 Am7:2 Fmaj7:2 G7:2");

    // Shown and focused again, the window hands the focus back to row 1, where it was
    // when the window lost it; the keys still go to row 4.
    h.hostShowsAndFocusesEditor();
    ASSERT_TRUE (h.peer->isFocused());
    h.press (juce::KeyPress (juce::KeyPress::endKey));
    h.typeKeys ("W");
    EXPECT_EQ (h.storedSingleList(), "Cmaj7A:2 Am7:2 Fmaj7:2 G7W:2");
}

TEST (HostFocus, TheStandaloneProgramIsLeftToTheFramework)
{
    EditorHarness standalone (juce::AudioProcessor::wrapperType_Standalone);
    EditorHarness plugIn (juce::AudioProcessor::wrapperType_VST3);

    EXPECT_EQ (standalone.open().hostKeyboardFocus, nullptr);
    EXPECT_NE (plugIn.open().hostKeyboardFocus, nullptr);
}

#endif
