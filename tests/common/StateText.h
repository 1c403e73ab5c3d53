#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string>

// Builds saved states by hand: documents in the plug-in's form and the binary
// frame around them, with fields that can be falsified to make damaged blobs.
namespace stateText
{
inline const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";

std::string param(const std::string& id, const std::string& value);

// The declaration and a root element around the children.
std::string parametersDocument(const std::string& children, const std::string& rootTag = "Parameters");

// Frames a text the way the processor frames its state: magic, little-endian
// length, the text, a zero byte.
juce::MemoryBlock frame(const std::string& text,
                        std::optional<std::uint32_t> lengthField = std::nullopt,
                        const char* magic = "VC2!");
} // namespace stateText
