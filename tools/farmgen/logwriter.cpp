/*
 * Encodes rows of raw values into a controller log file image: a header, the slot layout, the
 * newest values in full, and a ring of bit codes for the changes between consecutive rows.
 * EncodeLog orders channels by kind through KindRank and checks slot and buffer limits. It then
 * drops the oldest rows until the codes fit, writes them with PutChange into a TBitWriter, and
 * copies them bit by bit into a ring of seeded stale bytes from spec.startBit on. ChangeBits must
 * give the exact length PutChange writes, because the trimming counts bits with it.
 */
#include "logwriter.h"

#include <algorithm>
#include <cstdio>

#include "binio.h"
#include "log1.h"

namespace rillog::farmgen {

namespace {

using Wendal1::TLog1;

// For a code with n leading ones, the smallest magnitude it carries; the code stores the magnitude
// minus kBase[n].
constexpr uint32_t kBase[5] = {0, 1, 3, 11, 139};

// Index of the kind in TLog1::kSlotKinds, which sets the order of kinds in the file; -1 for a kind
// with no slots.
int KindRank(uint8_t ldt) {
    for (int i = 0; i < 5; ++i)
        if (TLog1::kSlotKinds[i] == ldt) return i;
    return -1;
}

// Makes the stale ring bytes, so the same seed always gives the same bytes.
uint64_t NextRandom(uint64_t& state) {  // splitmix64
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Magnitudes 1–2 take one 1-bit, 3–10 take two, 11–138 take three and larger ones four, in line
// with kBase.
unsigned CodeOnes(uint32_t size) { return size <= 2 ? 1 : size <= 10 ? 2 : size <= 138 ? 3 : 4; }

}  // namespace

void TBitWriter::Put(uint32_t bits, unsigned count) {
    // A fresh zero byte is appended each time the count reaches a byte boundary; Put(3, 2) then
    // Put(0, 1) leaves the single byte 0x03 with Bits() at 3.
    for (unsigned i = 0; i < count; ++i, ++bits_) {
        if ((bits_ & 7) == 0) bytes_.push_back(0);
        if ((bits >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ & 7));
    }
}

unsigned ChangeBits(uint16_t change) {
    if (change == 0) return 1;
    int16_t d = static_cast<int16_t>(change);
    uint32_t size = d < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(d)) : static_cast<uint32_t>(d);
    unsigned n = CodeOnes(size);
    // n ones, the stop bit, the sign bit and 2^n − 1 magnitude bits: a change of 5 has n = 2 and
    // takes 2 + 2 + 3 = 7 bits.
    return n + 2 + ((1u << n) - 1);
}

void PutChange(TBitWriter& w, uint16_t change) {
    if (change == 0) {
        w.Put(0, 1);
        return;
    }
    // Read as signed, 0xFFFB is −5, and 0x8000 gives magnitude 32768, which four ones cover with
    // 15 bits holding 32629.
    int16_t d = static_cast<int16_t>(change);
    uint32_t size = d < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(d)) : static_cast<uint32_t>(d);
    unsigned n = CodeOnes(size);
    w.Put((1u << n) - 1, n);  // n one-bits, then the zero-bit
    w.Put(0, 1);
    w.Put(d < 0 ? 1 : 0, 1);
    // For −5: ones 1 1, stop 0, sign 1, then 5 − 3 = 2 in three bits, least significant first: 0 1
    // 0.
    w.Put(size - kBase[n], (1u << n) - 1);
}

bool EncodeLog(const TLogSpec& spec, std::vector<uint8_t>& image, size_t* rowsKept) {
    const size_t C = spec.channels.size();
    if (spec.rows == 0 || (C > 0 && !spec.values)) return false;

    // File channel order: grouped by kind, in the order of the slot kinds.
    std::vector<size_t> order(C);
    for (size_t j = 0; j < C; ++j) {
        if (KindRank(spec.channels[j].ldt) < 0) return false;
        order[j] = j;
    }
    // stable_sort keeps the given order among channels of one kind.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return KindRank(spec.channels[a].ldt) < KindRank(spec.channels[b].ldt);
    });
    int used[5] = {}, slots[5] = {};
    for (size_t j = 0; j < C; ++j) {
        const TLDI& ldi = spec.channels[j];
        int k = KindRank(ldi.ldt);
        // These ids match the values written into unused slots below.
        if (ldi.ldt == kLdtMessage ? (ldi.id & 0x1F) == 0 : ldi.id >= 0xFF) return false;  // would read as unused
        ++used[k];
    }
    int layoutSize = TLog1::kLayoutSlots;
    for (int k = 0; k < 5; ++k) {
        slots[k] = used[k] + spec.unusedSlots;
        if (used[k] > 255 || slots[k] > 255) return false;
        layoutSize += slots[k] * (TLog1::kSlotKinds[k] == kLdtMessage ? 2 : 1);
    }
    if (layoutSize > TLog1::kMaxLayout) return false;
    // The ring and the 2 bytes per channel of newest values share TLog1::kBufferSize, and the ring
    // is capped at 32767 bytes.
    const int32_t maxLength = std::min<int32_t>(32767, static_cast<int32_t>(TLog1::kBufferSize - 2 * C));
    if (maxLength <= 0 || spec.ringLength > maxLength) return false;

    // Keep the newest records that fit the ring.
    auto value = [&](size_t row, size_t j) { return static_cast<uint16_t>(spec.values[row * C + j]); };
    // bitsFrom[r] sums the codes of the changes into rows r to rows−1, and bitsFrom[rows] stays 0.
    std::vector<uint64_t> bitsFrom(spec.rows + 1, 0);  // bits of records first..rows-1
    // The index is unsigned, so the break at r == 1 stops it before it wraps past 0; with a single
    // row the loop does not run.
    for (size_t r = spec.rows - 1; r >= 1; --r) {
        uint64_t bits = 0;
        for (size_t j = 0; j < C; ++j) bits += ChangeBits(static_cast<uint16_t>(value(r, j) - value(r - 1, j)));
        bitsFrom[r] = bitsFrom[r + 1] + bits;
        if (r == 1) break;
    }
    const uint64_t capacity = 8ull * static_cast<uint64_t>(spec.ringLength ? spec.ringLength : maxLength);
    size_t first = 0;  // oldest sample kept
    while (first + 1 < spec.rows && (bitsFrom[first + 1] > capacity || spec.rows - 1 - first > 65535)) ++first;
    const size_t records = spec.rows - 1 - first;
    const uint64_t totalBits = first + 1 < spec.rows ? bitsFrom[first + 1] : 0;
    if (totalBits > capacity) return false;
    // Without a set ring length the ring is just long enough plus 16 bytes: 100 bits give 13 + 16
    // = 29 bytes.
    const int32_t length =
        spec.ringLength ? spec.ringLength
                        : static_cast<int32_t>(std::min<uint64_t>(maxLength, (totalBits + 7) / 8 + 16));

    TBitWriter codes;
    for (size_t r = first + 1; r < spec.rows; ++r)
        for (size_t j : order) PutChange(codes, static_cast<uint16_t>(value(r, j) - value(r - 1, j)));

    // The ring: stale bytes, then the codes from the start position on.
    uint64_t rng = spec.seed;
    std::vector<uint8_t> ring(static_cast<size_t>(length));
    for (uint8_t& b : ring) b = static_cast<uint8_t>(NextRandom(rng));
    const uint64_t ringBits = 8ull * static_cast<uint64_t>(length);
    const uint64_t start = spec.startBit % ringBits;
    // Code bit i goes to ring bit p, which wraps at ringBits: a 29-byte ring has 232 bits, so a
    // startBit of 500 starts at bit 36, which is byte 4, bit 4.
    for (uint64_t i = 0, p = start; i < totalBits; ++i, p = p + 1 == ringBits ? 0 : p + 1) {
        uint8_t mask = static_cast<uint8_t>(1u << (p & 7));
        if (codes.Bit(i))
            ring[p >> 3] |= mask;
        else
            ring[p >> 3] &= static_cast<uint8_t>(~mask);
    }
    const uint64_t end = (start + totalBits) % ringBits;

    // Header, layout, 2 bytes per channel, then the ring, all zero-filled first.
    image.assign(TLog1::kHeaderSize + static_cast<size_t>(layoutSize) + 2 * C + static_cast<size_t>(length), 0);
    uint8_t* h = image.data();
    h[TLog1::kOffVersion] = 1;
    const int16_t layoutFirst = 0x0200;
    PutU16(h + TLog1::kOffLayoutFirst, static_cast<uint16_t>(layoutFirst));
    PutU16(h + TLog1::kOffLayoutLast, static_cast<uint16_t>(layoutFirst + layoutSize - 1));
    PutU16(h + TLog1::kOffRecords, static_cast<uint16_t>(records));
    PutU16(h + TLog1::kOffInterval, spec.interval);
    // The header counts the used slots, while the layout counts written below include the unused
    // ones.
    for (int k = 0; k < 5; ++k) h[TLog1::kOffCounts + k] = static_cast<uint8_t>(used[k]);
    PutU16(h + TLog1::kOffLength, static_cast<uint16_t>(length));
    PutU16(h + TLog1::kOffEndByte, static_cast<uint16_t>(end >> 3));
    PutU16(h + TLog1::kOffStartByte, static_cast<uint16_t>(start >> 3));
    h[TLog1::kOffEndBit] = static_cast<uint8_t>(end & 7);
    h[TLog1::kOffStartBit] = static_cast<uint8_t>(start & 7);
    PutU32(h + TLog1::kOffStamp1, spec.stamp);
    PutU32(h + TLog1::kOffStamp2, spec.stamp2);

    uint8_t* layout = h + TLog1::kHeaderSize;
    int at = TLog1::kLayoutSlots;
    size_t next = 0;  // into order
    for (int k = 0; k < 5; ++k) {
        layout[TLog1::kLayoutCounts + k] = static_cast<uint8_t>(slots[k]);
        bool wide = TLog1::kSlotKinds[k] == kLdtMessage;
        for (int s = 0; s < slots[k]; ++s) {
            // order is walked in step with the slots, since both are grouped by kind in the same
            // rank order.
            uint16_t id = s < used[k] ? spec.channels[order[next++]].id : (wide ? 0 : 0xFF);
            if (wide) {
                PutU16(layout + at, id);
                at += 2;
            } else {
                layout[at++] = static_cast<uint8_t>(id);
            }
        }
    }
    uint8_t* values = layout + layoutSize;
    // The newest row's values in file channel order; the ring holds only the changes leading up to
    // them.
    for (size_t j = 0; j < C; ++j) PutU16(values + 2 * j, value(spec.rows - 1, order[j]));
    std::copy(ring.begin(), ring.end(), values + 2 * C);
    // records counts changes, so one more row than that is kept.
    if (rowsKept) *rowsKept = records + 1;
    return true;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = WriteBlock(f, bytes.data(), bytes.size());
    // The file is closed even after a failed write, and both steps must succeed.
    return std::fclose(f) == 0 && ok;
}

bool WriteLogFile(const std::string& path, const TLogSpec& spec, size_t* rowsKept) {
    std::vector<uint8_t> image;
    // No file is opened when encoding fails.
    return EncodeLog(spec, image, rowsKept) && WriteFileBytes(path, image);
}

}  // namespace rillog::farmgen
