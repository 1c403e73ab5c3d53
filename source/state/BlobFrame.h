#pragma once

#include "ByteRange.h"

namespace StateGuard
{
// Finds the bytes the framework hands its XML reader: the length field's count
// from byte 8, cut to what the blob holds. The reader stops at the first zero
// byte, so that is where the text ends. False for blobs without a usable frame
// or with more text than a state may hold.
bool findXmlText(const void* blob, int sizeInBytes, ByteRange& text);
} // namespace StateGuard
