#include "log1.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>

#include "binio.h"
#include "logcodes.h"
#include "util/files.h"

namespace rillog::Wendal1 {

namespace {

inline uint64_t Load64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
}

}  // namespace

TDateTime StampToDateTime(uint32_t stamp) {
    return static_cast<double>(stamp / 86400) + kUnixEpochDays + static_cast<double>(stamp % 86400) / kSecsPerDay;
}

void TLog1::Clear() {
    loaded_ = false;
    problem_.clear();
    records_ = interval_ = 0;
    stamp1_ = stamp2_ = 0;
    length_ = 0;
    startPos_ = endPos_ = pos_ = 0;
    channels_.clear();
    values_.clear();
    ring_.clear();
    ringBits_ = 0;
}

bool TLog1::ReadFile(const std::string& path) {
    Clear();
    int fd = OpenRegularFile(path);  // a pipe or a folder of that name is no log file
    if (fd < 0) return Refuse(PathExists(path) && !FileExists(path) ? "is not a regular file" : "cannot be opened");
    // One byte more than any valid file, so that a longer one shows.
    auto buf = std::make_unique_for_overwrite<uint8_t[]>(kMaxFileSize + 1);
    size_t size = 0;
    while (size < kMaxFileSize + 1) {
        ssize_t n = read(fd, buf.get() + size, kMaxFileSize + 1 - size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return Refuse("cannot be read");
        }
        if (n == 0) break;
        size += static_cast<size_t>(n);
    }
    close(fd);
    return ReadImage(buf.get(), size);
}

bool TLog1::ReadImage(const uint8_t* data, size_t size) {
    Clear();
    if (size < kHeaderSize) return Refuse("is shorter than a log file's header (" + std::to_string(size) + " bytes)");
    const uint8_t* h = data;
    if (h[kOffVersion] != 1) return Refuse("has format version " + std::to_string(h[kOffVersion]) + ", not 1");
    int layoutSize = GetI16(h + kOffLayoutLast) - GetI16(h + kOffLayoutFirst) + 1;
    if (layoutSize < kLayoutSlots || layoutSize > kMaxLayout)
        return Refuse("has a layout block of " + std::to_string(layoutSize) + " bytes");
    int channels = 0;
    for (int i = 0; i < 5; ++i) channels += h[kOffCounts + i];
    int length = GetI16(h + kOffLength);
    if (length <= 0) return Refuse("has no sample data (length " + std::to_string(length) + ")");
    if (static_cast<size_t>((length + 1) & ~1) + 2 * static_cast<size_t>(channels) > kBufferSize)
        return Refuse("has more sample data than the decoder's buffer holds");
    uint16_t endByte = GetU16(h + kOffEndByte), startByte = GetU16(h + kOffStartByte);
    uint8_t endBit = h[kOffEndBit], startBit = h[kOffStartBit];
    // Positions outside the data would send the decoder outside the ring.
    if (endByte >= length || startByte >= length || endBit > 7 || startBit > 7)
        return Refuse("has start or end positions outside its sample data");
    size_t need = kHeaderSize + static_cast<size_t>(layoutSize) + 2 * static_cast<size_t>(channels) +
                  static_cast<size_t>(length);
    if (size < need || size - need > 1)  // no complete word may follow the data
        return Refuse("has " + std::to_string(size) + " bytes where its header makes " + std::to_string(need));
    if (!ReadLayout(data + kHeaderSize, layoutSize, channels))
        return Refuse("has a channel list that does not match its header");

    records_ = GetU16(h + kOffRecords);
    interval_ = GetU16(h + kOffInterval);
    stamp1_ = GetU32(h + kOffStamp1);
    stamp2_ = GetU32(h + kOffStamp2);
    length_ = length;
    startPos_ = startByte * 8u + startBit;
    endPos_ = endByte * 8u + endBit;

    const uint8_t* v = data + kHeaderSize + layoutSize;
    values_.resize(static_cast<size_t>(channels));
    for (int j = 0; j < channels; ++j) values_[j] = GetI16(v + 2 * j);

    const uint8_t* ring = v + 2 * channels;
    ring_.resize(static_cast<size_t>(length) + 8);
    std::memcpy(ring_.data(), ring, static_cast<size_t>(length));
    for (int i = 0; i < 8; ++i) ring_[length + i] = ring_[i % length];
    ringBits_ = static_cast<uint32_t>(length) * 8;
    pos_ = startPos_;
    loaded_ = true;
    return true;
}

bool TLog1::ReadLayout(const uint8_t* layout, int size, int channels) {
    int at = kLayoutSlots;
    for (int kind = 0; kind < 5; ++kind) {
        int slots = layout[kLayoutCounts + kind];
        bool wide = kSlotKinds[kind] == kLdtMessage;
        if (at + slots * (wide ? 2 : 1) > size) return false;
        for (int s = 0; s < slots; ++s) {
            if (wide) {
                uint16_t id = GetU16(layout + at);
                at += 2;
                if ((id & 0x1F) != 0) channels_.push_back(TLDI::Make(kSlotKinds[kind], id));
            } else {
                uint8_t id = layout[at++];
                if (id != 0xFF) channels_.push_back(TLDI::Make(kSlotKinds[kind], id));
            }
        }
    }
    return static_cast<int>(channels_.size()) == channels;
}

bool TLog1::DecodeRecords(int16_t* values, int32_t records) {
    const int32_t count = Channels();
    if (records <= 0 || count <= 0) return true;
    const uint8_t* buf = ring_.data();
    const uint32_t bits = ringBits_;
    // The records follow one another without a gap, so a group may run on
    // from one record into the next, as long as it cannot hold the end of
    // two: with at least as many channels as a group has codes.
    const bool acrossRecords = count >= static_cast<int32_t>(kMostGroupCodes);
    int64_t left = int64_t{records} * count;  // codes still to read
    uint32_t pos = pos_;
    int32_t j = 0;  // channel of the next code
    auto channel = [count](int32_t c) { return c >= count ? c - count : c; };
    auto add = [](int16_t& value, uint16_t change) {
        value = static_cast<int16_t>(static_cast<uint16_t>(value) + change);  // 16-bit values wrap round
    };
    while (left > 0) {
        // Past the ring's end the window runs on into the copy of its first
        // bytes, but a new one starts from the ring again.
        if (pos >= bits) pos %= bits;
        uint64_t w = Load64(buf + (pos >> 3)) >> (pos & 7);
        // Four steps from this window: a group or a single short code takes
        // at most kGroupBits of its 57 bits.
        bool longCode = false;
        for (int step = 0; step < 4 && left > 0; ++step) {
            const uint32_t index = static_cast<uint32_t>(w) & kGroupMask;
            const TCodeGroup& g = kCodeGroups[index];
            const int32_t codes = g.codes;
            if (codes == 0) {
                longCode = true;
                break;
            }
            if (codes <= left && (acrossRecords || codes <= count - j)) {
                add(values[channel(j + g.channel[0])], g.change[0]);
                add(values[channel(j + g.channel[1])], g.change[1]);
                j = channel(j + codes);
                left -= codes;
                pos += g.bits;
                w >>= g.bits;
            } else {
                // The last codes, or the end of a record that a group may
                // not cross: one code, short and inside the window.
                const TCode c = ReadCode(w);
                add(values[j], c.change);
                j = channel(j + 1);
                --left;
                pos += c.bits;
                w >>= c.bits;
            }
        }
        if (!longCode) continue;
        // A code longer than a group, or five one-bits, from a full window.
        if (pos >= bits) pos %= bits;
        w = Load64(buf + (pos >> 3)) >> (pos & 7);
        const unsigned n = static_cast<unsigned>(std::countr_one(w));
        if (n > 4) {
            pos_ = pos;
            return false;
        }
        const unsigned k = (1u << n) - 1;
        const uint32_t size = kCodeBase[n] + static_cast<uint32_t>((w >> (n + 2)) & ((1u << k) - 1));
        add(values[j], ((w >> (n + 1)) & 1) ? static_cast<uint16_t>(0u - size) : static_cast<uint16_t>(size));
        j = channel(j + 1);
        --left;
        pos += n + 2 + k;
    }
    pos_ = pos >= bits ? pos % bits : pos;
    return true;
}

}  // namespace rillog::Wendal1
