/*
 * Implements the device records of a site. TDev reads and writes its record through TMListItem and
 * keeps the address unpacked in address_. It packs the address into bytes 11-12 only when writing.
 * The subclasses take unit, channel, airspace and message from that address and pick a conversion
 * for each type. Value text goes through Convert and then FormatScaled, and the listings print
 * fixed-width text, XML or CSV rows. For sorting, SplitName splits each name and CompareDevices
 * compares the parts, and DeviceBefore wraps both as a less-than predicate.
 */
#include "devices.h"

#include <cstdlib>

#include "binio.h"
#include "units.h"

namespace rillog::Wendal1 {

namespace {

// The converter for the base device, and for airspace messages of type none or of a type outside
// the sensor table.
int16_t Identity(int16_t raw) { return raw; }
// On/off outputs: 0-2 becomes 0-100 %.
int16_t OnOffPercent(int16_t raw) { return raw < 0 ? kFault : static_cast<int16_t>(raw * 50); }
// Variable outputs mark a missing reading with -1.
int16_t VariableOutput(int16_t raw) { return raw == -1 ? kFault : raw; }

// Each format here uses at most three unsigned values, and c defaults to 0 for two-value formats;
// snprintf cuts anything over 63 characters.
std::string Printf(const char* format, unsigned a, unsigned b, unsigned c = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return buf;
}

const char* YesNo(uint8_t logged) { return logged ? "YES" : "NO"; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// ---------------------------------------------------------------- TDev

bool TDev::Read(FILE* f) {
    // The base read fills rec_ first, so the address comes from the fresh bytes; if it fails,
    // address_ keeps its old value.
    if (!TMListItem::Read(f)) return false;
    address_ = GetU16(rec_ + 11);
    return true;
}

bool TDev::Write(FILE* f) {
    // Packs the address before the base write, since that write sends rec_ as it stands.
    PutU16(rec_ + 11, address_);
    return TMListItem::Write(f);
}

std::string TDev::Name() const { return FieldText(rec_, kNameSize); }
void TDev::SetName(const std::string& name) { SetFieldText(rec_, kNameSize, name); }

std::string TDev::FormatValue(int16_t raw) const {
    // A fault from Convert gives empty text rather than a number.
    int16_t v = Convert(raw);
    return v == kFault ? std::string() : FormatScaled(v, Exponent());
}

// The flag is ignored here and in the sensor and airspace-message overrides.
TConverter TDev::Converter(int) const { return Identity; }

// ---------------------------------------------------------------- TIODev

void TIODev::PrintText(FILE* f) const {
    // Channels print one-based; %7c with a space gives seven spaces of padding.
    std::fprintf(f, "%4u/%u%7c%-12s%-10s%-3s", Unit(), Channel() + 1, ' ', Name().c_str(), TypeName().c_str(),
                 YesNo(Logged()));
}

void TIODev::PrintXml(FILE* f) const {
    std::fprintf(f, "<Device type=\"%s\" unit=\"%u\" chan=\"%u\" name=\"%s\" logged=\"%d\"/>", TypeName().c_str(),
                 Unit(), Channel() + 1, Name().c_str(), Logged());
}

void TIODev::PrintCsv(FILE* f) const {
    std::fprintf(f, "%s,%s,%s,%u,%u", Name().c_str(), ID().c_str(), TypeName().c_str(), Unit(), Channel() + 1);
}

// ---------------------------------------------------------------- TSensor

std::string TSensor::Code() const { return Printf("S%02u%02u000", Unit(), Channel() + 1); }

// Any negative raw value is a fault before the type's conversion runs; the function from
// Converter() does not make that check.
int16_t TSensor::Convert(int16_t raw) const { return raw < 0 ? kFault : SensorType(Type()).convert(raw); }

TConverter TSensor::Converter(int) const { return SensorType(Type()).convert; }

std::string TSensor::ID() const { return Printf("SENSOR%u/%u", Unit(), Channel() + 1); }

// Only a change to or from a trip sensor alters the type, so other sensor types survive any
// non-trip kind.
void TSensor::SetKind(uint8_t ldt) {
    if (ldt == kLdtTrip)
        SetType(stNcTrip);
    else if (Type() == stNcTrip)
        SetType(stTs4C);
}

// ---------------------------------------------------------------- TOutput

std::string TOutput::Code() const { return Printf("O%02u%02u000", Unit(), Channel() + 1); }

int16_t TOutput::Convert(int16_t raw) const {
    if (raw < 0) return kFault;
    // On/off example: raw 2 gives 100 and raw 1 gives 50.
    return IsAlt() ? static_cast<int16_t>(raw * 50) : raw;
}

// A nonzero flag selects VariableOutput even for an on/off output, and that converter treats only
// -1 as missing.
TConverter TOutput::Converter(int flag) const { return IsAlt() && flag == 0 ? OnOffPercent : VariableOutput; }

std::string TOutput::ID() const { return Printf("OUTPUT%u/%u", Unit(), Channel() + 1); }

// ---------------------------------------------------------------- TAsm

std::string TAsm::Code() const { return Printf("A%02u%02u%03u", Unit(), Airspace(), Message()); }

// Example: a sensor type with 1 decimal gives exponent -1.
int TAsm::Exponent() const { return Type() == stNone ? RecExponent() : -SensorType(Type()).decimals; }

char TAsm::Units() const { return Type() == stNone ? RecUnits() : SensorType(Type()).units; }

std::string TAsm::FormatValue(int16_t raw) const {
    int16_t v = Convert(raw);
    return v == kAsmMissing ? std::string() : FormatScaled(v, RecExponent());
}

TConverter TAsm::Converter(int) const {
    // A type past the sensor table falls back to Identity instead of indexing it.
    if (Type() == stNone || Type() >= kNumSensorTypes) return Identity;
    return SensorType(Type()).convert;
}

std::string TAsm::ID() const { return Printf("ASM%u/%u/%u", Unit(), Airspace(), Message()); }

void TAsm::PrintText(FILE* f) const {
    std::fprintf(f, "%3u%6u%9u%4c%-12s%5d%7c   %-3s", Unit(), Airspace(), Message(), ' ', Name().c_str(), Exponent(),
                 Units(), YesNo(Logged()));
}

void TAsm::PrintXml(FILE* f) const {
    std::fprintf(f, "<ASM unit=\"%u\" airspace=\"%u\" msg=\"%u\" name=\"%s\" exp=\"%d\" units=\"%c\" logged=\"%d\"/>",
                 Unit(), Airspace(), Message(), Name().c_str(), Exponent(), Units(), Logged());
}

void TAsm::PrintCsv(FILE* f) const {
    // The type column is always the literal ASM.
    std::fprintf(f, "%s,%s,%s,%u,%u,%u", Name().c_str(), ID().c_str(), "ASM", Unit(), Airspace(), Message());
}

// ---------------------------------------------------------------- helpers

std::string FormatScaled(int32_t v, int exponent) {
    // Zero with a negative exponent falls through, so 0 and -2 give "0.00".
    if (v == 0 && exponent >= 0) return "0";
    // llabs on a long long keeps INT32_MIN from overflowing.
    std::string digits = std::to_string(std::llabs(static_cast<long long>(v)));
    if (exponent > 0) {
        // Example: 12 and 3 give "12000".
        digits.append(static_cast<size_t>(exponent), '0');
    } else if (exponent < 0) {
        size_t decimals = static_cast<size_t>(-exponent);
        // Example: 5 and -2 give "005" here and then "0.05".
        if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return v < 0 ? "-" + digits : digits;
}

TNameParts SplitName(const std::string& name) {
    TNameParts p;
    size_t n = name.size();
    // The trailing number; a digit in the first position does not count.
    size_t e = n;
    while (e > 1 && IsDigit(name[e - 1])) --e;
    // Example: T12A3 leaves number 3 and rest T12A; a name of digits only, such as 123, keeps its
    // first digit in rest and gives 23.
    for (size_t i = e; i < n; ++i) p.number = p.number * 10 + static_cast<uint64_t>(name[i] - '0');
    std::string_view rest(name.data(), e);

    size_t lastDigit = rest.size();
    for (size_t i = rest.size(); i > 0; --i)
        if (IsDigit(rest[i - 1])) {
            lastDigit = i - 1;
            break;
        }
    // An empty name also ends here, with all parts empty.
    if (lastDigit == rest.size()) {  // no digit: all of it is part C
        p.c = rest;
        return p;
    }
    p.c = rest.substr(lastDigit + 1);
    size_t runStart = lastDigit;
    while (runStart > 0 && IsDigit(rest[runStart - 1])) --runStart;
    // Example A1B2C: the last digit is at 3 and c is C, the run starts at 3 and the text at 2, so
    // b is B2 and a is A1.
    size_t textStart = runStart;
    while (textStart > 0 && !IsDigit(rest[textStart - 1])) --textStart;
    if (textStart == 0) {
        // The text before the digit run reaches the start, so the whole prefix is part A: T12A
        // gives T12.
        p.a = rest.substr(0, lastDigit + 1);
    } else {
        p.b = rest.substr(textStart, lastDigit + 1 - textStart);
        p.a = rest.substr(0, textStart);
    }
    return p;
}

int CompareDevices(const TDev& a, const TDev& b, const TNameParts& pa, const TNameParts& pb) {
    // Devices with a nonzero logged flag sort first.
    if (a.Logged() != b.Logged()) return a.Logged() > b.Logged() ? -1 : 1;
    if (a.Unit() != b.Unit()) return a.Unit() < b.Unit() ? -1 : 1;
    if (a.LDT() != b.LDT()) return a.LDT() < b.LDT() ? -1 : 1;
    if (a.Airspace() != b.Airspace()) return a.Airspace() < b.Airspace() ? -1 : 1;
    if (a.Address() != b.Address()) return a.Address() < b.Address() ? -1 : 1;
    // The character is compared as signed, so bytes above 127 come before ASCII; an empty part A
    // counts as 0.
    signed char fa = pa.a.empty() ? 0 : static_cast<signed char>(pa.a[0]);
    signed char fb = pb.a.empty() ? 0 : static_cast<signed char>(pb.a[0]);
    if (fa != fb) return fa < fb ? -1 : 1;
    // string::compare may return any negative or positive value, not only -1 or 1.
    if (int c = pa.c.compare(pb.c)) return c;
    if (int c = pa.b.compare(pb.b)) return c;
    if (int c = pa.a.compare(pb.a)) return c;
    if (pa.number != pb.number) return pa.number < pb.number ? -1 : 1;
    return a.Name().compare(b.Name());
}

// Splits both names on every call; a sort that keeps the parts can call CompareDevices directly.
bool DeviceBefore(const TDev& a, const TDev& b) { return CompareDevices(a, b, SplitName(a.Name()), SplitName(b.Name())) < 0; }

}  // namespace rillog::Wendal1
