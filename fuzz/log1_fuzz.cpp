// Fuzz target: the log-file header reader and the code decoder.
//
// The first byte picks the mode.  Mode 0: the rest is a whole file image.
// Otherwise the rest is taken as the ring buffer of a file whose header is
// made valid around it (channel count, records and start/end positions from
// the first bytes), so that arbitrary bit streams reach the decoder.
#include <cstdint>
#include <cstring>
#include <vector>

#include "binio.h"
#include "log1.h"

using rillog::PutU16;
using rillog::PutU32;
using rillog::Wendal1::TLog1;

namespace {

void DecodeAll(TLog1& log) {
    std::vector<int16_t> values(static_cast<size_t>(log.Channels()), 0);
    log.Rewind();
    for (int r = 0; r < log.Records(); ++r)
        if (!log.DecodeRecord(values.data())) break;
    (void)log.AtEnd();
}

std::vector<uint8_t> WrapInValidHeader(const uint8_t* data, size_t size) {
    // 6 bytes of parameters, then the ring.
    uint8_t params[6] = {};
    std::memcpy(params, data, size < 6 ? size : 6);
    data += size < 6 ? size : 6;
    size -= size < 6 ? size : 6;
    if (size == 0) return {};
    if (size > 32000) size = 32000;
    const int channels = params[0] % 40;
    const uint16_t records = static_cast<uint16_t>(params[1] | ((params[2] & 0x0F) << 8));
    const uint32_t bits = static_cast<uint32_t>(size) * 8;
    const uint32_t start = (static_cast<uint32_t>(params[3]) << 8 | params[4]) % bits;
    const uint32_t end = (start + static_cast<uint32_t>(params[5]) * 13) % bits;

    std::vector<uint8_t> image(TLog1::kHeaderSize, 0);
    image[TLog1::kOffVersion] = 1;
    const int layout = TLog1::kLayoutSlots + channels;
    PutU16(image.data() + TLog1::kOffLayoutFirst, 0);
    PutU16(image.data() + TLog1::kOffLayoutLast, static_cast<uint16_t>(layout - 1));
    PutU16(image.data() + TLog1::kOffRecords, records);
    PutU16(image.data() + TLog1::kOffInterval, 60);
    image[TLog1::kOffCounts] = static_cast<uint8_t>(channels);
    PutU16(image.data() + TLog1::kOffLength, static_cast<uint16_t>(size));
    PutU16(image.data() + TLog1::kOffEndByte, static_cast<uint16_t>(end / 8));
    PutU16(image.data() + TLog1::kOffStartByte, static_cast<uint16_t>(start / 8));
    image[TLog1::kOffEndBit] = static_cast<uint8_t>(end % 8);
    image[TLog1::kOffStartBit] = static_cast<uint8_t>(start % 8);
    PutU32(image.data() + TLog1::kOffStamp1, 1000000000);
    std::vector<uint8_t> block(static_cast<size_t>(layout), 0);
    block[TLog1::kLayoutCounts] = static_cast<uint8_t>(channels);
    for (int j = 0; j < channels; ++j) block[TLog1::kLayoutSlots + j] = static_cast<uint8_t>(j);
    image.insert(image.end(), block.begin(), block.end());
    image.resize(image.size() + 2 * static_cast<size_t>(channels), 0);
    image.insert(image.end(), data, data + size);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    TLog1 log;
    if (data[0] == 0) {
        if (log.ReadImage(data + 1, size - 1)) DecodeAll(log);
    } else {
        std::vector<uint8_t> image = WrapInValidHeader(data + 1, size - 1);
        if (!image.empty() && log.ReadImage(image.data(), image.size())) DecodeAll(log);
    }
    return 0;
}
