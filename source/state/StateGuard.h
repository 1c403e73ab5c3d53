#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Checks applied to a saved state before and after JUCE's XML reader sees it.
// Project files come from anywhere; a damaged or hostile one must be ignored,
// never crash or hang the host.
namespace StateGuard
{
// The limits a state's XML text must keep to. Our own state is about 270 bytes,
// two levels deep, seven elements with at most two attributes each; the limits
// leave room for what a later version may add (such elements survive a restore
// and are saved again) while keeping the reader's recursion, memory and time,
// and the cost of every later save, small.
struct Limits
{
    // Bytes handed to the XML reader: what the length field covers of the
    // blob. The reader grows an attribute value by a copy for every reference
    // in it, so this also bounds that quadratic cost (a fraction of a second).
    static constexpr std::size_t maxTextBytes = 256 * 1024;
    // Element nesting, the document element counting as depth 1.
    static constexpr int maxDepth = 16;
    // Elements in the whole document, the document element included.
    static constexpr int maxElements = 1024;
    // Attributes on any one element.
    static constexpr int maxAttributesPerElement = 64;
};

// True when the XML text inside a state blob may be handed to the XML reader.
// The text is what the reader will see: from byte 8, as many bytes as the
// length field says but no more than the blob holds, up to the first zero
// byte. Runs in linear time without allocating. The text must
// - be strictly valid UTF-8 and keep to the limits above;
// - contain no DOCTYPE or other markup declaration, no processing instruction
//   but an XML declaration at its very start, and no entity reference but the
//   five predefined ones and character references to Unicode scalar values;
// - hold one complete document element, with only whitespace and comments
//   around it, built from start, end and empty-element tags, quoted
//   attributes, text, comments and CDATA sections;
// - repeat no attribute on an element, give every "base64:" attribute a
//   well-formed binary block whose stated size matches its characters, and
//   keep every "value" free of exponents with more than nine significant
//   digits (the framework's number reader overflows on them).
// Blobs without a usable frame are refused too.
bool isSafeToParse(const void* blob, int sizeInBytes);

// A "value" that reads as NaN would poison the audio; it counts as missing so
// the parameter falls back to its default.
void treatNaNValuesAsMissing(juce::ValueTree& restoredState);
} // namespace StateGuard
