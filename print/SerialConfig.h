#pragma once

namespace vantrix {

// Applies a raw 8-bit-clean line with the given rate (any rate, through termios2), byte
// size 5-8, parity (DCB numbering) and stop bits (0 one, 2 two; 1.5 is refused).
// Returns false when the settings are invalid or the driver refuses them.
bool ConfigureSerialLine(int fd, int baudRate, int byteSize, int parity, int stopBits);

} // namespace vantrix
