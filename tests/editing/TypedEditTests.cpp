#include "EditingTestSupport.h"

using namespace EditingTest;

// JUCE reports a field's Return and loss of focus through the message queue. A click
// that leaves a field therefore meets the field's callback in one of two orders: a
// held click lets the queued callback run while the press lasts, before the click's
// action; a quick click (a tap) runs its action first and the queued callback after.
namespace
{
/** Modules A and B with one chord each, steps {A x1} {B x2}, module mode, A selected. */
Song twoModules()
{
    Song song;
    song.single = chordList ({ { "C", 2.0 }, { "G", 2.0 } });
    song.modules = moduleList ({ { "A", chordList ({ { "a1", 2.0 } }) }, { "B", chordList ({ { "b1", 2.0 } }) } });
    song.steps = stepList ({ { 0, 1 }, { 1, 2 } });
    song.modulesEnabled = true;
    return song;
}

/** A field left with an edit in it: how the edit is typed (returning the field that loses
    the focus), and module A's name and length once the edit is stored. */
struct TypedEdit
{
    const char* name;
    std::function<juce::TextEditor&(TonvelEditor&)> type;
    const char* nameOfA;
    const char* lengthOfA;

    std::string modulesAfterEdit() const { return std::string (nameOfA) + "[a1:" + lengthOfA + "] B[b1:2]"; }
};

const TypedEdit typedEdits[] {
    { "rename", [] (TonvelEditor& e) -> juce::TextEditor&
      {
          auto& name = field (e, "Module name...");
          type (name, "!");
          return name;
      },
      "A!",
      "2" },
    { "row length", [] (TonvelEditor& e) -> juce::TextEditor&
      {
          auto& bars = visibleRows (e)[0]->barsEditor;
          bars.setText ("3.5", false);
          return bars;
      },
      "A",
      "3.5" },
};

/** A click elsewhere: the control it lands on and what the song looks like after both. */
struct LeavingClick
{
    const char* name;
    std::function<juce::Component*(TonvelEditor&)> target;
    std::function<void (juce::Component&)> act;
    const char* modules; ///< "%A" stands for module A's name after the edit
    const char* steps;
    int selected;
};

void clickButton (juce::Component& c) { click (dynamic_cast<juce::Button&> (c)); }

const LeavingClick leavingClicks[] {
    { "module button B", [] (TonvelEditor& e) -> juce::Component*
      { return moduleButtons (e)[1]; },
      clickButton,
      "",
      "0x1 1x2",
      1 },
    { "+ Module", [] (TonvelEditor& e) -> juce::Component*
      { return &button (e, "+ Module"); },
      clickButton,
      " Module 3[]",
      "0x1 1x2 2x1",
      2 },
    { "Duplicate", [] (TonvelEditor& e) -> juce::Component*
      { return &button (e, "Duplicate"); },
      clickButton,
      " %A (2)[a1:%L]",
      "0x1 1x2 2x1",
      2 },
    { "step X", [] (TonvelEditor& e) -> juce::Component*
      { return stepControls (e)[1].removeButton; },
      clickButton,
      "",
      "0x1",
      0 },
    { "step module box", [] (TonvelEditor& e) -> juce::Component*
      { return stepControls (e)[0].moduleBox; },
      [] (juce::Component& c)
      { choose (dynamic_cast<juce::ComboBox&> (c), 2); },
      "",
      "1x1 1x2",
      0 },
    { "+ Step", [] (TonvelEditor& e) -> juce::Component*
      { return &button (e, "+ Step"); },
      clickButton,
      "",
      "0x1 1x2 0x1",
      0 },
};

std::string expectedModules (const TypedEdit& edit, const LeavingClick& leaving)
{
    const auto added = juce::String (leaving.modules).replace ("%A", edit.nameOfA).replace ("%L", edit.lengthOfA);
    return edit.modulesAfterEdit() + added.toStdString();
}
} // namespace

TEST (TypedEdits, AClickThatLeavesAFieldKeepsTheEditAndDoesWhatItSays)
{
    // One case: a lambda, so that a failed assertion ends only this case.
    const auto run = [] (const TypedEdit& edit, const LeavingClick& leaving, bool held)
    {
        SCOPED_TRACE (std::string (edit.name) + ", " + leaving.name + (held ? ", held click" : ", quick click"));
        EditorHarness h;
        h.setSong (twoModules());
        auto& e = h.open();

        auto& typedInto = edit.type (e);
        juce::Component::SafePointer<juce::TextEditor> fieldLeft (&typedInto);
        juce::Component::SafePointer<juce::Component> target (leaving.target (e));
        ASSERT_NE (target.getComponent(), nullptr);

        if (held)
        {
            // The queued focus loss runs while the press lasts; the control pressed must outlive it.
            leave (typedInto);
            EXPECT_EQ (describe (h.processor.getModules()), edit.modulesAfterEdit());
            ASSERT_NE (target.getComponent(), nullptr) << "the control being pressed was rebuilt away";
            leaving.act (*target);
        }
        else
        {
            leaving.act (*target);

            // A row rebuilt by the click drops its queued callback along with itself.
            if (fieldLeft != nullptr)
                leave (*fieldLeft);
        }

        EXPECT_EQ (describe (h.processor.getModules()), expectedModules (edit, leaving));
        EXPECT_EQ (describe (h.processor.getArrangement()), leaving.steps);
        EXPECT_EQ (e.selectedModule, leaving.selected);
        EXPECT_EQ (field (e, "Module name...").getText(), h.processor.getModules()[e.selectedModule].name)
            << "the name field shows the selected module";
    };

    for (const auto& edit : typedEdits)
        for (const auto& leaving : leavingClicks)
            for (const auto held : { true, false })
                run (edit, leaving, held);
}

TEST (TypedEdits, LeavingAFieldWithoutANewEditStoresAndRebuildsNothing)
{
    EditorHarness h;
    h.setSong (twoModules());
    auto& e = h.open();
    auto& name = field (e, "Module name...");
    auto* buttonA = moduleButtons (e)[0];
    auto* row = visibleRows (e)[0];
    auto* box = stepControls (e)[0].moduleBox;

    leave (name);
    leave (row->barsEditor);
    pressReturn (row->barsEditor);
    EXPECT_EQ (moduleButtons (e)[0], buttonA);
    EXPECT_EQ (visibleRows (e)[0], row);
    EXPECT_EQ (stepControls (e)[0].moduleBox, box);

    // Return renames; the loss of focus that follows finds nothing new.
    type (name, "x");
    pressReturn (name);
    EXPECT_EQ (describe (h.processor.getModules()), "Ax[a1:2] B[b1:2]");
    EXPECT_EQ (describe (moduleButtons (e)), "Ax|B");
    EXPECT_EQ (stepControls (e)[0].moduleBox->getText(), "Ax") << "the step boxes show the new name";
    EXPECT_EQ (stepControls (e)[0].moduleBox, box) << "a rename rebuilds nothing";
    EXPECT_EQ (moduleButtons (e)[0], buttonA);

    h.processor.setModules (moduleList ({ { "A", chordList ({ { "a1", 2.0 } }) }, { "B", chordList ({ { "b1", 2.0 } }) } }));
    leave (name);
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2]") << "the rename was stored once, not again";
}

TEST (TypedEdits, RenamingToAndFromAnEmptyNameKeepsTheStepBoxesRight)
{
    EditorHarness h;
    h.setSong (twoModules());
    auto& e = h.open();
    auto& name = field (e, "Module name...");

    name.clear();
    leave (name);
    EXPECT_EQ (stepControls (e)[0].moduleBox->getText(), "");
    EXPECT_EQ (stepControls (e)[0].moduleBox->getNumItems(), 1) << "a module without a name has no item";
    EXPECT_EQ (stepControls (e)[1].moduleBox->getText(), "B");

    type (name, "Intro");
    leave (name);
    EXPECT_EQ (stepControls (e)[0].moduleBox->getText(), "Intro");
    EXPECT_EQ (stepControls (e)[0].moduleBox->getItemId (0), 1);
    EXPECT_EQ (stepControls (e)[1].moduleBox->getSelectedId(), 2);

    // The boxes keep working: a choice still reaches its step.
    choose (*stepControls (e)[1].moduleBox, 1);
    EXPECT_EQ (describe (h.processor.getArrangement()), "0x1 0x2");
}

TEST (TypedEdits, ClosingTheEditorKeepsWhatWasTyped)
{
    struct Case
    {
        const char* name;
        bool moduleMode;
        std::function<void (TonvelEditor&)> typeIt;
        const char* single;
        const char* modules;
    };

    const Case cases[] {
        { "rename", true, [] (TonvelEditor& e)
          { type (field (e, "Module name..."), "2"); },
          "C:2 G:2",
          "A2[a1:2] B[b1:2]" },
        { "module row length", true, [] (TonvelEditor& e)
          { visibleRows (e)[0]->barsEditor.setText ("0.01", false); },
          "C:2 G:2",
          "A[a1:0.0625] B[b1:2]" },
        { "single row length", false, [] (TonvelEditor& e)
          { visibleRows (e)[1]->barsEditor.setText ("4", false); },
          "C:2 G:4",
          "A[a1:2] B[b1:2]" },
        { "single row name, its keystroke still queued", false, [] (TonvelEditor& e)
          { visibleRows (e)[0]->chordEditor.setText ("Cm", false); },
          "Cm:2 G:2",
          "A[a1:2] B[b1:2]" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto song = twoModules();
        song.modulesEnabled = c.moduleMode;

        for (const auto restoreFirst : { false, true })
        {
            EditorHarness h;
            h.setSong (song);
            auto& e = h.open();
            c.typeIt (e);

            if (restoreFirst)
                h.restore (singleListSong (chordList ({ { "R", 1.0 } })));

            h.editor.reset();

            if (restoreFirst)
            {
                EXPECT_EQ (describe (h.processor.getSingleChords()), "R:1") << "the restore wins";
                EXPECT_EQ (describe (h.processor.getModules()), "");
            }
            else
            {
                EXPECT_EQ (describe (h.processor.getSingleChords()), c.single);
                EXPECT_EQ (describe (h.processor.getModules()), c.modules);
            }
        }
    }
}

TEST (TypedEdits, TheRefreshTickStoresNoLengthBeforeTheFieldIsLeft)
{
    EditorHarness h;
    h.setSong (twoModules());
    auto& e = h.open();
    auto* row = visibleRows (e)[0];

    row->barsEditor.setText ("5", false);
    e.timerCallback();
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:2] B[b1:2]");
    EXPECT_EQ (row->barsEditor.getText(), "5");

    pressReturn (row->barsEditor);
    EXPECT_EQ (describe (h.processor.getModules()), "A[a1:5] B[b1:2]");
}
