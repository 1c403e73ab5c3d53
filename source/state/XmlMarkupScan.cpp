#include "XmlMarkupScan.h"

#include "BinaryBlockCheck.h"
#include "ExponentDigits.h"
#include "StateGuard.h"
#include "XmlCharacters.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace StateGuard
{
namespace
{
// Attributes with this prefix are decoded into binary properties when the
// state is turned into a value tree.
constexpr const char* binaryPrefix = "base64:";

// The attribute the parameter tree reads as a number.
constexpr const char* numericValueName = "value";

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

bool isAcceptableDocument(ByteRange text) { return MarkupScanner(text).acceptsDocument(); }
} // namespace StateGuard
