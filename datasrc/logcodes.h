// The decoder's table of code groups.  Most changes of a record are small,
// so most codes are short: a lone zero-bit (no change) or four bits (a change
// of 1 or 2).  For every value of the next kGroupBits bits of a record the
// table gives the codes that lie wholly inside them, read one after another
// from the first: how many there are, how many bits they take and the
// changes among them, so that a record is decoded several channels at a time
// instead of code after code.  A code that does not fit (three one-bits make
// a code of 12 bits, four one of 21) or an invalid one (five one-bits) ends a
// group; a group of no codes sends the decoder to read that code alone.
#pragma once

#include <array>
#include <cstdint>

namespace rillog::Wendal1 {

inline constexpr unsigned kGroupBits = 11;
inline constexpr uint32_t kGroupMask = (1u << kGroupBits) - 1;
// A group of zero-bits only is the longest.
inline constexpr unsigned kMostGroupCodes = kGroupBits;
// Smallest change of a code with n one-bits (n = 1 ... 4).
inline constexpr uint32_t kCodeBase[5] = {0, 1, 3, 11, 139};

struct TCodeGroup {
    uint8_t bits = 0;   // bits the group's codes take
    uint8_t codes = 0;  // channels they cover
    // At most two codes of 11 bits change their channel (a change takes four
    // bits or more); their channels from the group's first, and the changes.
    // An unused entry is channel 0 with a change of 0.
    uint8_t channel[2] = {0, 0};
    uint16_t change[2] = {0, 0};
};

// Length in bits of the code at the low end of `w`, and its change in 16-bit
// arithmetic; 0 bits for five one-bits, which are no code.
struct TCode {
    unsigned bits;
    uint16_t change;
};
constexpr TCode ReadCode(uint64_t w) {
    unsigned n = 0;
    while (n < 5 && ((w >> n) & 1)) ++n;
    if (n == 0) return {1, 0};
    if (n > 4) return {0, 0};
    const unsigned k = (1u << n) - 1;
    const uint32_t size = kCodeBase[n] + static_cast<uint32_t>((w >> (n + 2)) & ((1u << k) - 1));
    const bool negative = (w >> (n + 1)) & 1;
    return {n + 2 + k, static_cast<uint16_t>(negative ? 0u - size : size)};
}

constexpr std::array<TCodeGroup, 1u << kGroupBits> MakeCodeGroups() {
    std::array<TCodeGroup, 1u << kGroupBits> table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
        TCodeGroup g;
        unsigned at = 0, changed = 0;
        for (;;) {
            const TCode c = ReadCode(i >> at);
            // Bits above the index read as zeros: only a code that ends
            // inside it is known.
            if (c.bits == 0 || at + c.bits > kGroupBits) break;
            if (c.change != 0) {
                g.channel[changed] = g.codes;
                g.change[changed] = c.change;
                ++changed;
            }
            ++g.codes;
            at += c.bits;
        }
        g.bits = static_cast<uint8_t>(at);
        table[i] = g;
    }
    return table;
}

inline constexpr std::array<TCodeGroup, 1u << kGroupBits> kCodeGroups = MakeCodeGroups();

}  // namespace rillog::Wendal1
