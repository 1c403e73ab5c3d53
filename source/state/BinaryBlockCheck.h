#pragma once

#include "ByteRange.h"

namespace StateGuard
{
// JUCE's binary encoding: the byte count in decimal, a dot, then six bits per
// character. The decoder allocates the stated count before it reads a single
// character, so the count must be the one the characters actually carry.
bool isBinaryBlock(ByteRange value);
} // namespace StateGuard
