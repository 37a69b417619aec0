// The guard that keeps X errors of the framework's own X connection away from the
// host's handler: real errors (BadWindow from XQueryTree on a window that does not
// exist) on the framework's connection and on a second connection of this process,
// with a handler of the test standing in for the host's.
#include <juce_core/juce_core.h>

#if JUCE_LINUX

// Before the X headers, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/EditorTestSupport.h"
#include "editor/X11ErrorGuard.h"

#include <vector>

namespace
{
using ErrorHandler = int (*) (::Display*, XErrorEvent*);

struct SeenError
{
    ::Display* display;
    int errorCode;
    int requestCode;
};

std::vector<SeenError> seenByHost;

int hostHandler (::Display* display, XErrorEvent* event)
{
    seenByHost.push_back ({ display, event->error_code, event->request_code });
    return 0;
}

// A handler installed after the guard's, which passes every error on, as a chaining handler does.
ErrorHandler belowLater = nullptr;
int laterCalls = 0;

int laterHandler (::Display* display, XErrorEvent* event)
{
    ++laterCalls;
    return belowLater (display, event);
}

constexpr int requestQueryTree = 15;

class X11ErrorGuardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        x11 = juce::X11Symbols::getInstance();
        ownDisplay = juce::XWindowSystem::getInstance()->getDisplay();

        if (ownDisplay == nullptr)
            GTEST_SKIP() << "no X display";

        ASSERT_FALSE (X11ErrorGuard::isHooked());
        seenByHost.clear();
        laterCalls = 0;
        replacedByHost = x11->xSetErrorHandler (hostHandler);

        otherDisplay = x11->xOpenDisplay (nullptr);
        ASSERT_NE (otherDisplay, nullptr);
    }

    void TearDown() override
    {
        if (otherDisplay != nullptr)
            x11->xCloseDisplay (otherDisplay);

        if (replacedByHost != nullptr)
            x11->xSetErrorHandler (replacedByHost);
    }

    /** The handler Xlib calls now. */
    ErrorHandler installedHandler() const
    {
        const auto current = x11->xSetErrorHandler (hostHandler);
        x11->xSetErrorHandler (current);
        return current;
    }

    /** A BadWindow error on a connection: the reply to XQueryTree on no window. */
    void provokeBadWindow (::Display* display) const
    {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int numChildren = 0;

        if (x11->xQueryTree (display, 0, &root, &parent, &children, &numChildren) != 0 && children != nullptr)
            x11->xFree (children);

        x11->xSync (display, False);
    }

    /** The errors the host's handler saw, as "own" or "other" per connection. */
    std::vector<std::string> hostSaw() const
    {
        std::vector<std::string> seen;

        for (const auto& e : seenByHost)
        {
            EXPECT_EQ (e.errorCode, BadWindow);
            EXPECT_EQ (e.requestCode, requestQueryTree);
            seen.push_back (e.display == ownDisplay ? "own" : e.display == otherDisplay ? "other"
                                                                                        : "unknown");
        }

        seenByHost.clear();
        return seen;
    }

    juce::X11Symbols* x11 = nullptr;
    ::Display* ownDisplay = nullptr;
    ::Display* otherDisplay = nullptr;
    ErrorHandler replacedByHost = nullptr;
};

using Seen = std::vector<std::string>;
} // namespace

TEST_F (X11ErrorGuardTest, SwallowsOnlyErrorsOfTheFrameworksConnection)
{
    // Without the guard, the framework's error reaches the host: the fault the guard is for.
    provokeBadWindow (ownDisplay);
    EXPECT_EQ (hostSaw(), Seen { "own" });

    X11ErrorGuard::acquire();
    EXPECT_TRUE (X11ErrorGuard::isSwallowing());

    provokeBadWindow (ownDisplay);
    provokeBadWindow (otherDisplay);
    provokeBadWindow (ownDisplay);
    EXPECT_EQ (hostSaw(), Seen { "other" });

    X11ErrorGuard::release();
    EXPECT_FALSE (X11ErrorGuard::isSwallowing());
    EXPECT_FALSE (X11ErrorGuard::isHooked());
    EXPECT_EQ (installedHandler(), &hostHandler);

    provokeBadWindow (ownDisplay);
    EXPECT_EQ (hostSaw(), Seen { "own" });
}

TEST_F (X11ErrorGuardTest, TheLastOfSeveralHoldersPutsTheHostsHandlerBack)
{
    X11ErrorGuard::acquire();
    X11ErrorGuard::acquire();
    const auto guardHandler = installedHandler();
    EXPECT_NE (guardHandler, &hostHandler);

    X11ErrorGuard::release();
    EXPECT_TRUE (X11ErrorGuard::isSwallowing());
    EXPECT_EQ (installedHandler(), guardHandler);
    provokeBadWindow (ownDisplay);
    EXPECT_EQ (hostSaw(), Seen {});

    // A third holder comes and goes while one is left: nothing changes.
    X11ErrorGuard::acquire();
    X11ErrorGuard::release();
    EXPECT_EQ (installedHandler(), guardHandler);

    X11ErrorGuard::release();
    EXPECT_FALSE (X11ErrorGuard::isSwallowing());
    EXPECT_EQ (installedHandler(), &hostHandler);

    provokeBadWindow (ownDisplay);
    EXPECT_EQ (hostSaw(), Seen { "own" });
}

TEST_F (X11ErrorGuardTest, AHandlerInstalledLaterStaysAndOursPassesErrorsThrough)
{
    X11ErrorGuard::acquire();
    belowLater = x11->xSetErrorHandler (laterHandler);

    X11ErrorGuard::release();
    EXPECT_EQ (installedHandler(), &laterHandler);
    EXPECT_TRUE (X11ErrorGuard::isHooked());

    // Released, ours only passes errors down to the host's.
    provokeBadWindow (ownDisplay);
    EXPECT_EQ (laterCalls, 1);
    EXPECT_EQ (hostSaw(), Seen { "own" });

    // Held again: still behind the later handler, not installed a second time (which would
    // make the chain call itself), and swallowing again.
    X11ErrorGuard::acquire();
    EXPECT_EQ (installedHandler(), &laterHandler);
    provokeBadWindow (ownDisplay);
    provokeBadWindow (otherDisplay);
    EXPECT_EQ (laterCalls, 3);
    EXPECT_EQ (hostSaw(), Seen { "other" });

    // The later handler's owner puts back what it replaced: ours. The last release can now
    // put the host's back.
    x11->xSetErrorHandler (belowLater);
    X11ErrorGuard::release();
    EXPECT_FALSE (X11ErrorGuard::isHooked());
    EXPECT_EQ (installedHandler(), &hostHandler);
}

TEST (X11ErrorGuardEditorTest, HeldWhilePluginEditorsAreOpenNotInTheStandalone)
{
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        GTEST_SKIP() << "no X display";

    {
        editortest::EditorFixture standalone (editortest::EditorSetup().inStandalone());
        EXPECT_FALSE (X11ErrorGuard::isSwallowing());
    }

    auto first = std::make_unique<editortest::EditorFixture>();
    EXPECT_TRUE (X11ErrorGuard::isSwallowing());

    {
        editortest::EditorFixture second;
        EXPECT_TRUE (X11ErrorGuard::isSwallowing());
    }

    EXPECT_TRUE (X11ErrorGuard::isSwallowing());
    first.reset();
    EXPECT_FALSE (X11ErrorGuard::isSwallowing());
    EXPECT_FALSE (X11ErrorGuard::isHooked());
}

#endif
