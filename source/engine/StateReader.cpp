#include "StateReader.h"

#include <cstring>
#include <limits>
#include <unordered_set>

namespace
{
/** Value kinds in the stream, as juce::var writes them. */
enum VarMarker
{
    markerInt = 1,
    markerBoolTrue = 2,
    markerBoolFalse = 3,
    markerDouble = 4,
    markerString = 5,
    markerInt64 = 6,
    markerArray = 7,
    markerBinary = 8
};

/**
    Walks the stream the way JUCE's readers do, reading past the end as zeros,
    but allocates only for bytes that are actually there.
*/
class BoundedReader final
{
public:
    BoundedReader (const void* data, size_t size, StateReader::ReadReport& r)
        : bytes (static_cast<const juce::uint8*> (data)),
          numBytes (size),
          paddingBudget ((juce::int64) size + StateReader::extraPaddingElements),
          report (r)
    {
    }

    juce::ValueTree readRoot()
    {
        auto tree = readTree (0);
        return failed ? juce::ValueTree() : tree;
    }

private:
    //==============================================================================
    juce::ValueTree readTree (int depth)
    {
        bool hasType = false;
        const auto type = readString (hasType);

        if (! hasType)
            return {};

        if (! enterLevel (depth))
            return {};

        juce::Identifier typeId;

        if (! intern (type, typeId))
            return {};

        juce::ValueTree tree (typeId);
        const auto numProperties = readCount();

        if (numProperties < 0)
            return tree;

        // Past the end every name reads empty and is skipped, so the remaining iterations change nothing.
        for (int i = 0; i < numProperties && ! atEnd(); ++i)
        {
            bool hasName = false;
            const auto name = readString (hasName);

            if (! hasName)
                continue;

            juce::Identifier nameId;

            if (! intern (name, nameId))
                return {};

            auto value = readVar (depth + 1);

            if (failed)
                return {};

            const auto* previous = tree.getPropertyPointer (nameId);

            // A repeated name compares the two values, and JUCE compares two empty binary
            // blocks by passing null pointers to memcmp: leave such a block unread.
            if ((previous == nullptr && tree.getNumProperties() >= StateReader::maxPropertiesPerTree)
                || (previous != nullptr && holdsEmptyBlock (*previous) && holdsEmptyBlock (value)))
            {
                fail();
                return {};
            }

            tree.setProperty (nameId, value, nullptr);
        }

        // Every child either consumes a byte or ends the list, so a claimed count allocates nothing.
        const auto numChildren = readCount();

        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readTree (depth + 1);

            if (failed)
                return {};

            if (! child.isValid())
                break;

            tree.appendChild (child, nullptr);
        }

        return tree;
    }

    juce::var readVar (int depth)
    {
        const auto size = readCount();

        if (size <= 0)
            return {};

        switch (readByte())
        {
            case markerInt:
                return (int) (juce::uint32) readLittleEndian (4);
            case markerInt64:
                return (juce::int64) readLittleEndian (8);
            case markerBoolTrue:
                return true;
            case markerBoolFalse:
                return false;

            case markerDouble:
            {
                const auto bits = readLittleEndian (8);
                double value;
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }

            case markerString:
            {
                const auto* start = bytes + position;
                return textFrom (start, take ((size_t) size - 1));
            }

            case markerBinary:
            {
                const auto* start = bytes + position;
                const auto length = take ((size_t) size - 1);
                return length > 0 ? juce::MemoryBlock (start, length) : juce::MemoryBlock();
            }

            case markerArray:
                return readArray (depth);

            default:
                take ((size_t) size - 1);
                return {};
        }
    }

    juce::var readArray (int depth)
    {
        if (! enterLevel (depth))
            return {};

        juce::Array<juce::var> elements;

        for (int remaining = readCount(); remaining > 0; --remaining)
        {
            if (atEnd())
            {
                // JUCE fills the rest with voids; allow that only as far as the input warrants.
                paddingBudget -= remaining;

                if (paddingBudget < 0)
                {
                    fail();
                    return {};
                }

                elements.resize (elements.size() + remaining);
                break;
            }

            elements.add (readVar (depth + 1));

            if (failed)
                return {};
        }

        return juce::var (std::move (elements));
    }

    static bool holdsEmptyBlock (const juce::var& value)
    {
        if (const auto* block = value.getBinaryData())
            return block->isEmpty();

        if (const auto* elements = value.getArray())
            for (const auto& element : *elements)
                if (holdsEmptyBlock (element))
                    return true;

        return false;
    }

    //==============================================================================
    bool enterLevel (int depth)
    {
        report.deepestNesting = juce::jmax (report.deepestNesting, depth);

        if (depth > StateReader::maxNestingDepth)
            failed = true;

        return ! failed;
    }

    bool intern (const juce::String& name, juce::Identifier& id)
    {
        // Every new name grows JUCE's global string pool, whose inserts cost more the bigger it is.
        id = juce::Identifier (name);
        distinctNames.insert (id.getCharPointer().getAddress());

        if ((int) distinctNames.size() > StateReader::maxDistinctNames)
            failed = true;

        return ! failed;
    }

    void fail() noexcept { failed = true; }

    bool atEnd() const noexcept { return position >= numBytes; }

    /** Advances over up to n bytes; returns how many were there. */
    size_t take (size_t n) noexcept
    {
        const auto available = juce::jmin (n, numBytes - position);
        position += available;
        return available;
    }

    int readByte() noexcept { return atEnd() ? 0 : (int) bytes[position++]; }

    /** A little-endian value of n bytes; zero, with the rest consumed, when fewer are left. */
    juce::uint64 readLittleEndian (size_t n) noexcept
    {
        const auto* start = bytes + position;

        if (take (n) != n)
            return 0;

        juce::uint64 value = 0;

        for (size_t i = n; i > 0; --i)
            value = (value << 8) | start[i - 1];

        return value;
    }

    /** InputStream::readCompressedInt, with its negation done without overflow. */
    int readCount()
    {
        const auto sizeByte = (juce::uint32) readByte();

        if (sizeByte == 0)
            return 0;

        const auto length = (size_t) (sizeByte & 0x7f);

        if (length > 4)
            return 0;

        const auto magnitude = (juce::uint32) readLittleEndian (length);
        const auto negative = (sizeByte & 0x80) != 0;

        if (negative && magnitude == 0x80000000u)
            report.negatedLowestInt = true;

        const auto value = (int) (negative ? 0u - magnitude : magnitude);
        report.largestStatedCount = juce::jmax (report.largestStatedCount, (juce::int64) value);
        return value;
    }

    /** A zero-terminated string; the end of the data ends it too. Whether it is empty is told by its bytes, as JUCE tells it. */
    juce::String readString (bool& hasBytes)
    {
        const auto* start = bytes + position;
        const auto available = numBytes - position;
        const auto* zero = static_cast<const juce::uint8*> (std::memchr (start, 0, available));
        const auto length = zero != nullptr ? (size_t) (zero - start) : available;
        take (zero != nullptr ? length + 1 : length);
        hasBytes = length > 0;
        return textFrom (start, length);
    }

    /** The conversion of MemoryOutputStream::toUTF8, on a copy that ends in a zero as its buffer does. */
    static juce::String textFrom (const juce::uint8* start, size_t length)
    {
        if (length == 0)
            return {};

        juce::HeapBlock<char> text (length + 1, true);
        std::memcpy (text.get(), start, length);

        // JUCE keeps malformed UTF-8 as it is, and its string functions then step past the
        // terminating zero of a cut-off sequence: such text is decoded and written afresh.
        if (! juce::CharPointer_UTF8::isValidString (text.get(), (int) juce::jmin (length, (size_t) std::numeric_limits<int>::max())))
            return juce::String (juce::CharPointer_UTF8 (text.get()), length);

        return juce::String (juce::CharPointer_UTF8 (text.get()), juce::CharPointer_UTF8 (text.get() + length));
    }

    //==============================================================================
    const juce::uint8* bytes;
    const size_t numBytes;
    size_t position = 0;
    juce::int64 paddingBudget;
    std::unordered_set<const void*> distinctNames;
    StateReader::ReadReport& report;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE (BoundedReader)
};
} // namespace

juce::ValueTree StateReader::readTree (const void* data, int sizeInBytes, ReadReport* report)
{
    ReadReport unused;

    if (data == nullptr || sizeInBytes <= 0)
        return {};

    BoundedReader reader (data, (size_t) sizeInBytes, report != nullptr ? *report : unused);
    return reader.readRoot();
}
