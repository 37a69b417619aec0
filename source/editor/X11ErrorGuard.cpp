#include <juce_core/juce_core.h>

#if JUCE_LINUX

// The framework's X connection and its Xlib entry points.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/X11ErrorGuard.h"

#include <dlfcn.h>

#include <atomic>

namespace
{
using ErrorHandler = int (*) (::Display*, XErrorEvent*);
using SetErrorHandler = juce::X11Symbols::XSetErrorHandler;
using Sync = juce::X11Symbols::XSync;

// Read by the handler on whatever thread Xlib reports an error; written on the message thread.
std::atomic<::Display*> swallowedDisplay { nullptr };
std::atomic<ErrorHandler> previousHandler { nullptr };

// Message thread only.
SetErrorHandler setErrorHandler = nullptr;
Sync syncDisplay = nullptr;
int holders = 0;
bool hooked = false;

int handleError (::Display* display, XErrorEvent* event)
{
    if (display != nullptr && display == swallowedDisplay.load())
        return 0;

    if (auto* previous = previousHandler.load())
        return previous (display, event);

    return 0;
}

/** Keeps this module loaded until the process ends: a handler installed after ours may
    still call ours as its previous one. */
void keepModuleLoaded()
{
    static bool kept = false;
    Dl_info info {};

    if (kept || dladdr (reinterpret_cast<void*> (&handleError), &info) == 0 || info.dli_fname == nullptr)
        return;

    // The handle is never closed, on purpose.
    kept = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

/** Puts the previous handler back if ours is the installed one; else leaves the installed
    one alone, and ours stays behind it as a pass-through. */
void unhook()
{
    const auto current = setErrorHandler (previousHandler.load());

    if (current == &handleError)
    {
        hooked = false;
        return;
    }

    setErrorHandler (current);
    keepModuleLoaded();
}

/** The module may go while a holder is left (a host that never deleted an editor): the
    handler must not stay installed in code that is about to be unmapped. */
struct UnloadGuard final
{
    UnloadGuard() = default;

    ~UnloadGuard()
    {
        swallowedDisplay = nullptr;

        if (hooked && setErrorHandler != nullptr)
            unhook();
    }

    JUCE_DECLARE_NON_COPYABLE (UnloadGuard)
};

UnloadGuard unloadGuard;
} // namespace

void X11ErrorGuard::acquire()
{
    JUCE_ASSERT_MESSAGE_THREAD
    ++holders;

    if (swallowedDisplay.load() != nullptr)
        return;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    // Left behind another handler by an earlier release: it is still in that chain, and
    // installing it again on top could make the chain call itself.
    if (! hooked)
    {
        setErrorHandler = juce::X11Symbols::getInstance()->xSetErrorHandler;
        syncDisplay = juce::X11Symbols::getInstance()->xSync;
        previousHandler = setErrorHandler (&handleError);
        hooked = true;
    }

    swallowedDisplay = display;
}

void X11ErrorGuard::release()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (holders > 0);

    if (holders == 0 || --holders > 0)
        return;

    // The errors of requests already sent arrive with later replies: they are collected
    // here, while still swallowed.
    if (auto* display = swallowedDisplay.load())
        syncDisplay (display, False);

    swallowedDisplay = nullptr;

    if (hooked)
        unhook();
}

bool X11ErrorGuard::isSwallowing()
{
    return swallowedDisplay.load() != nullptr;
}

bool X11ErrorGuard::isHooked()
{
    return hooked;
}

#endif
