/*
 * Checks TLog1, which reads a log image made of a 114-byte header, a channel layout, each
 * channel's last value and a ring of bit-packed change codes, and decodes records as changes added
 * onto the caller's values. Image builds such images by hand, and FirstSample recovers the oldest
 * sample by taking all decoded changes off the last values. Two cross-checks compare the decoder
 * with the generator's EncodeLog and with BitByBit, a bit-at-a-time reading of the same codes.
 * Decoding always follows ReadImage and Rewind.
 */
#include "log1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "binio.h"
#include "logwriter.h"
#include "util/datetime.h"

using namespace rillog;
using namespace rillog::Wendal1;
using rillog::farmgen::TLogSpec;

namespace {

// A log file image made by hand, independent of the generator's encoder:
// one-byte slots for sensors, two-byte slots for airspace messages.
struct Image {
    // Bytes writes the layout slots grouped by kind in TLog1::kSlotKinds order, not in this
    // vector's order.
    std::vector<TLDI> channels = {TLDI::Make(kLdtSensor, 8)};
    // There is one value per channel after the layout, two bytes each with the low byte first.
    // FirstSample takes them as the values after the last record.
    std::vector<int16_t> last = {100};
    std::vector<uint8_t> ring = {0};
    uint16_t records = 0;
    // These are ring bit positions, each stored as a byte index plus a bit within that byte.
    // Decoding starts at startBit.
    uint32_t startBit = 0, endBit = 0;
    uint16_t interval = 60;
    // Stamp and FirstStamp count from stamp when passed false; FirstStamp(true) counts back from
    // stamp2.
    uint32_t stamp = 1000000000, stamp2 = 0;
    int extraLayout = 0;

    // The layout is a zeroed 15-byte head whose bytes 10 to 14 hold each kind's slot count,
    // followed by one byte per slot, or two for message ids. The header holds version 1 at 42, the
    // layout start and inclusive end at 43 and 45, the counts again at 75, the ring length at 86
    // and the positions at 88 to 93. The default image is 114 + 16 + 2 + 1 = 133 bytes.
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> layout(15 + extraLayout, 0);
        int counts[5] = {};
        for (int k = 0; k < 5; ++k)
            for (const TLDI& c : channels)
                if (c.ldt == TLog1::kSlotKinds[k]) {
                    ++counts[k];
                    if (c.ldt == kLdtMessage) {
                        layout.push_back(static_cast<uint8_t>(c.id));
                        layout.push_back(static_cast<uint8_t>(c.id >> 8));
                    } else {
                        layout.push_back(static_cast<uint8_t>(c.id));
                    }
                }
        for (int k = 0; k < 5; ++k) layout[10 + k] = static_cast<uint8_t>(counts[k]);
        std::vector<uint8_t> b(114, 0);
        b[42] = 1;
        PutU16(b.data() + 43, 100);
        PutU16(b.data() + 45, static_cast<uint16_t>(100 + layout.size() - 1));
        PutU16(b.data() + 61, records);
        PutU16(b.data() + 65, interval);
        for (int k = 0; k < 5; ++k) b[75 + k] = static_cast<uint8_t>(counts[k]);
        PutU16(b.data() + 86, static_cast<uint16_t>(ring.size()));
        PutU16(b.data() + 88, static_cast<uint16_t>(endBit / 8));
        PutU16(b.data() + 90, static_cast<uint16_t>(startBit / 8));
        b[92] = static_cast<uint8_t>(endBit % 8);
        b[93] = static_cast<uint8_t>(startBit % 8);
        PutU32(b.data() + 102, stamp);
        PutU32(b.data() + 106, stamp2);
        b.insert(b.end(), layout.begin(), layout.end());
        for (int16_t v : last) {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
        b.insert(b.end(), ring.begin(), ring.end());
        return b;
    }
};

// Decodes every record from the start and returns the first-sample values.
std::vector<int16_t> FirstSample(TLog1& log, bool* atEnd = nullptr) {
    // DecodeRecord adds each record's changes into sums, so last minus sums is the oldest sample.
    // It is computed in 16 bits to wrap like the stored values; for example, last 100 and a change
    // of -2 give 102.
    std::vector<int16_t> sums(static_cast<size_t>(log.Channels()), 0);
    log.Rewind();
    for (int r = 0; r < log.Records(); ++r) EXPECT_TRUE(log.DecodeRecord(sums.data()));
    if (atEnd) *atEnd = log.AtEnd();
    std::vector<int16_t> first(sums.size());
    for (size_t j = 0; j < sums.size(); ++j)
        first[j] = static_cast<int16_t>(static_cast<uint16_t>(log.LastValues()[j]) - static_cast<uint16_t>(sums[j]));
    return first;
}

}  // namespace

TEST(Log1, CodesOfOneFourAndSevenBits) {
    // One record of three channels: "0" (no change), 1,0,1,1 (-2) and
    // 1,1,0,0,1,0,1 (+8), least significant bit first.
    Image im;
    im.channels = {TLDI::Make(kLdtSensor, 8), TLDI::Make(kLdtSensor, 9), TLDI::Make(kLdtSensor, 10)};
    im.last = {100, 100, 100};
    im.ring = {0x7A, 0x0A};
    im.records = 1;
    // The three codes take 1 + 4 + 7 = 12 bits: all of 0x7A and the low four bits of 0x0A, so the
    // record ends at endBit.
    im.endBit = 12;
    TLog1 log;
    std::vector<uint8_t> bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    bool atEnd = false;
    EXPECT_EQ(FirstSample(log, &atEnd), (std::vector<int16_t>{100, 102, 92}));
    EXPECT_TRUE(atEnd);
}

TEST(Log1, LongestCodeAndSixteenBitWrap) {
    // Four one-bits, zero, sign 0, fifteen bits of v = 32767: +32906, which
    // wraps round in 16 bits.
    farmgen::TBitWriter w;
    w.Put(0xF, 4);
    w.Put(0, 1);
    w.Put(0, 1);
    w.Put(32767, 15);
    // A code with four leading one-bits carries 15 value bits.
    ASSERT_EQ(w.Bits(), 21u);
    Image im;
    im.ring = w.Bytes();
    im.records = 1;
    im.endBit = 21;
    im.last = {0};
    TLog1 log;
    std::vector<uint8_t> bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    bool atEnd = false;
    // 139 + 32767 = 32906, and taken from 0 that gives -32906, which as an int16_t is 32630.
    EXPECT_EQ(FirstSample(log, &atEnd)[0], static_cast<int16_t>(-32906));
    EXPECT_TRUE(atEnd);
}

TEST(Log1, FiveOneBitsAreNoCode) {
    Image im;
    // 0x1F puts five one-bits first, and DecodeRecord reports failure instead of reading a code.
    im.ring = {0x1F, 0, 0, 0};
    im.records = 1;
    im.endBit = 21;
    TLog1 log;
    std::vector<uint8_t> bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    int16_t v = 0;
    log.Rewind();
    EXPECT_FALSE(log.DecodeRecord(&v));
}

TEST(Log1, CodesWrapRoundTheRing) {
    // A ring of one byte: the seven-bit code of +8 starts at bit 5 and runs
    // on through byte 0 again.
    Image im;
    uint32_t code = 0b1010011;  // 1,1,0,0,1,0,1 read from the least significant bit
    uint8_t ring = 0;
    for (int i = 0; i < 7; ++i)
        if ((code >> i) & 1) ring |= static_cast<uint8_t>(1u << ((5 + i) % 8));
    im.ring = {ring};
    im.records = 1;
    im.startBit = 5;
    // The code wraps once round the one-byte ring and ends at bit 12 % 8 = 4.
    im.endBit = (5 + 7) % 8;
    im.last = {0};
    TLog1 log;
    std::vector<uint8_t> bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    bool atEnd = false;
    EXPECT_EQ(FirstSample(log, &atEnd)[0], -8);
    EXPECT_TRUE(atEnd);
}

TEST(Log1, StampsAndTheFirstSample) {
    Image im;
    im.records = 3;
    im.ring = {0};
    // Three one-bit zero codes, one per record.
    im.endBit = 3;
    im.stamp2 = 1000000037;
    TLog1 log;
    std::vector<uint8_t> bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    // FirstStamp counts back records × interval = 3 × 60 = 180, since three changes lie between
    // four samples.
    EXPECT_EQ(FormatIsoDateTime(StampToDateTime(log.Stamp(false))), "2001-09-09 01:46:40");
    EXPECT_EQ(FormatIsoDateTime(StampToDateTime(log.FirstStamp(false))), "2001-09-09 01:43:40");
    EXPECT_EQ(log.FirstStamp(true), 1000000037u - 180);
    // Computed in 32 bits: a first sample before 1970 wraps round.
    im.stamp = 30;
    bytes = im.Bytes();
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    // 30 - 180 in 32 bits is 4294967146, not a negative stamp.
    EXPECT_EQ(log.FirstStamp(false), static_cast<uint32_t>(30 - 180));
    EXPECT_EQ(StampToDateTime(0), 25569.0);
}

TEST(Log1, UnusedSlotsAndChannelKinds) {
    Image im;
    im.channels = {TLDI::Make(kLdtTrip, 13), TLDI::Make(kLdtOnOff, 9), TLDI::Make(kLdtMessage, 0x1A41)};
    im.last = {1, 2, 3};
    std::vector<uint8_t> bytes = im.Bytes();
    // Add an unused one-byte slot (0xFF) to the sensors and an unused
    // airspace-message slot (low five bits 0) to the messages.
    const size_t layout = 114;
    // These are the slot counts in the layout head for sensors and messages. The header counts at
    // 75 to 79 stay unchanged, so only the three real channels are in use.
    bytes[layout + 10] = 1;
    bytes[layout + 14] = 2;
    bytes.insert(bytes.begin() + layout + 15, 0xFF);
    size_t msgSlots = layout + 15 + 1 + 2;  // after the sensor, trip and on/off slots
    // This goes past the real message id, so the unused message slot comes after it. Together with
    // the 0xFF byte, three bytes go in and the layout end moves by three.
    bytes.insert(bytes.begin() + static_cast<long>(msgSlots) + 2, {0x40, 0x1A});
    PutU16(bytes.data() + 45, static_cast<uint16_t>(GetU16(bytes.data() + 45) + 3));
    TLog1 log;
    ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));
    // Unused slots are skipped: the channel list and last values hold only the used ones.
    EXPECT_EQ(log.ChannelList(), (std::vector<TLDI>{TLDI::Make(kLdtTrip, 13), TLDI::Make(kLdtOnOff, 9),
                                                      TLDI::Make(kLdtMessage, 0x1A41)}));
    EXPECT_EQ(log.LastValues(), (std::vector<int16_t>{1, 2, 3}));
}

TEST(Log1, DamagedHeadersAreRefused) {
    Image good;
    good.channels = {TLDI::Make(kLdtSensor, 8), TLDI::Make(kLdtMessage, 0x21)};
    good.last = {1, 2};
    good.ring = {0, 0, 0};
    good.records = 1;
    good.endBit = 2;
    // 139 bytes: the 114-byte header, an 18-byte layout, two 2-byte values and three ring bytes.
    const std::vector<uint8_t> base = good.Bytes();
    TLog1 log;
    ASSERT_TRUE(log.ReadImage(base.data(), base.size()));
    std::vector<uint8_t> oneMore = base;
    oneMore.push_back(0);
    EXPECT_TRUE(log.ReadImage(oneMore.data(), oneMore.size())) << "one byte after the data is allowed";

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each case changes one thing in a copy of the good image.
    auto with = [&](auto change) {
        std::vector<uint8_t> b = base;
        change(b);
        return b;
    };
    // Some of the numbers: 100 + 13 ends the layout before its 15-byte head is complete; 0x8003
    // sets the sign bit of the 16-bit length; b[75] = 2 claims two sensors for one slot; b[114 +
    // 14] = 9 claims nine message slots; byte 3 is one past three ring bytes.
    std::vector<Case> cases = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(base.begin(), base.begin() + 114)},
        {"one byte short", std::vector<uint8_t>(base.begin(), base.end() - 1)},
        {"a whole word after the data", with([](auto& b) { b.insert(b.end(), {0, 0}); })},
        {"version 2", with([](auto& b) { b[42] = 2; })},
        {"version 0", with([](auto& b) { b[42] = 0; })},
        {"layout too small for its counts", with([](auto& b) { PutU16(b.data() + 45, 100 + 13); })},
        {"layout before its start", with([](auto& b) { PutU16(b.data() + 45, 50); })},
        {"layout over 2048 bytes", with([](auto& b) { PutU16(b.data() + 45, 100 + 2048); })},
        {"length 0", with([](auto& b) { PutU16(b.data() + 86, 0); })},
        {"negative length", with([](auto& b) { PutU16(b.data() + 86, 0x8003); })},
        {"length beyond the buffer", with([](auto& b) { PutU16(b.data() + 86, 32766); })},
        {"channels more than slots", with([](auto& b) { b[75] = 2; })},
        {"channels fewer than slots", with([](auto& b) { b[79] = 0; })},
        {"slots outside the layout", with([](auto& b) { b[114 + 14] = 9; })},
        {"start byte outside the data", with([](auto& b) { PutU16(b.data() + 90, 3); })},
        {"end byte outside the data", with([](auto& b) { PutU16(b.data() + 88, 3); })},
        {"start bit above 7", with([](auto& b) { b[93] = 8; })},
        {"end bit above 7", with([](auto& b) { b[92] = 9; })},
    };
    for (const Case& c : cases) EXPECT_FALSE(log.ReadImage(c.bytes.data(), c.bytes.size())) << c.what;

    // The buffer holds the data rounded up to even and the values.
    Image fits;
    fits.channels = {TLDI::Make(kLdtSensor, 8)};
    fits.last = {0};
    // 32766 bytes, already even, plus the one two-byte value make 32768, the most accepted.
    fits.ring.assign(32766, 0);
    std::vector<uint8_t> b = fits.Bytes();
    EXPECT_TRUE(log.ReadImage(b.data(), b.size()));
    fits.ring.assign(32767, 0);  // 32768 + 2 > 32768
    b = fits.Bytes();
    EXPECT_FALSE(log.ReadImage(b.data(), b.size()));
}

// Random series, mostly unchanged or stepping a little but sometimes jumping anywhere in 16 bits,
// go through EncodeLog with a random start bit, up to two unused slots and, on odd rounds, a small
// ring. The decoder must give back each kept row exactly.
TEST(Log1, EncoderIsTheExactInverseOfTheDecoder) {
    std::mt19937 gen(7);
    for (int round = 0; round < 40; ++round) {
        const size_t channels = 1 + gen() % 12, rows = 1 + gen() % 300;
        std::vector<int16_t> values(rows * channels);
        for (size_t j = 0; j < channels; ++j) {
            int16_t v = static_cast<int16_t>(gen());
            for (size_t r = 0; r < rows; ++r) {
                // Cases 3 to 5 keep v, so half the steps are no change.
                switch (gen() % 6) {
                    case 0: v = static_cast<int16_t>(gen()); break;  // any jump, wrapping round
                    case 1: v = static_cast<int16_t>(v + static_cast<int>(gen() % 300) - 150); break;
                    case 2: v = static_cast<int16_t>(v + static_cast<int>(gen() % 5) - 2); break;
                    default: break;
                }
                values[r * channels + j] = v;
            }
        }
        TLogSpec spec;
        for (size_t j = 0; j < channels; ++j)
            spec.channels.push_back(j % 3 == 2 ? TLDI::Make(kLdtMessage, static_cast<uint16_t>(0x21 + 32 * j))
                                               : TLDI::Make(j % 3 ? kLdtOutput : kLdtSensor, static_cast<uint16_t>(j)));
        spec.values = values.data();
        spec.rows = rows;
        spec.interval = 60;
        spec.stamp = 1000000000;
        spec.startBit = static_cast<uint32_t>(gen());
        spec.unusedSlots = static_cast<int>(gen() % 3);
        spec.ringLength = round % 2 ? 40 + static_cast<int32_t>(gen() % 200) : 0;  // small rings drop old samples
        std::vector<uint8_t> image;
        size_t kept = 0;
        ASSERT_TRUE(farmgen::EncodeLog(spec, image, &kept));
        TLog1 log;
        ASSERT_TRUE(log.ReadImage(image.data(), image.size()));
        // kept counts the rows the ring still holds. The oldest comes from the last values, so one
        // record fewer is decoded.
        ASSERT_EQ(log.Records() + 1u, kept);
        // The file lists channels by kind; map them back.
        std::vector<size_t> column;
        for (const TLDI& c : log.ChannelList())
            for (size_t j = 0; j < channels; ++j)
                if (spec.channels[j] == c) column.push_back(j);
        ASSERT_EQ(column.size(), channels);
        std::vector<int16_t> sample = FirstSample(log);
        log.Rewind();
        // Row rows - kept is FirstSample's result, and each later row is one more DecodeRecord
        // onto it.
        for (size_t r = rows - kept; r < rows; ++r) {
            if (r > rows - kept) {
                ASSERT_TRUE(log.DecodeRecord(sample.data()));
            }
            for (size_t c = 0; c < channels; ++c)
                ASSERT_EQ(sample[c], values[r * channels + column[c]]) << "round " << round << " row " << r;
        }
        EXPECT_TRUE(log.AtEnd());
    }
}

namespace {

// The code format read the plain way, one bit at a time round the ring: the
// decoder reads several codes at once and must agree with this code for code.
struct BitByBit {
    const std::vector<uint8_t>& ring;
    // An absolute bit index that wraps to 0 after the ring's last bit; it is compared with the
    // decoder's Position.
    uint32_t pos;
    bool Bit() {
        const bool b = (ring[pos >> 3] >> (pos & 7)) & 1;
        pos = (pos + 1) % static_cast<uint32_t>(ring.size() * 8);
        return b;
    }
    // The next code's change, or false (pos at the code) for five one-bits.
    bool Change(uint16_t& change) {
        // On five one-bits pos goes back here, where the decoder's Position must also stop.
        const uint32_t at = pos;
        unsigned n = 0;
        while (n < 5 && Bit()) ++n;
        if (n == 5) {
            pos = at;
            return false;
        }
        if (n == 0) {
            change = 0;
            return true;
        }
        const bool negative = Bit();
        uint32_t v = 0;
        // 2^n - 1 value bits make codes of 1, 4, 7, 12 and 21 bits for n = 0 to 4.
        for (unsigned i = 0; i < (1u << n) - 1; ++i) v |= static_cast<uint32_t>(Bit()) << i;
        // Each length starts where the last one ends: n = 1 covers 1 and 2, n = 2 covers 3 to 10,
        // n = 3 covers 11 to 138, and n = 4 covers 139 to 32906.
        const uint32_t base[5] = {0, 1, 3, 11, 139};
        // The change is negated in 32 bits, then cut to 16, matching the decoder's wrapping sums.
        change = static_cast<uint16_t>(negative ? 0u - (base[n] + v) : base[n] + v);
        return true;
    }
};

}  // namespace

TEST(Log1, DecodingManyRecordsAtOnceAgreesWithReadingBitByBit) {
    // Random streams of every code length, now and then five one-bits, in
    // rings from one byte up, with fewer and more channels than the decoder
    // takes codes at a time; the records decoded one, some or all at a time.
    std::mt19937 gen(11);
    const size_t channelCounts[] = {1, 2, 5, 10, 11, 12, 17, 60, 130};
    for (int round = 0; round < 300; ++round) {
        const size_t channels = channelCounts[round % std::size(channelCounts)];
        farmgen::TBitWriter w;
        const int codes = 1 + static_cast<int>(gen() % 3000);
        for (int c = 0; c < codes; ++c) {
            const unsigned kind = gen() % 100;
            if (round % 3 == 0 && kind == 0) {
                w.Put(0x1F, 5);  // no code
            } else {
                // Mostly no change or a small one, as logged data is.
                const uint32_t size = kind < 45 ? 0 : kind < 80 ? 1 + gen() % 2 : kind < 93 ? 3 + gen() % 8
                                                   : kind < 98 ? 11 + gen() % 128 : 139 + gen() % 32768;
                farmgen::PutChange(w, static_cast<uint16_t>(gen() % 2 ? 0u - size : size));
            }
        }
        Image im;
        im.channels.clear();
        for (size_t j = 0; j < channels; ++j) im.channels.push_back(TLDI::Make(kLdtMessage, static_cast<uint16_t>(0x21 + 32 * j)));
        im.last.assign(channels, 0);
        im.ring = w.Bytes();
        // A ring length of 0 is refused, so an empty stream still gets one byte.
        if (im.ring.empty()) im.ring.push_back(0);
        // A short ring makes the stream run round it, more than once.
        if (round % 4 == 1) im.ring.resize(1 + gen() % std::min<size_t>(im.ring.size(), 40));
        im.startBit = static_cast<uint32_t>(gen() % (im.ring.size() * 8));
        // The record count is chosen apart from the codes written, so decoding may run past them
        // round the ring.
        im.records = static_cast<uint16_t>(1 + gen() % 200);
        TLog1 log;
        std::vector<uint8_t> bytes = im.Bytes();
        ASSERT_TRUE(log.ReadImage(bytes.data(), bytes.size()));

        // Expected values and position after each record, up to a failure.
        BitByBit ref{im.ring, im.startBit};
        std::vector<std::vector<int16_t>> after;
        std::vector<uint32_t> posAfter;
        std::vector<int16_t> v(channels, 0), failedValues;
        uint32_t failedAt = 0;
        bool failed = false;
        for (int r = 0; r < im.records && !failed; ++r) {
            for (size_t j = 0; j < channels; ++j) {
                uint16_t change;
                if (!ref.Change(change)) {
                    failed = true;
                    failedAt = ref.pos;
                    failedValues = v;
                    break;
                }
                v[j] = static_cast<int16_t>(static_cast<uint16_t>(v[j]) + change);
            }
            if (!failed) {
                after.push_back(v);
                posAfter.push_back(ref.pos);
            }
        }

        // The modes decode one record per call, random chunks of 1 to 37, or everything at once;
        // all must reach the same states.
        for (int mode = 0; mode < 3; ++mode) {
            log.Rewind();
            std::vector<int16_t> got(channels, 0);
            int done = 0;
            while (done < im.records) {
                const int step = mode == 0 ? 1 : mode == 1 ? 1 + static_cast<int>(gen() % 37) : im.records;
                const int n = std::min(step, im.records - done);
                const bool ok = log.DecodeRecords(got.data(), n);
                // The whole call fails, yet Position stops at the bad code and the changes before
                // it stay applied.
                if (done + n > static_cast<int>(after.size())) {
                    // The chunk holds the bad code: it fails there.
                    ASSERT_FALSE(ok) << "round " << round << " mode " << mode;
                    EXPECT_EQ(log.Position(), failedAt) << "round " << round << " mode " << mode;
                    EXPECT_EQ(got, failedValues) << "round " << round << " mode " << mode;
                    break;
                }
                ASSERT_TRUE(ok) << "round " << round << " mode " << mode << " record " << done;
                done += n;
                ASSERT_EQ(got, after[static_cast<size_t>(done - 1)]) << "round " << round << " mode " << mode;
                ASSERT_EQ(log.Position(), posAfter[static_cast<size_t>(done - 1)])
                    << "round " << round << " mode " << mode;
            }
        }
    }
}
