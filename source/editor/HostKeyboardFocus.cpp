#include "HostKeyboardFocus.h"

HostKeyboardFocus::HostKeyboardFocus (juce::Component& editorToWatch)
    : editor (editorToWatch)
{
    editor.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeMouseListener (this);

    for (auto& source : keySources)
        if (auto* c = source.getComponent())
            c->removeKeyListener (this);
}

//==============================================================================
bool HostKeyboardFocus::isInEditor (const juce::Component* c) const
{
    return c != nullptr && (c == &editor || editor.isParentOf (c));
}

bool HostKeyboardFocus::canTakeFocus (const juce::Component* c) const
{
    return isInEditor (c) && c->isShowing() && c->isEnabled() && c->getWantsKeyboardFocus();
}

juce::Component* HostKeyboardFocus::focusTargetOfClick (juce::Component* clicked) const
{
    if (! isInEditor (clicked) || ! clicked->getMouseClickGrabsKeyboardFocus())
        return nullptr;

    // A text field's inner parts pass the focus on to the field.
    for (auto* c = clicked; c != nullptr && c != &editor; c = c->getParentComponent())
        if (canTakeFocus (c))
            return c;

    return nullptr;
}

bool HostKeyboardFocus::isRememberedByWindow (const juce::Component* c) const
{
    auto* peer = editor.getPeer();
    return peer != nullptr && c != nullptr && peer->getLastFocusedSubcomponent() == c;
}

void HostKeyboardFocus::rememberFocusInWindow()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* peer = editor.getPeer();

    if (! isInEditor (focused) || peer == nullptr)
        return;

    auto* remembered = peer->getLastFocusedSubcomponent();

    // The window's own component stands for "nothing remembered": the focus then stays where it is.
    if (remembered == focused || remembered == &peer->getComponent())
        return;

    // The window remembers the control that has the focus when it loses the focus, and
    // hands the focus back to it when the focus returns: both at once leave the focus
    // where it is, remembered.
    peer->handleFocusLoss();
    peer->handleFocusGain();
}

bool HostKeyboardFocus::focusKeyTarget()
{
    auto* target = keyTarget.getComponent();

    if (target == nullptr)
        return false;

    if (juce::Component::getCurrentlyFocusedComponent() != target)
        target->grabKeyboardFocus();

    return juce::Component::getCurrentlyFocusedComponent() == target;
}

void HostKeyboardFocus::adoptFocusAsTarget()
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (isInEditor (focused))
        keyTarget = focused;
}

void HostKeyboardFocus::listenForKeysAt (juce::Component* c)
{
    if (c == nullptr)
        return;

    for (auto& source : keySources)
        if (source.getComponent() == c)
            return;

    keySources.removeIf ([] (auto& source)
                         { return source.getComponent() == nullptr; });
    keySources.add (c);
    c->addKeyListener (this);
}

//==============================================================================
void HostKeyboardFocus::mouseDown (const juce::MouseEvent& e)
{
    // Keys that meet no focused control go to the window's own component.
    listenForKeysAt (editor.getTopLevelComponent());

    auto* peer = editor.getPeer();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* clickedTarget = focusTargetOfClick (e.originalComponent);

    if (peer != nullptr && clickedTarget != nullptr && focused != clickedTarget && ! peer->isFocused())
    {
        // The window could not take the X focus, so the click moved no focus: the
        // clicked control is the one keys belong to, and until it can have the focus
        // no other control may keep it.
        keyTarget = clickedTarget;

        if (! focusKeyTarget())
            if (auto* stale = juce::Component::getCurrentlyFocusedComponent(); isInEditor (stale))
                stale->giveAwayKeyboardFocus();
    }
    else
    {
        adoptFocusAsTarget();
    }

    listenForKeysAt (keyTarget.getComponent());
    rememberFocusInWindow();
}

void HostKeyboardFocus::mouseUp (const juce::MouseEvent&)
{
    // A click may move the focus on purpose, as "+ Add" does back to the chord field.
    adoptFocusAsTarget();
    listenForKeysAt (keyTarget.getComponent());
    rememberFocusInWindow();
}

bool HostKeyboardFocus::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    auto* peer = editor.getPeer();

    // Every component on the key's way hears it: act once, where it starts.
    const auto startsHere = focused != nullptr ? origin == focused : origin == editor.getTopLevelComponent();

    if (dispatchingKey || peer == nullptr || ! startsHere || (focused != nullptr && ! isInEditor (focused)))
        return false;

    auto* target = keyTarget.getComponent();

    if (canTakeFocus (target) && focused != target)
    {
        // Only the window's handing back of the focus moves it behind the user's back;
        // anything else that moved it (the editor itself, after a Return) is followed.
        if (focused == nullptr || isRememberedByWindow (focused))
        {
            if (! focusKeyTarget())
            {
                if (isInEditor (juce::Component::getCurrentlyFocusedComponent()))
                    juce::Component::getCurrentlyFocusedComponent()->giveAwayKeyboardFocus();

                return true;
            }
        }
    }

    {
        const juce::ScopedValueSetter<bool> dispatching (dispatchingKey, true);
        peer->handleKeyPress (key);
    }

    // A key may move the focus (Tab does): the keys after it follow.
    adoptFocusAsTarget();
    listenForKeysAt (juce::Component::getCurrentlyFocusedComponent());
    rememberFocusInWindow();
    return true;
}

void HostKeyboardFocus::globalFocusChanged (juce::Component* focused)
{
    // The focus left the editor: the host or another window has the keys now.
    if (! isInEditor (focused))
        return;

    listenForKeysAt (focused);

    if (focused != keyTarget.getComponent() && canTakeFocus (keyTarget.getComponent()) && isRememberedByWindow (focused))
    {
        // The window handed the focus back to a control it remembered from before the
        // user's last click: back to the clicked one.
        if (focusKeyTarget())
            rememberFocusInWindow();

        return;
    }

    adoptFocusAsTarget();
    rememberFocusInWindow();
}
