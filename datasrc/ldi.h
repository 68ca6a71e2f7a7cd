// The LDI: where a series comes from in a controller's log file.  Shared by
// the data sources and the controller model.
#pragma once

#include <cstdint>

namespace rillog {

// Series kinds (LDT).
enum : uint8_t {
    kLdtNone = 0x00,
    kLdtOutput = 0x10,
    kLdtOnOff = 0x11,
    kLdtSensor = 0x20,
    kLdtTrip = 0x21,
    kLdtMessage = 0x30,
};

// Where a series comes from in a controller's log file: byte 0 the kind,
// byte 1 zero, bytes 2-3 the device address (little-endian).
struct TLDI {
    uint8_t ldt = 0;
    uint8_t zero = 0;
    uint16_t id = 0;
    int32_t AsInt() const { return static_cast<int32_t>(ldt | (static_cast<uint32_t>(id) << 16)); }
    static TLDI Make(uint8_t ldt, uint16_t id) { return TLDI{ldt, 0, id}; }
};
// All four bytes compare.
inline bool operator==(const TLDI& a, const TLDI& b) { return a.ldt == b.ldt && a.zero == b.zero && a.id == b.id; }

}  // namespace rillog
