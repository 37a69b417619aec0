/*
 * Loads the built VST3 module library the way a Linux host would, then checks its exported entry
 * points and what its plug-in factory reports. LoadedModule opens the library with dlopen and
 * calls ModuleEntry. On destruction it calls ModuleExit, but only if entry succeeded, and then
 * calls dlclose. Each test builds one LoadedModule and asks it for a factory reference, which
 * Released ties to the test's scope. queryFactory reaches the newer factory interfaces from the
 * base one. Class IDs are compared as four 32-bit words against a fixed table, so the result does
 * not depend on byte layout.
 */
#include "HostTestSupport.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow-field-in-constructor",
                                     "-Wnon-virtual-dtor",
                                     "-Wzero-as-null-pointer-constant",
                                     "-Wshadow",
                                     "-Wextra-semi")
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>

#include <array>
#include <cstring>

using namespace Steinberg;

namespace
{
/** The module loaded as a host loads it: dlopen, ModuleEntry, then the factory. */
class LoadedModule final
{
public:
    LoadedModule()
    {
        // RTLD_NOW resolves every symbol at load, so a missing import fails here rather than at
        // the first call. RTLD_LOCAL keeps the module's symbols out of the global namespace.
        handle = dlopen (HostTestSupport::moduleLibrary().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        // A failed load leaves handle null and entered false. The destructor and symbol() both
        // check handle, so the object stays safe to destroy, and the test can detect the failure
        // through handle.
        if (handle == nullptr)
            return;

        // entered holds ModuleEntry's own return value. If the symbol is absent, entered stays
        // false and ModuleExit is never called.
        if (auto* entry = reinterpret_cast<bool (*) (void*)> (symbol ("ModuleEntry")))
            entered = entry (handle);
    }

    ~LoadedModule()
    {
        if (handle == nullptr)
            return;

        // ModuleExit is paired only with a ModuleEntry that returned true.
        if (entered)
            if (auto* exitFn = reinterpret_cast<bool (*)()> (symbol ("ModuleExit")))
                exitFn();

        dlclose (handle);
    }

    // dlsym yields null for a name the library does not export, so callers must test the returned
    // pointer.
    void* symbol (const char* name) const { return handle != nullptr ? dlsym (handle, name) : nullptr; }

    /** A new reference to the module's factory; the caller releases it. */
    IPluginFactory* factory() const
    {
        using GetFactory = IPluginFactory*(PLUGIN_API*) ();

        // Every call invokes GetPluginFactory again; the first test relies on this to obtain two
        // separate references.
        if (auto* get = reinterpret_cast<GetFactory> (symbol ("GetPluginFactory")))
            return get();

        return nullptr;
    }

    void* handle = nullptr;
    bool entered = false;

    // A copy would call ModuleExit and dlclose a second time on the same handle.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoadedModule)
};

/** Releases a factory interface at the end of a test. */
template <typename Interface>
struct Released final
{
    // Takes over a reference the giver already counted; no addRef is made, so exactly one release
    // balances it.
    explicit Released (Interface* i) : ptr (i) {}
    ~Released()
    {
        if (ptr != nullptr)
            ptr->release();
    }
    Interface* operator->() const { return ptr; }
    Interface* ptr;

    // A copy would release the same interface twice.
    JUCE_DECLARE_NON_COPYABLE (Released)
};

// On kResultOk, result holds an interface that carries its own reference, which the caller must
// release. Any other result gives null.
template <typename Interface>
Interface* queryFactory (IPluginFactory& factory)
{
    void* result = nullptr;

    if (factory.queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

juce::String fromUTF16 (const char16* text)
{
    // Only the pointer type is reinterpreted, so the SDK's UTF-16 text can be compared with narrow
    // literals.
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// On Linux the SDK stores a FUID's words in its non-COM byte order, so the raw
// bytes differ from the Windows layout; comparing the four 32-bit words holds
// on every platform.
std::array<uint32, 4> wordsOf (const TUID cid)
{
    // FUID::fromTUID rebuilds the ID from its raw bytes, and getLong1 to getLong4 read the words
    // back in the SDK's own order.
    const auto id = FUID::fromTUID (cid);
    return { id.getLong1(), id.getLong2(), id.getLong3(), id.getLong4() };
}

constexpr uint32 fourCC (const char (&code)[5])
{
    // The first character lands in the top byte. The unsigned char cast stops a character with its
    // high bit set from sign-extending over the other bytes. For example, "ABCD" gives 0x41424344.
    return ((uint32) (unsigned char) code[0] << 24) | ((uint32) (unsigned char) code[1] << 16)
           | ((uint32) (unsigned char) code[2] << 8) | (uint32) (unsigned char) code[3];
}

struct ExpectedClass final
{
    const char* category;
    std::array<uint32, 4> words;
};

// Row order must match the factory's class indices, because the identity test indexes this table
// with the same index it passes to the factory.
const ExpectedClass expectedClasses[] {
    { "Audio Module Class", { 0xABCDEF01, 0x9182FAEB, fourCC ("Qlmr"), fourCC ("Tnvl") } },
    { "Component Controller Class", { 0xABCDEF01, 0x1234ABCD, fourCC ("Qlmr"), fourCC ("Tnvl") } },
};
} // namespace

TEST (VST3Module, ExportsTheLinuxEntryPointsAndTheFactory)
{
    ASSERT_TRUE (HostTestSupport::moduleLibrary().existsAsFile()) << HostTestSupport::moduleLibrary().getFullPathName();

    LoadedModule module;
    // dlerror explains why dlopen failed when the handle is null.
    ASSERT_NE (module.handle, nullptr) << dlerror();

    EXPECT_NE (module.symbol ("GetPluginFactory"), nullptr);
    EXPECT_NE (module.symbol ("ModuleEntry"), nullptr);
    EXPECT_NE (module.symbol ("ModuleExit"), nullptr);
    EXPECT_TRUE (module.entered) << "ModuleEntry must return true";

    // Every call hands out a reference of its own: releasing one leaves the other usable.
    auto* first = module.factory();
    ASSERT_NE (first, nullptr);
    Released<IPluginFactory> second (module.factory());
    ASSERT_NE (second.ptr, nullptr);
    // first is released before second is used, so a valid count from second shows that each
    // reference keeps the factory alive independently.
    first->release();
    EXPECT_EQ (second->countClasses(), 2);
}

TEST (VST3Module, FactoryNamesTheVendorWithUnicodeStringsOnly)
{
    LoadedModule module;
    Released<IPluginFactory> factory (module.factory());
    ASSERT_NE (factory.ptr, nullptr);

    // Zero-initialised so fields the factory leaves unset read as empty strings and zero flags.
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Quillmere");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // flags must be kUnicode with no other bit set; the next line pins its numeric value as well.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ (info.flags, 16);
}

TEST (VST3Module, OffersTheComponentAndTheControllerWithTheirIdentity)
{
    LoadedModule module;
    Released<IPluginFactory> factory (module.factory());
    ASSERT_NE (factory.ptr, nullptr);
    // The loop below assumes exactly two classes, so the test stops here on any other count.
    ASSERT_EQ (factory->countClasses(), 2);

    // Released tolerates null, so a failed query is caught by the ASSERT below without a stray
    // release.
    Released<IPluginFactory2> factory2 (queryFactory<IPluginFactory2> (*factory.ptr));
    Released<IPluginFactory3> factory3 (queryFactory<IPluginFactory3> (*factory.ptr));
    ASSERT_NE (factory2.ptr, nullptr);
    ASSERT_NE (factory3.ptr, nullptr);

    for (int index = 0; index < 2; ++index)
    {
        // Labels every failure inside the loop with the class index it came from.
        SCOPED_TRACE ("class " + std::to_string (index));
        const auto& expected = expectedClasses[index];

        PClassInfo basic {};
        ASSERT_EQ (factory->getClassInfo (index, &basic), kResultOk);
        EXPECT_STREQ (basic.category, expected.category);
        EXPECT_STREQ (basic.name, "Tonvela");
        EXPECT_EQ (basic.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (wordsOf (basic.cid), expected.words);

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &info2), kResultOk);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Tonvela");
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, "Fx|Tools");
        EXPECT_STREQ (info2.vendor, "Quillmere");
        EXPECT_STREQ (info2.version, "1.6.2");
        EXPECT_STREQ (info2.sdkVersion, "VST 3.8.0");
        EXPECT_EQ (wordsOf (info2.cid), expected.words);

        // In PClassInfoW, category and subCategories stay narrow while name, vendor, version and
        // sdkVersion are UTF-16. That is why some fields use STREQ and others go through
        // fromUTF16.
        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &infoW), kResultOk);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (fromUTF16 (infoW.name), "Tonvela");
        EXPECT_EQ (infoW.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, "Fx|Tools");
        EXPECT_EQ (fromUTF16 (infoW.vendor), "Quillmere");
        EXPECT_EQ (fromUTF16 (infoW.version), "1.6.2");
        EXPECT_EQ (fromUTF16 (infoW.sdkVersion), "VST 3.8.0");
        EXPECT_EQ (wordsOf (infoW.cid), expected.words);
    }

    PClassInfo beyond {};
    // Index 2 is one past the last class, and the factory must reject it.
    EXPECT_NE (factory->getClassInfo (2, &beyond), kResultOk);
}
