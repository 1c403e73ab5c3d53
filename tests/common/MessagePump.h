#pragma once

// Delivers timer ticks and asynchronous updates for the given time, as a
// host's event loop would; the test binaries have no dispatch loop of their own.
void pumpMessages(int milliseconds);
