// The standalone program's application: the framework's own, with one addition. It
// saves the plug-in state as the window closes, before the editor goes away, so the
// editor first stores what was typed into a field and not taken yet: closing the
// window (its close button, the window manager's close, a quit request) leaves the
// field as surely as a click elsewhere does.
//
// It follows JUCE 7.0.5's juce_audio_plugin_client/Standalone/juce_StandaloneFilterApp.cpp;
// another major version of JUCE stops the build here, so that an upgrade compares the two.
#include "editor/TonvelEditor.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

static_assert (JUCE_MAJOR_VERSION == 7,
               "StandaloneApp.cpp follows JUCE 7's standalone application: compare it with this JUCE's "
               "juce_StandaloneFilterApp.cpp, then update the version checked here");

namespace
{
void storeEditorsPendingEdits (juce::StandaloneFilterWindow& window)
{
    if (auto* processor = window.getAudioProcessor())
        if (auto* editor = dynamic_cast<TonvelEditor*> (processor->getActiveEditor()))
            editor->storePendingEdits();
}

/** The framework's standalone window; a close stores the editor's pending edits before the state is saved. */
class TonvelaStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    using juce::StandaloneFilterWindow::StandaloneFilterWindow;

    void closeButtonPressed() override
    {
        storeEditorsPendingEdits (*this);
        juce::StandaloneFilterWindow::closeButtonPressed();
    }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvelaStandaloneWindow)
};

/** The framework's standalone application with TonvelaStandaloneWindow as its window. */
class TonvelaStandaloneApp final : public juce::JUCEApplication
{
public:
    TonvelaStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
        options.folderName = "~/.config";
#else
        options.folderName = "";
#endif
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        mainWindow = std::make_unique<TonvelaStandaloneWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(),
            false);
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
        {
            storeEditorsPendingEdits (*mainWindow);
            mainWindow->pluginHolder->savePluginState();
        }

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit(); });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<TonvelaStandaloneWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TonvelaStandaloneApp)
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new TonvelaStandaloneApp();
}
