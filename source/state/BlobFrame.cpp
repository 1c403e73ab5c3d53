/*
 * Reads a state blob's 8-byte frame (a magic number in bytes 0 to 3 and a length in bytes 4 to 7,
 * both little-endian) and returns the range of text after it that the XML reader would see.
 */
#include "BlobFrame.h"

#include "StateGuard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace StateGuard
{
namespace
{
// "VC2!", the magic number at the start of every state blob.
constexpr std::uint32_t stateMagic = 0x21324356;
constexpr std::size_t frameBytes = 8;

std::uint32_t readLittleEndian32(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8)
         | (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}
} // namespace

bool findXmlText(const void* blob, int sizeInBytes, ByteRange& text)
{
    // The blob must hold at least one byte of text beyond the frame.
    if (blob == nullptr || sizeInBytes <= static_cast<int>(frameBytes))
        return false;

    const auto* bytes = static_cast<const unsigned char*>(blob);
    // Read as signed, so a length with the top bit set counts as negative and is rejected along
    // with zero.
    const auto lengthField = static_cast<std::int32_t>(readLittleEndian32(bytes + 4));
    if (readLittleEndian32(bytes) != stateMagic || lengthField <= 0)
        return false;

    // Example: a 108-byte blob whose field states 500 hands 100 bytes to the reader.
    const auto handedToReader = std::min(static_cast<std::size_t>(sizeInBytes) - frameBytes,
                                         static_cast<std::size_t>(lengthField));
    if (handedToReader > Limits::maxTextBytes)
        return false;

    text.begin = bytes + frameBytes;
    // The search covers only the handed-over bytes, so it never reads past the blob.
    const auto* firstZero = static_cast<const unsigned char*>(std::memchr(text.begin, 0, handedToReader));
    text.end = firstZero != nullptr ? firstZero : text.begin + handedToReader;
    return true;
}
} // namespace StateGuard
