#include "StateGuard.h"

#include <cmath>

namespace StateGuard
{
bool isSafeToParse(const void*, int)
{
    return true;
}

void treatNaNValuesAsMissing(juce::ValueTree& restoredState)
{
    static const juce::Identifier value("value");

    for (auto child : restoredState)
        if (child.hasProperty(value) && std::isnan(child[value].toString().getFloatValue()))
            child.removeProperty(value, nullptr);
}
} // namespace StateGuard
