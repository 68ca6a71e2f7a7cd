// TSite: the controller site file.  It describes the site's network: the
// units with their airspaces and every device with its name, address, kind
// and scaling.  Read it, then ask for the series (one per device, in device
// order) and how each is found and converted in the log files.
//
// File layout (little-endian, packed): an 85-byte header (version, two
// texts, the logged count), 8 settings bytes when the version is 257 or more,
// a reserved zero word, the unit list, then the sensors, outputs and
// airspace messages, each group a 16-bit count and 18-byte records.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "devices.h"
#include "ldi.h"
#include "mlist.h"
#include "units.h"

namespace rillog::Wendal1 {

class TSite : public TMObject {
public:
    static constexpr size_t kHeaderSize = 85;
    static constexpr size_t kTextSize = 41;
    static constexpr size_t kSettingsSize = 8;
    static constexpr uint16_t kVersion = 257;

    TSite();
    ~TSite() override = default;
    TSite(const TSite&) = delete;
    TSite& operator=(const TSite&) = delete;

    uint8_t* DataStart() override { return header_; }
    uint8_t* DataEnd() override { return header_ + kHeaderSize - 1; }
    // Clears the site, then reads it.  Stops at the first part that fails
    // (short file, reserved word not 0) and keeps what was read up to there;
    // ReadProblem() then says what failed.
    bool Read(FILE* f) override;
    // Why the last Read stopped early, as the end of a sentence about the
    // file ("is damaged: ..."); empty after a complete read.
    const std::string& ReadProblem() const { return readProblem_; }
    // Writes version 257 with the devices grouped by kind.
    bool Write(FILE* f) override;
    // Empty texts, settings 900, 0, 0, no units, no devices.
    void Clear();

    uint16_t Version() const;
    std::string Text() const { return FieldText(header_ + 2, kTextSize); }
    std::string Text2() const { return FieldText(header_ + 43, kTextSize); }
    void SetTexts(const std::string& text, const std::string& text2);
    const uint8_t* Settings() const { return settings_; }

    TAsList& Units() { return units_; }
    const TAsList& Units() const { return units_; }
    // Takes ownership; call SortDevices() after adding.  The device's name
    // counts as it is when added (or at the last sort).
    void AddDevice(TDev* dev);
    void SortDevices();

    int32_t NumSeries() const { return static_cast<int32_t>(order_.size()); }
    const TDev& Device(int32_t i) const { return *order_[i]; }
    std::string SeriesName(int32_t i) const { return order_[i]->Name(); }
    std::string SeriesID(int32_t i) const { return order_[i]->ID(); }
    // The first device, in device order, whose name equals name byte for
    // byte (found through an index of the names, so that a site's every
    // device can be looked up in linear time).  ldi and converter are
    // cleared first.
    bool FindSeries(const std::string& name, TLDI& ldi, TConverter& converter, int16_t& exponent,
                    int16_t& missing) const;
    int32_t LoggedCount() const { return logged_; }
    int32_t Logged2Count() const { return logged2_; }

    // The listings: units, then sensors, outputs and airspace messages.
    void PrintText(FILE* f) const;
    void PrintXml(FILE* f) const;
    void PrintCsv(FILE* f) const;

private:
    bool ReadGroup(FILE* f, uint8_t ldt);
    void Reindex();
    void Count();
    std::vector<TDev*> Group(uint8_t kind) const;

    uint8_t header_[kHeaderSize] = {};
    uint8_t settings_[kSettingsSize] = {};
    TAsList units_;
    TMList devices_;
    std::vector<TDev*> order_;  // the device list by index
    std::unordered_map<std::string, int32_t> firstByName_;  // name -> first index in order_
    std::string readProblem_;
    int32_t logged_ = 0, logged2_ = 0;
};

}  // namespace rillog::Wendal1
