#pragma once

#include <juce_core/juce_core.h>

/**
    Keeps X errors of the framework's own X connection away from the host's X error handler
    while a plug-in editor is open.

    Xlib has one error handler per process. A host built on GTK installs one that ends the
    program on any error it did not expect, and the framework's Linux code asks the server
    about windows the host may have destroyed a moment before (the window that has the
    keyboard focus, when its editor loses the focus): the BadWindow error of such a request
    would end the host. While held, a handler of ours swallows errors of the framework's
    connection and hands every other error, the host's own included, to the handler that
    was installed before it.

    Holders are counted: the first acquire() installs the handler, the last release() puts
    the previous one back. If another handler was installed on top of ours in between, it
    stays where it is; ours then stays behind it as a plain pass-through to the previous
    handler, and the module keeps itself loaded so that the pass-through stays valid.

    Message thread only. Does nothing on platforms other than Linux, and nothing when the
    framework has no X connection.
*/
class X11ErrorGuard final
{
public:
    X11ErrorGuard() = delete;

    /** Counts one more holder; the first one installs the handler. */
    static void acquire();

    /** Counts one holder less; the last one takes the handler away again. */
    static void release();

    /** True while errors of the framework's X connection are being swallowed. */
    static bool isSwallowing();

    /** True while the handler is installed or left behind another one as a pass-through. */
    static bool isHooked();
};

#if ! JUCE_LINUX
inline void X11ErrorGuard::acquire()
{
}
inline void X11ErrorGuard::release() {}
inline bool X11ErrorGuard::isSwallowing() { return false; }
inline bool X11ErrorGuard::isHooked() { return false; }
#endif

/** Holds the guard from its construction to its destruction, when asked to. As the first
    base class of an editor it spans the whole editor, the X requests of the framework's
    component destructors included. */
class ScopedX11ErrorGuard
{
public:
    /** Acquires the guard if shouldHold is true. */
    explicit ScopedX11ErrorGuard (bool shouldHold)
        : held (shouldHold)
    {
        if (held)
            X11ErrorGuard::acquire();
    }

    /** Releases what the constructor acquired. */
    ~ScopedX11ErrorGuard()
    {
        if (held)
            X11ErrorGuard::release();
    }

private:
    const bool held;

    JUCE_DECLARE_NON_COPYABLE (ScopedX11ErrorGuard)
};
