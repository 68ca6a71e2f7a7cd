// TLog1: one controller log file.  A controller samples all its logged
// channels at a fixed interval and keeps the changes from sample to sample
// as variable-length codes in a ring buffer; a log file is that buffer with
// a header, the channel layout and the values at the last sample.
//
// Layout (little-endian): a 114-byte header; the layout block (slot counts
// of five kinds at bytes 10-14, slot identifiers from byte 15); the values
// of all channels at the last sample; the ring buffer of L bytes.  The file
// holds R + 1 samples: the last at the time stamp, the first R intervals
// earlier.
//
// A code, read least significant bit first: n one-bits and a zero-bit
// (n = 0..4); n = 0 is no change; else a sign bit (1 = negative) and
// 2^n - 1 bits of v, the change being B(n) + v with B = 1, 3, 11, 139.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ldi.h"
#include "util/datetime.h"

namespace rillog::Wendal1 {

// Seconds since 1 January 1970 as a TDateTime; no time zone is applied.
TDateTime StampToDateTime(uint32_t stamp);

class TLog1 {
public:
    static constexpr size_t kHeaderSize = 114;
    // The controller keeps the sample data (rounded up to even) and the
    // channel values in one buffer of this size.
    static constexpr size_t kBufferSize = 32768;
    static constexpr int kMaxLayout = 2048;
    static constexpr int kLayoutCounts = 10;  // slot counts at bytes 10-14 of the layout
    static constexpr int kLayoutSlots = 15;   // slot identifiers from byte 15 on
    static constexpr uint8_t kSlotKinds[5] = {kLdtSensor, kLdtTrip, kLdtOutput, kLdtOnOff, kLdtMessage};
    static constexpr int kMaxCodeBits = 21;
    // Header offsets.
    enum : size_t {
        kOffVersion = 42,
        kOffLayoutFirst = 43,
        kOffLayoutLast = 45,
        kOffRecords = 61,
        kOffInterval = 65,
        kOffCounts = 75,
        kOffLength = 86,
        kOffEndByte = 88,
        kOffStartByte = 90,
        kOffEndBit = 92,
        kOffStartBit = 93,
        kOffStamp1 = 102,
        kOffStamp2 = 106,
    };
    // The largest file that can be valid.
    static constexpr size_t kMaxFileSize = kHeaderSize + kMaxLayout + kBufferSize + 1;

    // Reads and checks a whole file: version 1, layout size, a sample length
    // above 0 that fits the buffer with the values, positions inside the
    // data, the file size (at most one byte after the data) and a channel
    // list of exactly the header's channel count inside the layout block.
    // False, with the reader cleared, when the file is not usable.
    bool ReadFile(const std::string& path);
    bool ReadImage(const uint8_t* data, size_t size);
    // Why the last ReadFile or ReadImage refused the file, as the end of a
    // sentence about it ("has format version 3, not 1"); empty after success.
    const std::string& Problem() const { return problem_; }
    void Clear();
    bool IsLoaded() const { return loaded_; }

    uint16_t Records() const { return records_; }
    uint16_t Interval() const { return interval_; }
    uint32_t Stamp(bool second) const { return second ? stamp2_ : stamp1_; }
    // The first sample's stamp, computed in 32 bits.
    uint32_t FirstStamp(bool second) const {
        return static_cast<uint32_t>(Stamp(second) - static_cast<uint32_t>(interval_) * records_);
    }
    int32_t Channels() const { return static_cast<int32_t>(channels_.size()); }
    const std::vector<TLDI>& ChannelList() const { return channels_; }
    const std::vector<int16_t>& LastValues() const { return values_; }
    int32_t Length() const { return length_; }
    uint32_t StartBit() const { return startPos_; }
    uint32_t EndBit() const { return endPos_; }

    // The decoder.  Rewind() goes to the start position; DecodeRecords adds
    // the changes of the next `records` records to values (one per channel)
    // and fails on a code of more than four one-bits, which leaves the
    // position at that code and the values part way.
    void Rewind() { pos_ = startPos_; }
    bool DecodeRecords(int16_t* values, int32_t records);
    bool DecodeRecord(int16_t* values) { return DecodeRecords(values, 1); }
    bool AtEnd() const { return pos_ == endPos_; }
    uint32_t Position() const { return pos_; }

private:
    bool ReadLayout(const uint8_t* layout, int size, int channels);

    bool loaded_ = false;
    std::string problem_;
    bool Refuse(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }
    uint16_t records_ = 0;
    uint16_t interval_ = 0;
    uint32_t stamp1_ = 0, stamp2_ = 0;
    int32_t length_ = 0;
    uint32_t startPos_ = 0, endPos_ = 0;  // bit positions in the ring
    std::vector<TLDI> channels_;
    std::vector<int16_t> values_;
    // The ring, followed by its first bytes again so that a code that wraps
    // round can be read in one piece.
    std::vector<uint8_t> ring_;
    uint32_t ringBits_ = 0;
    uint32_t pos_ = 0;
};

}  // namespace rillog::Wendal1
