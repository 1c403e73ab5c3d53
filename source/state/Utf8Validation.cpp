/*
 * Checks UTF-8 by walking the text one well-formed sequence at a time and failing at the first
 * byte that starts none. An empty text passes.
 */
#include "Utf8Validation.h"

namespace StateGuard
{
namespace
{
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

    // 0xC0 and 0xC1 could only start overlong two-byte forms, so two-byte leads start at 0xC2.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // Narrowing the second byte's range rejects the other bad forms. After 0xE0 or 0xF0 it
        // rejects overlong encodings, and after 0xED it rejects surrogates: 0xED 0xA0 0x80 fails
        // because 0xA0 > 0x9F. After 0xF4 it rejects anything above U+10FFFF.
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

    // The bytes left are counted before p[1] is read. Byte 1 is fully range-checked here, so the
    // loop below starts at 2.
    if (static_cast<std::size_t>(end - p) < length || p[1] < secondMin || p[1] > secondMax)
        return 0;

    for (std::size_t i = 2; i < length; ++i)
        if (! isContinuationByte(p[i]))
            return 0;

    return length;
}
} // namespace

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
} // namespace StateGuard
