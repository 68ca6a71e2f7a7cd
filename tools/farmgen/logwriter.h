// Writes controller log files: the exact inverse of the reader (TLog1).
// The samples' changes become codes in a ring buffer of L bytes that starts
// anywhere in the ring and may wrap round; the rest of the ring holds stale
// bytes, as a controller's buffer does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ldi.h"

namespace rillog::farmgen {

// Bits, least significant first, byte after byte.
class TBitWriter {
public:
    void Put(uint32_t bits, unsigned count);
    size_t Bits() const { return bits_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool Bit(size_t i) const { return (bytes_[i >> 3] >> (i & 7)) & 1; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// The code of one 16-bit change (the difference wraps round).
void PutChange(TBitWriter& w, uint16_t change);
unsigned ChangeBits(uint16_t change);

struct TLogSpec {
    // The channels, in any order; the file lists them grouped by kind
    // (sensors, trip sensors, outputs, on/off outputs, airspace messages).
    std::vector<TLDI> channels;
    // rows x channels raw values, oldest first, in the order of channels.
    const int16_t* values = nullptr;
    size_t rows = 0;
    uint16_t interval = 60;
    uint32_t stamp = 0;   // seconds since 1970 of the last sample
    uint32_t stamp2 = 0;  // the second time stamp
    // Ring length L in bytes; 0 makes it just long enough (plus a little).
    int32_t ringLength = 0;
    // Bit position in the ring where the oldest record starts (taken modulo
    // the ring's size).
    uint32_t startBit = 0;
    // Unused slots written after the used ones of each kind.
    int unusedSlots = 0;
    uint64_t seed = 1;  // for the stale bytes
};

// The file image.  When the codes do not fit the controller's buffer the
// oldest samples are dropped, as the controller's ring overwrites them.
// False for a request no file can hold (more than 255 slots of a kind, more
// than 65,535 records, no room for even one sample).
bool EncodeLog(const TLogSpec& spec, std::vector<uint8_t>& image, size_t* rowsKept = nullptr);
bool WriteLogFile(const std::string& path, const TLogSpec& spec, size_t* rowsKept = nullptr);

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace rillog::farmgen
