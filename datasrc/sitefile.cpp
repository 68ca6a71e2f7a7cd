/*
 * Reads, writes and prints the controller site file and keeps its devices ready for series lookup.
 * Read loads the header through TMObject, then the settings, the unit list and the sensor, output
 * and airspace-message groups, and sorts the devices. Sorting calls Reindex and Count, which
 * rebuild order_, the firstByName_ name index and the logged counts from the device list;
 * AddDevice extends them directly. FindSeries and the series accessors work from order_, while
 * Write and the listings regroup it by kind.
 */
#include "sitefile.h"

#include <algorithm>

#include "binio.h"

namespace rillog::Wendal1 {

namespace {

// Groups are read, written and listed in this order.
constexpr uint8_t kGroupKinds[] = {kLdtSensor, kLdtOutput, kLdtMessage};

const char* GroupTitle(uint8_t kind) {
    switch (kind) {
        case kLdtSensor: return "SENSORS";
        case kLdtOutput: return "OUTPUTS";
        default: return "AIRSPACE MESSAGES";
    }
}

const char* GroupTag(uint8_t kind) {
    switch (kind) {
        case kLdtSensor: return "Sensors";
        case kLdtOutput: return "Outputs";
        default: return "AirspaceMessages";
    }
}

}  // namespace

TSite::TSite() { Clear(); }

void TSite::Clear() {
    std::fill(std::begin(header_), std::end(header_), 0);
    std::fill(std::begin(settings_), std::end(settings_), 0);
    // The first settings word defaults to 900; a file older than version 257 has no settings block
    // and keeps this default.
    PutU16(settings_, 900);
    units_.Clear();
    devices_.Clear();
    order_.clear();
    firstByName_.clear();
    readProblem_.clear();
    logged_ = logged2_ = 0;
}

uint16_t TSite::Version() const { return GetU16(header_); }

void TSite::SetTexts(const std::string& text, const std::string& text2) {
    SetFieldText(header_ + 2, kTextSize, text);
    SetFieldText(header_ + 43, kTextSize, text2);
}

bool TSite::Read(FILE* f) {
    Clear();
    // Stores the reason and returns false, so each failing step ends in one return.
    auto fail = [this](std::string problem) {
        readProblem_ = std::move(problem);
        return false;
    };
    if (!TMObject::Read(f)) return fail("is shorter than a site file's header");
    // The version is the header's first word, read just before; only version 257 and later carry
    // settings.
    if (Version() >= kVersion && !ReadBlock(f, settings_, kSettingsSize))
        return fail("is damaged: it ends inside its settings");
    uint16_t reserved;
    // A file of another kind seldom has the zero word where a site file has it.
    if (!ReadU16(f, reserved) || reserved != 0)
        return fail("is of another format, not a site file (format version " + std::to_string(Version()) + ")");
    if (!units_.Read(f)) return fail("is damaged: its unit list is cut short or malformed");
    for (uint8_t kind : kGroupKinds) {
        if (!ReadGroup(f, kind)) {
            // Devices read before the failure are kept, indexed and counted so they can still be
            // found, but they are not sorted.
            Reindex();
            Count();
            return fail("is damaged: its device list ends early");
        }
    }
    SortDevices();
    return true;
}

bool TSite::ReadGroup(FILE* f, uint8_t ldt) {
    uint16_t n;
    if (!ReadU16(f, n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        TDev* dev;
        if (ldt == kLdtSensor)
            dev = new TSensor;
        else if (ldt == kLdtOutput)
            dev = new TOutput;
        else
            dev = new TAsm;
        dev->SetKind(ldt);
        if (!dev->Read(f)) {
            // A record that cannot be read is discarded; devices already appended stay in the
            // list.
            delete dev;
            return false;
        }
        devices_.Append(dev);
    }
    return true;
}

bool TSite::Write(FILE* f) {
    // The version is stamped before the header is written, so the settings block is written even
    // for a site read from an older file.
    PutU16(header_, kVersion);
    Count();
    // Only the low byte of the logged count is stored: 300 logged devices are stored as 44.
    header_[84] = static_cast<uint8_t>(logged_);
    if (!TMObject::Write(f) || !WriteBlock(f, settings_, kSettingsSize) || !WriteU16(f, 0)) return false;
    if (!units_.Write(f)) return false;
    for (uint8_t kind : kGroupKinds) {
        // Devices are matched on the high nibble of their LDT, so a kind with a sub-type in its
        // low nibble goes out with its group, and a device whose high nibble matches no group is
        // not written.
        std::vector<TDev*> group = Group(kind);
        // A group of more than 65535 devices cannot be counted in 16 bits and fails the write.
        if (group.size() > 0xFFFF || !WriteU16(f, static_cast<uint16_t>(group.size()))) return false;
        for (TDev* dev : group)
            if (!dev->Write(f)) return false;
    }
    return true;
}

void TSite::AddDevice(TDev* dev) {
    // Appended to the index as well: adding a site's devices one by one
    // stays linear.
    devices_.Append(dev);
    // order_ and the index are extended instead of rebuilt, so the new device can be found at
    // once, at the end of the order, before any sort.
    order_.push_back(dev);
    // emplace leaves an existing entry alone, so when names repeat the earliest device keeps the
    // entry.
    firstByName_.emplace(dev->Name(), static_cast<int32_t>(order_.size()) - 1);
    // Logged values 1 and 2 are counted separately; any other value counts in neither.
    if (dev->Logged() == 1) ++logged_;
    if (dev->Logged() == 2) ++logged2_;
}

void TSite::SortDevices() {
    struct Keyed {
        TDev* dev;
        TNameParts parts;
    };
    // Each name is split once here, not inside the comparator, where it would be split on every
    // comparison.
    std::vector<Keyed> keyed;
    for (TMListItem* item = devices_.First(); item; item = item->Next()) {
        auto* dev = static_cast<TDev*>(item);
        keyed.push_back({dev, SplitName(dev->Name())});
    }
    // std::sort is not stable, so devices that compare equal may end up in either order.
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return CompareDevices(*a.dev, *b.dev, a.parts, b.parts) < 0; });
    std::vector<TMListItem*> items;
    items.reserve(keyed.size());
    for (const Keyed& k : keyed) items.push_back(k.dev);
    devices_.Reorder(items);
    Reindex();
    Count();
}

void TSite::Reindex() {
    order_.clear();
    firstByName_.clear();
    for (TMListItem* item = devices_.First(); item; item = item->Next()) {
        order_.push_back(static_cast<TDev*>(item));
        // Built in list order, so each name maps to its lowest position.
        firstByName_.emplace(order_.back()->Name(), static_cast<int32_t>(order_.size()) - 1);
    }
}

void TSite::Count() {
    logged_ = logged2_ = 0;
    for (const TDev* dev : order_) {
        if (dev->Logged() == 1) ++logged_;
        if (dev->Logged() == 2) ++logged2_;
    }
}

bool TSite::FindSeries(const std::string& name, TLDI& ldi, TConverter& converter, int16_t& exponent,
                       int16_t& missing) const {
    // ldi and converter are reset even when the name is missing; exponent and missing are written
    // only when it is found.
    ldi = TLDI{};
    converter = nullptr;
    auto it = firstByName_.find(name);
    if (it == firstByName_.end()) return false;
    const TDev* dev = order_[static_cast<size_t>(it->second)];
    ldi = dev->Ldi();
    converter = dev->Converter(0);
    exponent = static_cast<int16_t>(dev->Exponent());
    missing = dev->Missing();
    return true;
}

std::vector<TDev*> TSite::Group(uint8_t kind) const {
    std::vector<TDev*> group;
    for (TDev* dev : order_)
        if ((dev->LDT() & 0xF0) == kind) group.push_back(dev);
    return group;
}

void TSite::PrintText(FILE* f) const {
    std::fprintf(f, "%s\n%s\n", Text().c_str(), Text2().c_str());
    units_.PrintText(f);
    for (uint8_t kind : kGroupKinds) {
        std::vector<TDev*> group = Group(kind);
        // Empty groups get no title here, while PrintXml writes the tags of every group.
        if (group.empty()) continue;
        std::fprintf(f, "\n%s\n", GroupTitle(kind));
        for (const TDev* dev : group) {
            dev->PrintText(f);
            std::fputc('\n', f);
        }
    }
}

void TSite::PrintXml(FILE* f) const {
    std::fprintf(f, "<Site version=\"%u\" text=\"%s\" text2=\"%s\">\n\t<Units>", Version(), Text().c_str(),
                 Text2().c_str());
    units_.PrintXml(f);
    std::fputs("\n\t</Units>\n", f);
    for (uint8_t kind : kGroupKinds) {
        std::fprintf(f, "\t<%s>", GroupTag(kind));
        for (const TDev* dev : Group(kind)) {
            std::fputs("\n\t\t\t", f);
            dev->PrintXml(f);
        }
        std::fprintf(f, "\n\t</%s>\n", GroupTag(kind));
    }
    std::fputs("</Site>\n", f);
}

void TSite::PrintCsv(FILE* f) const {
    units_.PrintCsv(f);
    for (uint8_t kind : kGroupKinds)
        for (const TDev* dev : Group(kind)) {
            // Each device line starts with a newline, so device lines follow the unit lines
            // directly and one final newline ends the listing.
            std::fputc('\n', f);
            dev->PrintCsv(f);
        }
    std::fputc('\n', f);
}

}  // namespace rillog::Wendal1
