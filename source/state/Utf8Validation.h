#pragma once

#include "ByteRange.h"

namespace StateGuard
{
// True when the text is strictly valid UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF, nothing cut short.
bool isStrictUtf8(ByteRange text);
} // namespace StateGuard
