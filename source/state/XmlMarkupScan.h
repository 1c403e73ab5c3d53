#pragma once

#include "ByteRange.h"

namespace StateGuard
{
// True when a text already known to be valid UTF-8 is one plain, complete
// document element that JUCE's XML reader can take safely: within the limits,
// no markup declarations, only predefined and character references, no
// repeated attributes, well-formed binary blocks and readable numbers.
bool isAcceptableDocument(ByteRange text);
} // namespace StateGuard
