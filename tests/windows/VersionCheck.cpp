/*
    Reads the version block of a Windows binary back through the Windows API,
    the way Explorer's file properties do, and checks it. Run under Wine by CTest:

        tonvela_win_version <path to Tonvela.exe or the module binary>
*/

#include "CheckReport.h"

#include <windows.h>

#include <vector>

namespace
{
// Builds the lookup path under the fixed StringFileInfo table 040904E4, which pairs language 0409
// with code page 04E4 (1252 in decimal), and returns "(missing)" when the key is absent so the
// comparison reports a mismatch instead of reading a null pointer.
juce::String queryString (const std::vector<unsigned char>& block, const wchar_t* key)
{
    const auto path = juce::String ("\\StringFileInfo\\040904E4\\") + juce::String (key);
    void* value = nullptr;
    UINT length = 0;

    if (! VerQueryValueW (block.data(), path.toWideCharPointer(), &value, &length) || value == nullptr)
        return "(missing)";

    return juce::String (static_cast<const wchar_t*> (value));
}

juce::String versionText (DWORD high, DWORD low)
{
    return juce::String (HIWORD (high)) + "." + juce::String (LOWORD (high)) + "."
           + juce::String (HIWORD (low)) + "." + juce::String (LOWORD (low));
}
} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument, the binary's path, is accepted; anything else exits with 2.
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <binary>\n", argv[0]);
        return 2;
    }

    const auto path = juce::String::fromUTF8 (argv[1]);
    CheckReport report;

    DWORD ignored = 0;
    // The size is zero when the file has no version block; the empty vector is never written
    // because size > 0 short-circuits before GetFileVersionInfoW.
    const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
    std::vector<unsigned char> block (size);

    // Every later query reads this block, so the run ends here if it could not be loaded.
    if (! report.expect (size > 0 && GetFileVersionInfoW (path.toWideCharPointer(), 0, size, block.data()),
                         "the file has a version block"))
        return report.finish();

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;

    // The root path "\\" yields the fixed numeric structure; the length check guards against a
    // block too short to hold it.
    if (report.expect (VerQueryValueW (block.data(), L"\\", reinterpret_cast<void**> (&fixed), &fixedLength)
                           && fixed != nullptr && fixedLength >= sizeof (VS_FIXEDFILEINFO),
                       "the block has its numeric part"))
    {
        report.expectEqual (versionText (fixed->dwFileVersionMS, fixed->dwFileVersionLS), "1.6.2.0", "numeric file version");
        report.expectEqual (versionText (fixed->dwProductVersionMS, fixed->dwProductVersionLS), "0.0.0.0", "numeric product version");
    }

    // Mirrors one entry of VarFileInfo\Translation: a language WORD followed by a code page WORD,
    // and only the first entry is read.
    struct Translation
    {
        WORD language;
        WORD codePage;
    };

    Translation* translation = nullptr;
    UINT translationLength = 0;

    if (report.expect (VerQueryValueW (block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**> (&translation), &translationLength)
                           && translation != nullptr && translationLength >= sizeof (Translation),
                       "the block names its language"))
    {
        // The language is compared in hex so 0x409 reads "409", while the code page is compared in
        // decimal.
        report.expectEqual (juce::String::toHexString ((int) translation->language), "409", "language");
        report.expectEqual (juce::String ((int) translation->codePage), "1252", "code page");
    }

    const std::pair<const wchar_t*, const char*> strings[] { { L"CompanyName", "Quillmere" },
                                                             { L"FileDescription", "Tonvela" },
                                                             { L"FileVersion", "1.6.2" },
                                                             { L"ProductName", "Tonvela" },
                                                             { L"ProductVersion", "1.6.2" } };

    // The wide key doubles as the label for each check.
    for (const auto& [key, expected] : strings)
        report.expectEqual (queryString (block, key), expected, juce::String (key));

    return report.finish();
}
