#pragma once

#include "editor/TonvelEditor.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace juce
{
// JUCE's own pump of the Linux message queue, through which text fields deliver their callbacks.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/**
    Drives a real editor the way a user does: controls are found by type and
    text among the editor's children, and their own callbacks are run. The
    framework delivers text-field callbacks through the message loop, which the
    tests do not run, so the helpers call those callbacks where the loop would.
*/
namespace EditingTest
{
/** Every component of type T below root, depth first, in child order. */
template <typename T>
std::vector<T*> findAll (juce::Component& root)
{
    std::vector<T*> found;
    std::function<void (juce::Component&)> visit = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* match = dynamic_cast<T*> (child))
                found.push_back (match);

            visit (*child);
        }
    };
    visit (root);
    return found;
}

/** True when the component and all its parents up to root are visible. */
inline bool visibleWithin (const juce::Component& c, const juce::Component& root)
{
    for (auto* p = &c; p != nullptr && p != &root; p = p->getParentComponent())
        if (! p->isVisible())
            return false;

    return true;
}

/** The visible components of type T below root that satisfy a test; the test fails unless exactly one does. */
template <typename T, typename Predicate>
T& findOne (juce::Component& root, Predicate&& predicate, const juce::String& what)
{
    std::vector<T*> matches;

    for (auto* c : findAll<T> (root))
        if (visibleWithin (*c, root) && predicate (*c))
            matches.push_back (c);

    if (matches.size() != 1)
        throw std::runtime_error ("expected one visible " + what.toStdString() + ", found "
                                  + std::to_string (matches.size()));

    return *matches.front();
}

/** The visible button (text button or toggle) with this text. */
inline juce::Button& button (juce::Component& root, const juce::String& text)
{
    return findOne<juce::Button> (
        root, [&] (juce::Button& b)
        { return b.getButtonText() == text; },
        "button \"" + text + "\"");
}

/** The visible text field that shows this placeholder when empty. */
inline juce::TextEditor& field (juce::Component& root, const juce::String& placeholder)
{
    return findOne<juce::TextEditor> (
        root, [&] (juce::TextEditor& t)
        { return t.getTextToShowWhenEmpty() == placeholder; },
        "field \"" + placeholder + "\"");
}

/** The chord rows of the list on show (single list or selected module), top to bottom. */
inline std::vector<ChordRowComponent*> visibleRows (juce::Component& root)
{
    auto rows = findAll<ChordRowComponent> (root);
    rows.erase (std::remove_if (rows.begin(), rows.end(), [&] (auto* r)
                                { return ! visibleWithin (*r, root); }),
                rows.end());
    std::stable_sort (rows.begin(), rows.end(), [] (auto* a, auto* b)
                      { return a->getY() < b->getY(); });
    return rows;
}

/** The module buttons on show, left to right: buttons of the module row that are not its fixed controls. */
inline std::vector<juce::TextButton*> moduleButtons (TonvelEditor& editor)
{
    std::vector<juce::TextButton*> result;

    for (auto* b : findAll<juce::TextButton> (editor))
        if (b->getParentComponent() == &editor && visibleWithin (*b, editor)
            && b->getY() == editor.sectionTop() + 46 && b != &editor.addModuleButton && b != &editor.duplicateButton)
            result.push_back (b);

    std::sort (result.begin(), result.end(), [] (auto* a, auto* b)
               { return a->getX() < b->getX(); });
    return result;
}

/** One arrangement step's controls, as the strip shows them. */
struct StepControls
{
    juce::ComboBox* moduleBox = nullptr;
    juce::ComboBox* repeatBox = nullptr;
    juce::Button* removeButton = nullptr;
};

/** The step controls on show, left to right: per step a module box, a repeat box and an "X". */
inline std::vector<StepControls> stepControls (TonvelEditor& editor)
{
    auto boxes = findAll<juce::ComboBox> (editor.arrangementViewport);
    auto removers = findAll<juce::TextButton> (editor.arrangementViewport);
    boxes.erase (std::remove_if (boxes.begin(), boxes.end(), [&] (auto* b)
                                 { return ! visibleWithin (*b, editor); }),
                 boxes.end());
    removers.erase (std::remove_if (removers.begin(), removers.end(), [&] (auto* b)
                                    { return ! visibleWithin (*b, editor) || b->getButtonText() != "X"; }),
                    removers.end());

    const auto byX = [] (auto* a, auto* b)
    { return a->getX() < b->getX(); };
    std::sort (boxes.begin(), boxes.end(), byX);
    std::sort (removers.begin(), removers.end(), byX);

    if (boxes.size() != 2 * removers.size())
        throw std::runtime_error ("step controls do not come in threes");

    std::vector<StepControls> steps;

    for (size_t i = 0; i < removers.size(); ++i)
        steps.push_back ({ boxes[2 * i], boxes[2 * i + 1], removers[i] });

    return steps;
}

//==============================================================================
/** A click on a text button: its click callback, which may delete the button. */
inline void click (juce::Button& b)
{
    if (b.onClick != nullptr)
        b.onClick();
}

/** A click on a toggle: it switches, and the framework sends its click and state-change callbacks. */
inline void clickToggle (juce::Button& toggle)
{
    toggle.setToggleState (! toggle.getToggleState(), juce::sendNotification);
}

/** The pointer entering a toggle and leaving it again: two state changes, no switch. */
inline void hover (juce::Button& toggle)
{
    toggle.setState (juce::Button::buttonOver);
    toggle.setState (juce::Button::buttonNormal);
}

/** Types text at the end of a field one character at a time; each accepted character runs its change callback. */
inline void type (juce::TextEditor& f, const juce::String& text)
{
    for (auto c : text)
    {
        const auto before = f.getText();
        f.moveCaretToEnd();
        f.insertTextAtCaret (juce::String::charToString (c));

        if (f.getText() != before && f.onTextChange != nullptr)
            f.onTextChange();
    }
}

/** Replaces a field's text as a paste over a selection would, running its change callback once. */
inline void replaceText (juce::TextEditor& f, const juce::String& text)
{
    f.setText (text, false);

    if (f.onTextChange != nullptr)
        f.onTextChange();
}

/** Return pressed in a field. */
inline void pressReturn (juce::TextEditor& f)
{
    if (f.onReturnKey != nullptr)
        f.onReturnKey();
}

/** The keyboard focus leaving a field. */
inline void leave (juce::TextEditor& f)
{
    if (f.onFocusLost != nullptr)
        f.onFocusLost();
}

/** Key presses as the keyboard delivers them; the field's own callbacks follow through the message queue. */
inline void pressKeys (juce::TextEditor& f, const juce::String& text)
{
    for (auto c : text)
        f.keyPressed (juce::KeyPress ((int) c, juce::ModifierKeys(), c));
}

/** The Return key as the keyboard delivers it. */
inline void pressReturnKey (juce::TextEditor& f)
{
    f.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
}

/** Delivers every message already posted to the message thread. */
inline void deliverPostedMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** The user picking an item of a combo box. */
inline void choose (juce::ComboBox& box, int itemId)
{
    box.setSelectedId (itemId, juce::sendNotificationSync);
}

//==============================================================================
/** "name:bars name:bars ..." */
inline std::string describe (const juce::Array<Chord>& chords)
{
    juce::StringArray parts;

    for (const auto& c : chords)
        parts.add (c.name + ":" + juce::String::formatted ("%g", c.bars));

    return parts.joinIntoString (" ").toStdString();
}

/** "name[chords] name[chords] ..." */
inline std::string describe (const juce::Array<Module>& modules)
{
    juce::StringArray parts;

    for (const auto& m : modules)
        parts.add (m.name + "[" + describe (m.chords) + "]");

    return parts.joinIntoString (" ").toStdString();
}

/** "moduleIndex x repeatCount ..." */
inline std::string describe (const juce::Array<Step>& steps)
{
    juce::StringArray parts;

    for (const auto& s : steps)
        parts.add (juce::String (s.moduleIndex) + "x" + juce::String (s.repeatCount));

    return parts.joinIntoString (" ").toStdString();
}

/** What the rows on show read: "name:bars ..." with the fields' texts. */
inline std::string describe (const std::vector<ChordRowComponent*>& rows)
{
    juce::StringArray parts;

    for (auto* r : rows)
        parts.add (r->chordEditor.getText() + ":" + r->barsEditor.getText());

    return parts.joinIntoString (" ").toStdString();
}

/** The texts of the module buttons on show. */
inline std::string describe (const std::vector<juce::TextButton*>& buttons)
{
    juce::StringArray parts;

    for (auto* b : buttons)
        parts.add (b->getButtonText());

    return parts.joinIntoString ("|").toStdString();
}

//==============================================================================
/** Lists written out in place (juce::Array cannot take nested braces). */
inline juce::Array<Chord> chordList (std::initializer_list<Chord> items)
{
    juce::Array<Chord> list;

    for (const auto& item : items)
        list.add (item);

    return list;
}

inline juce::Array<Module> moduleList (std::initializer_list<Module> items)
{
    juce::Array<Module> list;

    for (const auto& item : items)
        list.add (item);

    return list;
}

inline juce::Array<Step> stepList (std::initializer_list<Step> items)
{
    juce::Array<Step> list;

    for (const auto& item : items)
        list.add (item);

    return list;
}

//==============================================================================
/** A whole song with its settings, as a state restore brings it. */
struct Song
{
    juce::Array<Chord> single;
    juce::Array<Module> modules;
    juce::Array<Step> steps;
    bool loop = false;
    bool modulesEnabled = false;
    int numNext = 1;
};

/** A song of a single chord list and nothing else. */
inline Song singleListSong (const juce::Array<Chord>& chords)
{
    Song song;
    song.single = chords;
    return song;
}

/** The saved state of a song, made by a processor of its own. */
inline juce::MemoryBlock stateOf (const Song& song)
{
    TonvelProcessor source;
    source.setSingleChords (song.single);
    source.setModules (song.modules);
    source.setArrangement (song.steps);
    source.loop.store (song.loop);
    source.modulesEnabled.store (song.modulesEnabled);
    source.numNext.store (song.numNext);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

/** A processor of the chosen program type with an editor opened on it, both real. */
struct EditorHarness
{
    explicit EditorHarness (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
        : wrapperScope (type)
    {
    }

    /** Replaces the processor's song and settings directly, as before the editor opens. */
    void setSong (const Song& song)
    {
        processor.setSingleChords (song.single);
        processor.setModules (song.modules);
        processor.setArrangement (song.steps);
        processor.loop.store (song.loop);
        processor.modulesEnabled.store (song.modulesEnabled);
        processor.numNext.store (song.numNext);
    }

    TonvelEditor& open()
    {
        editor = std::make_unique<TonvelEditor> (processor);
        return *editor;
    }

    void restore (const Song& song)
    {
        const auto block = stateOf (song);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** The processor's whole song and settings, as it would save them. */
    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    ScopedWrapperType wrapperScope;
    TonvelProcessor processor;
    std::unique_ptr<TonvelEditor> editor;
};
} // namespace EditingTest
