// The logged devices of a site: sensors, outputs and airspace messages.  Each
// persists an 18-byte record (name, address, logged flag, type, exponent,
// units) and answers how it is named, identified and converted.
//
// Address layout: sensors and outputs carry unit x 8 + channel; airspace
// messages carry the unit in bits 0-4, the airspace in bits 5-8 and the
// message number in bits 9-15.  Channels are shown one-based.
#pragma once

#include <string>

#include "ldi.h"
#include "mlist.h"
#include "sensortypes.h"

namespace rillog::Wendal1 {

class TDev : public TMListItem {
public:
    static constexpr size_t kRecordSize = 18;
    static constexpr size_t kNameSize = 11;

    uint8_t* DataStart() override { return rec_; }
    uint8_t* DataEnd() override { return rec_ + kRecordSize - 1; }
    bool Read(FILE* f) override;
    bool Write(FILE* f) override;

    virtual std::string Code() const { return "D???"; }
    virtual unsigned Unit() const = 0;
    virtual unsigned Channel() const { return 0; }
    virtual unsigned Airspace() const { return 0; }
    virtual int16_t Convert(int16_t raw) const { return raw; }
    virtual int Exponent() const { return RecExponent(); }
    virtual char Units() const { return RecUnits(); }
    // The converted value as text scaled by Exponent(); empty for the fault
    // marker.
    virtual std::string FormatValue(int16_t raw) const;
    virtual bool IsAlt() const = 0;
    virtual uint8_t LDT() const { return 0; }
    virtual TConverter Converter(int flag) const;
    virtual int16_t Missing() const { return kFault; }
    virtual std::string ID() const = 0;
    virtual void SetKind(uint8_t ldt) { (void)ldt; }

    std::string Name() const;
    void SetName(const std::string& name);
    uint16_t Address() const { return address_; }
    void SetAddress(uint16_t address) { address_ = address; }
    uint8_t Logged() const { return rec_[13]; }
    void SetLogged(uint8_t logged) { rec_[13] = logged; }
    uint8_t Type() const { return rec_[14]; }
    void SetType(uint8_t type) { rec_[14] = type; }
    int RecExponent() const { return static_cast<int8_t>(rec_[16]); }
    void SetRecExponent(int exponent) { rec_[16] = static_cast<uint8_t>(static_cast<int8_t>(exponent)); }
    // The record's units character, a space when it holds 0.
    char RecUnits() const { return rec_[17] ? static_cast<char>(rec_[17]) : ' '; }
    void SetRecUnits(char units) { rec_[17] = static_cast<uint8_t>(units); }
    TLDI Ldi() const { return TLDI::Make(LDT(), address_); }

protected:
    uint8_t rec_[kRecordSize] = {};
    uint16_t address_ = 0;  // kept unpacked; packed into the record on writing
};

// Sensors and outputs: unit and channel from the address, and the device
// listings.
class TIODev : public TDev {
public:
    unsigned Unit() const override { return address_ / 8; }
    unsigned Channel() const override { return address_ & 7; }
    virtual bool HasTypes() const = 0;
    virtual unsigned MaxType() const = 0;
    virtual std::string TypeName() const = 0;

    void PrintText(FILE* f) const override;
    void PrintXml(FILE* f) const override;
    void PrintCsv(FILE* f) const override;
};

class TSensor : public TIODev {
public:
    TSensor() { SetType(stTs4C); }
    std::string Code() const override;
    int16_t Convert(int16_t raw) const override;
    int Exponent() const override { return -SensorType(Type()).decimals; }
    char Units() const override { return SensorType(Type()).units; }
    bool IsAlt() const override { return Type() == stNcTrip; }
    uint8_t LDT() const override { return IsAlt() ? kLdtTrip : kLdtSensor; }
    TConverter Converter(int flag) const override;
    std::string ID() const override;
    // 0x21 makes a trip sensor; any other kind turns a trip sensor into TS4-C.
    void SetKind(uint8_t ldt) override;
    bool HasTypes() const override { return true; }
    unsigned MaxType() const override { return kNumSensorTypes - 1; }
    std::string TypeName() const override { return SensorType(Type()).name; }
};

class TOutput : public TIODev {
public:
    TOutput() { SetRecUnits('%'); }
    std::string Code() const override;
    // On/off outputs log 0-2: x 50 gives the percentage.
    int16_t Convert(int16_t raw) const override;
    int Exponent() const override { return 0; }
    char Units() const override { return '%'; }
    bool IsAlt() const override { return Type() == 0; }
    uint8_t LDT() const override { return IsAlt() ? kLdtOnOff : kLdtOutput; }
    TConverter Converter(int flag) const override;
    std::string ID() const override;
    // 0x11 makes an on/off output, anything else a variable one.
    void SetKind(uint8_t ldt) override { SetType(ldt == kLdtOnOff ? 0 : 1); }
    bool HasTypes() const override { return false; }
    unsigned MaxType() const override { return 1; }
    std::string TypeName() const override { return IsAlt() ? "ON/OFF" : "VARIABLE"; }
};

// An airspace message: a value the unit computes for one airspace.  Type 0
// carries its own decimal exponent and units; any other type converts as
// that sensor type.
class TAsm : public TSensor {
public:
    TAsm() {
        SetType(stNone);
        address_ = 1;
    }
    std::string Code() const override;
    unsigned Unit() const override { return address_ & 31; }
    unsigned Airspace() const override { return (address_ >> 5) & 15; }
    unsigned Message() const { return address_ >> 9; }
    int Exponent() const override;
    char Units() const override;
    // Scaled by the record's exponent; empty for the missing value 32767.
    std::string FormatValue(int16_t raw) const override;
    bool IsAlt() const override { return false; }
    uint8_t LDT() const override { return kLdtMessage; }
    TConverter Converter(int flag) const override;
    int16_t Missing() const override { return kAsmMissing; }
    std::string ID() const override;

    void PrintText(FILE* f) const override;
    void PrintXml(FILE* f) const override;
    void PrintCsv(FILE* f) const override;

    static uint16_t MakeAddress(unsigned unit, unsigned airspace, unsigned message) {
        return static_cast<uint16_t>((unit & 31) | ((airspace & 15) << 5) | ((message & 127) << 9));
    }
};

// v x 10^exponent as text: as many decimals as the exponent is negative,
// zeros appended for a positive one ("0.05" for 5 and -2).
std::string FormatScaled(int32_t v, int exponent);

// A device name split for sorting: parts A, B and C and the trailing number.
// A1B2C3 gives A1, B2, C and 3; T12A3 gives T12, "", A and 3.
struct TNameParts {
    std::string a, b, c;
    uint64_t number = 0;
};
TNameParts SplitName(const std::string& name);

// The site's device order: logged flag descending, unit, kind, airspace,
// address, the first character of part A (signed), parts C, B and A, the
// trailing number, the whole name.  Negative when a comes first.
int CompareDevices(const TDev& a, const TDev& b, const TNameParts& pa, const TNameParts& pb);
bool DeviceBefore(const TDev& a, const TDev& b);

}  // namespace rillog::Wendal1
