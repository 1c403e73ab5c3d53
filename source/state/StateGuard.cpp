#include "StateGuard.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

namespace StateGuard
{
namespace
{
// "VC2!", the magic number at the start of every state blob.
constexpr std::uint32_t stateMagic = 0x21324356;
constexpr std::size_t frameBytes = 8;

struct ByteRange
{
    const unsigned char* begin;
    const unsigned char* end;
};

std::uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
         | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Finds the bytes the framework hands its XML reader: the length field's count
// from byte 8, cut to what the blob holds. The reader stops at the first zero
// byte, so that is where the text ends.
bool findXmlText(const void* blob, int sizeInBytes, ByteRange& text)
{
    if (blob == nullptr || sizeInBytes <= static_cast<int>(frameBytes))
        return false;

    const auto* bytes = static_cast<const unsigned char*>(blob);
    const auto lengthField = static_cast<std::int32_t>(readLittleEndian32(bytes + 4));
    if (readLittleEndian32(bytes) != stateMagic || lengthField <= 0)
        return false;

    const auto handedToReader = std::min(static_cast<std::size_t>(sizeInBytes) - frameBytes,
                                         static_cast<std::size_t>(lengthField));
    if (handedToReader > Limits::maxTextBytes)
        return false;

    text.begin = bytes + frameBytes;
    const auto* firstZero = static_cast<const unsigned char*>(std::memchr(text.begin, 0, handedToReader));
    text.end = firstZero != nullptr ? firstZero : text.begin + handedToReader;
    return true;
}

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence at p, or 0 if there is none: no
// overlong forms, no surrogates, nothing above U+10FFFF, nothing cut short.
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;

    std::size_t length = 0;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;

    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            secondMin = 0xA0;
        else if (lead == 0xED)
            secondMax = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            secondMin = 0x90;
        else if (lead == 0xF4)
            secondMax = 0x8F;
    }
    else
        return 0;

    if (static_cast<std::size_t>(end - p) < length || p[1] < secondMin || p[1] > secondMax)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if (! isContinuationByte(p[i]))
            return 0;

    return length;
}

bool isStrictUtf8(ByteRange text)
{
    for (const auto* p = text.begin; p < text.end;)
    {
        const auto length = utf8SequenceLength(p, text.end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

bool isDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool isXmlWhitespace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The ASCII characters JUCE's reader takes as part of a name. Other letters
// count for it only in some locales, so names with them are refused: where a
// name stops must not depend on the host.
bool isNameCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '-' || c == ':' || c == '.';
}

int hexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUnicodeScalarValue(std::uint64_t codePoint)
{
    return codePoint >= 1 && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
}

bool areEqual(ByteRange a, ByteRange b)
{
    const auto length = static_cast<std::size_t>(a.end - a.begin);
    return length == static_cast<std::size_t>(b.end - b.begin) && std::memcmp(a.begin, b.begin, length) == 0;
}

// Attributes with this prefix are decoded into binary properties when the
// state is turned into a value tree.
constexpr const char* binaryPrefix = "base64:";

// The attribute the parameter tree reads as a number.
constexpr const char* numericValueName = "value";

bool hasPrefix(ByteRange name, const char* prefix)
{
    const auto length = std::strlen(prefix);
    return static_cast<std::size_t>(name.end - name.begin) >= length && std::memcmp(name.begin, prefix, length) == 0;
}

bool isNamed(ByteRange name, const char* expected)
{
    return hasPrefix(name, expected) && static_cast<std::size_t>(name.end - name.begin) == std::strlen(expected);
}

// The alphabet of JUCE's own base-64 variant.
bool isBinaryBlockCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '+';
}

// JUCE's binary encoding: the byte count in decimal, a dot, then six bits per
// character. The decoder allocates the stated count before it reads a single
// character, so the count must be the one the characters actually carry.
bool isBinaryBlock(ByteRange value)
{
    const auto* p = value.begin;
    std::uint64_t statedBytes = 0;
    for (; p < value.end && isDecimalDigit(*p); ++p)
    {
        statedBytes = statedBytes * 10 + static_cast<std::uint64_t>(*p - '0');
        if (statedBytes > Limits::maxTextBytes)
            return false;
    }

    if (p == value.begin || p == value.end || *p++ != '.')
        return false;

    const auto* characters = p;
    for (; p < value.end; ++p)
        if (! isBinaryBlockCharacter(*p))
            return false;

    return (statedBytes * 8 + 5) / 6 == static_cast<std::uint64_t>(value.end - characters);
}

// Follows, character by character, the exponents JUCE's number reader would
// add up. It sums an exponent's digits in an int without a bound, so more than
// nine significant digits overflow it; the parameter tree reads every "value"
// with it.
class ExponentDigits
{
public:
    bool admits(std::uint32_t character)
    {
        if (character == 'e' || character == 'E')
        {
            state = State::signOrDigits;
            significantDigits = 0;
        }
        else if (state == State::signOrDigits && (character == '+' || character == '-'))
            state = State::digits;
        else if (state != State::outside && character >= '0' && character <= '9')
        {
            state = State::digits;
            if (character != '0' || significantDigits > 0)
                ++significantDigits;
        }
        else
            state = State::outside;

        return significantDigits <= maxSignificantDigits;
    }

private:
    static constexpr int maxSignificantDigits = 9;

    enum class State
    {
        outside,
        signOrDigits,
        digits,
    };

    State state = State::outside;
    int significantDigits = 0;
};

// Walks the markup of a text already known to be valid UTF-8. Multi-byte
// characters never contain ASCII bytes, so a byte-wise walk sees all markup.
// Only a plain, complete document element is accepted: the walk follows the
// structure exactly where the framework's reader would, so nesting and counts
// measured here are the ones the reader (and its recursion) will meet.
class MarkupScanner
{
public:
    explicit MarkupScanner(ByteRange text) : pos(text.begin), end(text.end) {}

    bool acceptsDocument()
    {
        return skipXmlDeclaration() && skipWhitespaceAndComments() && isAtStartTag() && scanDocumentElement();
    }

private:
    // Hex and decimal digit counts beyond these are misread by JUCE's reader.
    static constexpr int maxHexDigits = 8;
    static constexpr int maxDecimalDigits = 12;

    bool startsWith(const char* literal) const
    {
        const auto length = std::strlen(literal);
        return static_cast<std::size_t>(end - pos) >= length && std::memcmp(pos, literal, length) == 0;
    }

    bool consume(const char* literal)
    {
        if (! startsWith(literal))
            return false;
        pos += std::strlen(literal);
        return true;
    }

    bool skipPast(const char* terminator)
    {
        for (; pos < end; ++pos)
            if (consume(terminator))
                return true;
        return false;
    }

    void skipWhitespace()
    {
        while (pos < end && isXmlWhitespace(*pos))
            ++pos;
    }

    bool skipName()
    {
        const auto* start = pos;
        while (pos < end && isNameCharacter(*pos))
            ++pos;
        return pos != start;
    }

    bool isAtStartTag() const { return end - pos >= 2 && pos[0] == '<' && isNameCharacter(pos[1]); }

    // The declaration may only open the text; any other "<?" is a processing
    // instruction, which the reader can loop on forever.
    bool skipXmlDeclaration()
    {
        if (! consume("<?xml"))
            return true;
        return pos < end && isXmlWhitespace(*pos) && skipPast("?>");
    }

    bool skipWhitespaceAndComments()
    {
        for (;;)
        {
            skipWhitespace();
            if (! consume("<!--"))
                return true;
            if (! skipPast("-->"))
                return false;
        }
    }

    bool scanDocumentElement()
    {
        int depth = 0;
        int elements = 0;

        for (;;)
        {
            if (consume("</"))
            {
                if (! scanRestOfEndTag())
                    return false;
                --depth;
            }
            else
            {
                if (++elements > Limits::maxElements || ++depth > Limits::maxDepth)
                    return false;

                bool isEmptyElement = false;
                if (! scanStartTag(isEmptyElement))
                    return false;
                if (isEmptyElement)
                    --depth;
            }

            if (depth == 0)
                return skipWhitespaceAndComments() && pos == end;

            if (! skipCharacterData())
                return false;
        }
    }

    bool scanRestOfEndTag()
    {
        if (! skipName())
            return false;
        skipWhitespace();
        return consume(">");
    }

    // Called at a '<' known to be followed by a name.
    bool scanStartTag(bool& isEmptyElement)
    {
        ++pos;
        skipName();

        std::array<ByteRange, Limits::maxAttributesPerElement> propertyNames {};
        std::size_t numProperties = 0;

        for (;;)
        {
            skipWhitespace();
            if (consume("/>"))
            {
                isEmptyElement = true;
                return true;
            }
            if (consume(">"))
                return true;

            ByteRange propertyName {};
            if (numProperties == propertyNames.size() || ! scanAttribute(propertyName)
                || isAmong(propertyName, propertyNames.data(), numProperties))
                return false;
            propertyNames[numProperties++] = propertyName;
        }
    }

    // A repeated name would be read as the first value but saved as the last,
    // so the next restore would set something else.
    static bool isAmong(ByteRange name, const ByteRange* names, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            if (areEqual(name, names[i]))
                return true;
        return false;
    }

    // Gives the name of the value-tree property the attribute becomes: an
    // attribute named "base64:x" is decoded into a binary property "x".
    bool scanAttribute(ByteRange& propertyName)
    {
        const auto* nameStart = pos;
        if (! skipName())
            return false;
        propertyName = { nameStart, pos };

        skipWhitespace();
        if (! consume("="))
            return false;
        skipWhitespace();

        const auto* valueStart = pos + 1;
        if (! scanQuotedValue())
            return false;

        const ByteRange value { valueStart, pos - 1 };
        if (isNamed(propertyName, numericValueName))
            return MarkupScanner(value).holdsReadableNumber();
        if (! hasPrefix(propertyName, binaryPrefix))
            return true;

        propertyName.begin += std::strlen(binaryPrefix);
        return propertyName.begin != propertyName.end && isBinaryBlock(value);
    }

    bool scanQuotedValue()
    {
        if (pos == end || (*pos != '"' && *pos != '\''))
            return false;

        const auto quote = *pos++;
        for (;;)
        {
            if (pos == end || *pos == '<')
                return false;
            if (*pos == quote)
            {
                ++pos;
                return true;
            }
            if (*pos != '&')
                ++pos;
            else if (! scanReference())
                return false;
        }
    }

    // Text, references, comments and CDATA sections up to the next start or
    // end tag.
    bool skipCharacterData()
    {
        while (pos < end)
        {
            if (*pos == '&')
            {
                if (! scanReference())
                    return false;
            }
            else if (*pos != '<')
                ++pos;
            else if (consume("<!--"))
            {
                if (! skipPast("-->"))
                    return false;
            }
            else if (consume("<![CDATA["))
            {
                if (! skipPast("]]>"))
                    return false;
            }
            else
                return startsWith("</") || isAtStartTag();
        }
        return false;
    }

    // Called on a whole attribute value; sees the text the way the number
    // reader will, references decoded.
    bool holdsReadableNumber()
    {
        ExponentDigits exponent;
        while (pos < end)
        {
            std::uint32_t character = *pos;
            if (*pos != '&')
                ++pos;
            else if (! scanReference(character))
                return false;

            if (! exponent.admits(character))
                return false;
        }
        return true;
    }

    bool scanReference()
    {
        std::uint32_t ignored = 0;
        return scanReference(ignored);
    }

    // Only the five predefined entities and character references: anything
    // else would be looked up in a DOCTYPE, which is where expansion attacks
    // live.
    bool scanReference(std::uint32_t& character)
    {
        const std::pair<const char*, char> predefined[] = {
            { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' },
        };
        for (const auto& [entity, standsFor] : predefined)
            if (consume(entity))
            {
                character = static_cast<std::uint32_t>(standsFor);
                return true;
            }

        if (consume("&#x"))
            return scanCharacterReference(16, maxHexDigits, character);
        if (consume("&#"))
            return scanCharacterReference(10, maxDecimalDigits, character);
        return false;
    }

    bool scanCharacterReference(int base, int maxDigits, std::uint32_t& character)
    {
        std::uint64_t codePoint = 0;
        int digits = 0;

        for (; pos < end && *pos != ';'; ++pos)
        {
            const int digit = base == 16 ? hexDigitValue(*pos) : (isDecimalDigit(*pos) ? *pos - '0' : -1);
            if (digit < 0 || ++digits > maxDigits)
                return false;
            codePoint = codePoint * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        }

        character = static_cast<std::uint32_t>(codePoint);
        return digits > 0 && consume(";") && isUnicodeScalarValue(codePoint);
    }

    const unsigned char* pos;
    const unsigned char* end;
};
} // namespace

bool isSafeToParse(const void* blob, int sizeInBytes)
{
    ByteRange text {};
    return findXmlText(blob, sizeInBytes, text) && isStrictUtf8(text) && MarkupScanner(text).acceptsDocument();
}

void treatNaNValuesAsMissing(juce::ValueTree& restoredState)
{
    static const juce::Identifier value("value");

    // Read the way the parameter tree reads it when it applies the state.
    for (auto child : restoredState)
        if (child.hasProperty(value) && std::isnan(static_cast<float>(child[value])))
            child.removeProperty(value, nullptr);
}
} // namespace StateGuard
