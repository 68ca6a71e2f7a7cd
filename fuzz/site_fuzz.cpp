// Fuzz target: the site-file reader, and everything that reads the model it
// builds (listings, look-ups, conversions, writing it back).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "sitefile.h"

using namespace rillog::Wendal1;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // fmemopen takes a writable buffer, so the const fuzz bytes are copied into a vector that
    // outlives the stream.
    std::vector<uint8_t> copy(data, data + size);
    FILE* in = fmemopen(copy.data(), copy.size(), "rb");
    if (!in) return 0;
    TSite site;
    // Whatever model the reader builds from the input, malformed or not, is exercised by every
    // call below.
    site.Read(in);
    std::fclose(in);

    // Static, so it is opened once and reused by every run; all printed output is discarded.
    static FILE* sink = std::fopen("/dev/null", "w");
    site.PrintText(sink);
    site.PrintXml(sink);
    site.PrintCsv(sink);
    for (int32_t i = 0; i < site.NumSeries(); ++i) {
        const TDev& dev = site.Device(i);
        rillog::TLDI ldi;
        TConverter conv;
        int16_t exponent, missing;
        // The converter is called only when the lookup succeeds and yields one.
        if (site.FindSeries(site.SeriesName(i), ldi, conv, exponent, missing) && conv) {
            conv(0);
            conv(-1);
            conv(1000);
        }
        (void)dev.Code();
        (void)site.SeriesID(i);
        // Includes both 16-bit limits.
        for (int16_t raw : {0, 1, -1, 500, 1023, 32767, -32768}) (void)dev.FormatValue(raw);
    }
    // tmpfile's file is removed on close, so writing leaves no file behind.
    FILE* out = std::tmpfile();
    if (out) {
        site.Write(out);
        std::fclose(out);
    }
    return 0;
}
