/*
 * Converts fixed-size text fields and the 24-byte unit record to strings and back, reads a site's
 * unit list and prints units and airspaces as text, XML and CSV. Only unit records are read from
 * the file; AddUnit creates the airspace items after each unit from its count, and each airspace
 * takes its LAN address and room count from its unit.
 */
#include "units.h"

#include <cstring>

#include "binio.h"

namespace rillog::Wendal1 {

std::string FieldText(const uint8_t* field, size_t size) {
    const void* zero = std::memchr(field, 0, size);
    size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
    return std::string(reinterpret_cast<const char*>(field), n);
}

void SetFieldText(uint8_t* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    // At most size - 1 bytes are copied, so a zero always ends the field: a 20-character name in
    // the 17-byte name field keeps 16 characters.
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}

TUnit::TUnit(uint8_t lanAddr, uint8_t airspaces, uint8_t rooms, const std::string& appName, uint8_t major,
             uint8_t minor) {
    rec_[0] = lanAddr;
    rec_[1] = airspaces;
    rec_[2] = rooms;
    SetFieldText(rec_ + 5, kAppNameSize, appName);
    // The version word is stored little-endian, so minor lands in byte 22 and major in byte 23,
    // where AppMinor and AppMajor read them.
    PutU16(rec_ + 22, static_cast<uint16_t>((major << 8) | minor));
}

std::string TUnit::AppName() const { return FieldText(rec_ + 5, kAppNameSize); }

void TUnit::PrintText(FILE* f) const {
    std::fprintf(f, "%3d  %03u-%03u %-*s", LanAddr(), AppMajor(), AppMinor(), 16, AppName().c_str());
}

void TUnit::PrintXml(FILE* f) const {
    std::fprintf(f, "\t<Unit lanaddr=\"%d\" appid=\"%03u-%03u\" appname=\"%s\"/>", LanAddr(), AppMajor(), AppMinor(),
                 AppName().c_str());
}

void TUnit::PrintCsv(FILE* f) const {
    std::fprintf(f, "%d,%03u-%03u,%s", LanAddr(), AppMajor(), AppMinor(), AppName().c_str());
}

void TAs::PrintText(FILE* f) const { std::fprintf(f, "%28s%d", KindName(), KindNumber()); }

void TAs::PrintXml(FILE* f) const {
    std::fprintf(f, "\t<Airspace name=\"%s\" num=\"%d\"/>", KindName(), KindNumber());
}

void TAs::PrintCsv(FILE* f) const { std::fprintf(f, "%s,%d", KindName(), KindNumber()); }

bool TAsList::Read(FILE* f) {
    Clear();
    uint16_t n;
    if (!ReadU16(f, n)) return false;
    uint32_t items = 0;
    // The count covers units and airspaces together, so each unit adds 1 plus its airspace count;
    // a unit that declares more airspaces than remain ends the loop past the count, so a count of
    // 5 stops after units with 2 and 3 airspaces (3, then 7).
    while (items < n) {
        auto* unit = new TUnit;
        if (!unit->Read(f)) {
            delete unit;
            return false;
        }
        AddUnit(unit);
        items += 1 + unit->Airspaces();
    }
    return true;
}

TUnit* TAsList::AddUnit(TUnit* unit) {
    Append(unit);
    // Airspaces are numbered from 1 and each keeps a pointer to its unit.
    for (int a = 1; a <= unit->Airspaces(); ++a) Append(new TAs(unit, a));
    return unit;
}

void TAsList::PrintCsv(FILE* f) const {
    for (TMListItem* item = First(); item; item = item->Next()) {
        auto* as = dynamic_cast<TAsItem*>(item);
        // Skips items that are not TAsItem, and airspaces, whose number is not 0.
        if (!as || as->Number() != 0) continue;
        std::fputc('\n', f);
        item->PrintCsv(f);
    }
}

}  // namespace rillog::Wendal1
