#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

/** Collects the outcome of each check of a Windows test program and prints one line per check. */
class CheckReport final
{
public:
    CheckReport() = default;

    /** Records a check; returns the condition so that dependent checks can be skipped. */
    bool expect (bool condition, const juce::String& what)
    {
        std::printf ("%s: %s\n", condition ? "ok" : "FAILED", what.toRawUTF8());
        std::fflush (stdout);
        (condition ? passed : failed)++;
        return condition;
    }

    /** Records a comparison of texts, printing both when they differ. */
    bool expectEqual (const juce::String& actual, const juce::String& expected, const juce::String& what)
    {
        if (actual == expected)
            return expect (true, what + " is \"" + expected + "\"");

        return expect (false, what + " is \"" + actual + "\", expected \"" + expected + "\"");
    }

    /** Prints the totals; the exit code is 0 only when every check passed and there was one. */
    int finish() const
    {
        std::printf ("%d passed, %d failed\n", passed, failed);
        return (failed == 0 && passed > 0) ? 0 : 1;
    }

private:
    int passed = 0, failed = 0;

    JUCE_DECLARE_NON_COPYABLE (CheckReport)
};
