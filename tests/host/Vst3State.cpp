/*
 * Splits a VST3 component state into the processor's bytes and the value tree JUCE's client
 * appends, or gives nullopt when the trailer does not fit.
 */
#include "host/Vst3State.h"

#include <gtest/gtest.h>

namespace host
{
std::string asString(const juce::MemoryBlock& block)
{
    return { static_cast<const char*>(block.getData()), block.getSize() };
}

std::optional<SplitState> splitAtTrailer(const juce::MemoryBlock& state)
{
    const std::string marker = "JUCEPrivateData";
    const auto size = state.getSize();
    const auto* bytes = static_cast<const char*>(state.getData());
    if (size < marker.size() + 16 || std::string(bytes + size - marker.size(), marker.size()) != marker)
        return std::nullopt;

    const auto treeSize = juce::ByteOrder::littleEndianInt64(bytes + size - marker.size() - 8);
    if (treeSize > size - marker.size() - 16)
        return std::nullopt;

    // With 100 bytes and a 20-byte tree: 100 - 15 - 8 - 20 = 57, with the zero int64 at 49; the
    // size check above keeps this at 8 or more.
    const auto treeStart = size - marker.size() - 8 - static_cast<size_t>(treeSize);
    if (juce::ByteOrder::littleEndianInt64(bytes + treeStart - 8) != 0)
        return std::nullopt;

    return SplitState { { bytes, treeStart - 8 },
                        juce::ValueTree::readFromData(bytes + treeStart, static_cast<size_t>(treeSize)) };
}
} // namespace host
