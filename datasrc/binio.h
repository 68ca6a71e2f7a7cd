// Little-endian fields of the controllers' binary files, and whole-block
// reads and writes on a FILE.
#pragma once

#include <cstdint>
#include <cstdio>

namespace rillog {

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
    return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when exactly n bytes were read or written.
inline bool ReadBlock(FILE* f, void* data, size_t n) { return n == 0 || std::fread(data, 1, n, f) == n; }
inline bool WriteBlock(FILE* f, const void* data, size_t n) { return n == 0 || std::fwrite(data, 1, n, f) == n; }

inline bool ReadU16(FILE* f, uint16_t& v) {
    uint8_t b[2];
    if (!ReadBlock(f, b, 2)) return false;
    v = GetU16(b);
    return true;
}
inline bool WriteU16(FILE* f, uint16_t v) {
    uint8_t b[2];
    PutU16(b, v);
    return WriteBlock(f, b, 2);
}

}  // namespace rillog
