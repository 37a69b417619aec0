#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the keys on the control the user clicked last, inside a host that embeds the
    editor's window in one of its own and keeps the X input focus for itself.

    JUCE moves its focus on a click only while its window holds the X focus, and when
    the window gets the X focus back it hands the focus to the control that had it when
    the window last lost it. Inside Ardour every click does both: the window manager
    gives the X focus to the host's window, JUCE takes it back while handling the
    click, and the control that had the focus before the click gets it again.

    This watches the editor's clicks and keys. After each it makes the window remember
    the control that has the focus now, so that giving it back picks that control. A
    key that still meets another control than the one chosen is moved to the chosen
    one, or dropped when that one cannot take the focus: no text is better than text
    in the wrong field.
*/
class HostKeyboardFocus final : private juce::MouseListener,
                                private juce::KeyListener,
                                private juce::FocusChangeListener
{
public:
    /** Starts watching the editor; it must outlive this object. */
    explicit HostKeyboardFocus (juce::Component& editor);
    ~HostKeyboardFocus() override;

    /** The control that keys belong to: the one clicked last, or reached with the keyboard since. */
    juce::Component* getKeyTarget() const noexcept { return keyTarget.getComponent(); }

private:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* origin) override;
    void globalFocusChanged (juce::Component* focused) override;

    bool isInEditor (const juce::Component*) const;
    bool canTakeFocus (const juce::Component*) const;
    /** The control of the editor that a click on this component gives the focus to, if any. */
    juce::Component* focusTargetOfClick (juce::Component* clicked) const;
    /** Whether the window would hand the focus to this control when it gets the X focus back. */
    bool isRememberedByWindow (const juce::Component*) const;
    /** Makes the window remember the control that has the focus, if it is one of the editor's. */
    void rememberFocusInWindow();
    /** Gives the focus to the key target; false when the window refuses it. */
    bool focusKeyTarget();
    void adoptFocusAsTarget();
    void listenForKeysAt (juce::Component*);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> keyTarget;
    juce::Array<juce::Component::SafePointer<juce::Component>> keySources;
    bool dispatchingKey = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostKeyboardFocus)
};
