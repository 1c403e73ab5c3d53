#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Checks applied to a saved state before and after JUCE's XML reader sees it.
// Project files come from anywhere; a damaged or hostile one must be ignored,
// never crash or hang the host.
namespace StateGuard
{
// True when the XML text inside a state blob is safe to hand to the XML reader.
bool isSafeToParse(const void* blob, int sizeInBytes);

// A "value" that reads as NaN would poison the audio; it counts as missing so
// the parameter falls back to its default.
void treatNaNValuesAsMissing(juce::ValueTree& restoredState);
} // namespace StateGuard
