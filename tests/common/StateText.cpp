/*
 * Builds parameter documents and the binary frame around them; a test may falsify the frame's
 * length field and magic.
 */
#include "StateText.h"

namespace stateText
{
std::string param(const std::string& id, const std::string& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

std::string parametersDocument(const std::string& children, const std::string& rootTag)
{
    return declaration + "<" + rootTag + ">" + children + "</" + rootTag + ">";
}

juce::MemoryBlock frame(const std::string& text, std::optional<std::uint32_t> lengthField, const char* magic)
{
    // Without an override, the field states the text's true size.
    const auto length = lengthField.value_or(static_cast<std::uint32_t>(text.size()));

    juce::MemoryOutputStream out;
    out.write(magic, 4);
    // The length is written little-endian, lowest byte first, so 260 (0x104) becomes 04 01 00 00.
    for (std::uint32_t shift = 0; shift < 32; shift += 8)
        out.writeByte(static_cast<char>((length >> shift) & 0xffu));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}
} // namespace stateText
