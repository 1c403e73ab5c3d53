#include "StateGuard.h"

#include "BlobFrame.h"
#include "Utf8Validation.h"
#include "XmlMarkupScan.h"

#include <cmath>

namespace StateGuard
{
bool isSafeToParse(const void* blob, int sizeInBytes)
{
    ByteRange text {};
    return findXmlText(blob, sizeInBytes, text) && isStrictUtf8(text) && isAcceptableDocument(text);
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
