// The unit list of a site: each controller unit is followed in the list by
// one airspace item per airspace it controls.  Only the units persist; the
// airspaces are made from the units' counts.
#pragma once

#include <string>

#include "mlist.h"

namespace rillog::Wendal1 {

class TAsItem : public TMListItem {
public:
    // 0 for a unit, else the airspace number (from 1).
    virtual int Number() const = 0;
    virtual int LanAddr() const = 0;
};

class TUnit : public TAsItem {
public:
    static constexpr size_t kRecordSize = 24;
    static constexpr size_t kAppNameSize = 17;

    TUnit() = default;
    TUnit(uint8_t lanAddr, uint8_t airspaces, uint8_t rooms, const std::string& appName, uint8_t major,
          uint8_t minor);

    uint8_t* DataStart() override { return rec_; }
    uint8_t* DataEnd() override { return rec_ + kRecordSize - 1; }

    int Number() const override { return 0; }
    int LanAddr() const override { return rec_[0]; }
    int Airspaces() const { return rec_[1]; }
    int Rooms() const { return rec_[2]; }
    std::string AppName() const;
    unsigned AppMajor() const { return rec_[23]; }
    unsigned AppMinor() const { return rec_[22]; }

    void PrintText(FILE* f) const override;
    void PrintXml(FILE* f) const override;
    void PrintCsv(FILE* f) const override;

private:
    uint8_t rec_[kRecordSize] = {};
};

class TAs : public TAsItem {
public:
    TAs(const TUnit* unit, int number) : unit_(unit), number_(number) {}

    int Number() const override { return number_; }
    int LanAddr() const override { return unit_->LanAddr(); }
    const TUnit* Unit() const { return unit_; }
    bool IsRoom() const { return number_ <= unit_->Rooms(); }
    // "ROOM" or "CREEP" and the number within that kind.
    const char* KindName() const { return IsRoom() ? "ROOM" : "CREEP"; }
    int KindNumber() const { return IsRoom() ? number_ : number_ - unit_->Rooms(); }
    std::string DisplayName() const { return KindName() + std::string(" ") + std::to_string(KindNumber()); }

    void PrintText(FILE* f) const override;
    void PrintXml(FILE* f) const override;
    void PrintCsv(FILE* f) const override;

private:
    const TUnit* unit_;
    int number_;
};

class TAsList : public TMList {
public:
    // A 16-bit count of units and airspaces together, then unit records
    // until the units read plus the airspaces they declare reach the count.
    bool Read(FILE* f) override;
    std::string Title() const override { return "UNIT PROGRAM"; }
    // Units only.
    void PrintCsv(FILE* f) const override;

    // Appends the unit and one airspace item per airspace it declares.
    TUnit* AddUnit(TUnit* unit);
};

// The text of a fixed-size zero-terminated field; stops at the field's end
// when no zero comes.
std::string FieldText(const uint8_t* field, size_t size);
// Writes text into a field, zero-filled; at most size - 1 characters.
void SetFieldText(uint8_t* field, size_t size, const std::string& text);

}  // namespace rillog::Wendal1
