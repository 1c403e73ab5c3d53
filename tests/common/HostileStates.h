#pragma once

#include "common/StateText.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

// Saved states built the way the processor frames its own (magic, length,
// text, zero), and the damaged and hostile ones that crashed, hung or poisoned
// a host before the state guard. Every format's restore must ignore those.
namespace hostile_states
{
using stateText::declaration;
using stateText::frame;

// Every hostile document carries this, so a restore that went through shows.
inline const std::string meltAt42 = "<PARAM id=\"melt\" value=\"42.0\"/>";

std::string repeated(const std::string& piece, int count);
std::string rootElement(const std::string& children, const std::string& tag = "Parameters");
std::string document(const std::string& children, const std::string& rootTag = "Parameters");
std::string nestedDocument(int depth);
std::string documentWithAttributesOnOneElement(int attributes);

struct NamedState
{
    std::string what;
    juce::MemoryBlock bytes;
};

juce::MemoryBlock selfReferencingEntity();
juce::MemoryBlock processingInstructionFollowedByText();
juce::MemoryBlock exponentiallyExpandingEntities();
juce::MemoryBlock deepNesting();
std::vector<NamedState> malformedUtf8();
juce::MemoryBlock hundredThousandAttributes();
juce::MemoryBlock entityInjectingAnElement();
// Found by fuzzing: JUCE's number reader adds up an exponent's digits in an
// int, so a "value" with a runaway exponent overflowed it during restore.
std::vector<NamedState> runawayExponents();
// The unusable blobs a restore has always ignored, refused by the guard or by
// the reader after it.
std::vector<NamedState> framesTheReaderRejects();

// All of the above.
std::vector<NamedState> regressionInputs();
} // namespace hostile_states
