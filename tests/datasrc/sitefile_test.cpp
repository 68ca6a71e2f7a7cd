/*
 * Exercises the site file: a TSite built in memory is written to bytes and read back, and
 * hand-built byte images test each layout rule. The image is an 85-byte header beginning with the
 * version word and holding the logged-device count at byte 84, eight settings bytes in version
 * 257, a reserved zero word, a unit count with 24-byte unit records, then three device groups,
 * each a count word followed by 18-byte records, sensors first and outputs second. Further tests
 * cover airspace lists, device sorting and name splitting, identifiers, converters, value
 * formatting, the fixed listing formats and the TMList cursor.
 */
#include "sitefile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binio.h"
#include "memfile.h"

using namespace rillog;
using namespace rillog::Wendal1;

namespace {

// Returns a heap object; tests that keep one themselves wrap it in a unique_ptr.
TSensor* Sensor(const std::string& name, uint16_t address, uint8_t type, uint8_t logged = 1) {
    auto* s = new TSensor;
    s->SetName(name);
    s->SetAddress(address);
    s->SetType(type);
    s->SetLogged(logged);
    return s;
}

TOutput* Output(const std::string& name, uint16_t address, bool onOff, uint8_t logged = 1) {
    auto* o = new TOutput;
    o->SetName(name);
    o->SetAddress(address);
    // onOff picks kLdtOnOff, otherwise kLdtOutput, the kind that listings show as VARIABLE.
    o->SetKind(onOff ? kLdtOnOff : kLdtOutput);
    o->SetLogged(logged);
    return o;
}

TAsm* Message(const std::string& name, unsigned unit, unsigned airspace, unsigned msg, uint8_t type = 0,
              int exponent = 0, char units = ' ', uint8_t logged = 1) {
    auto* a = new TAsm;
    a->SetName(name);
    // MakeAddress packs unit, airspace and message into one address word.
    a->SetAddress(TAsm::MakeAddress(unit, airspace, msg));
    a->SetType(type);
    a->SetRecExponent(exponent);
    a->SetRecUnits(units);
    a->SetLogged(logged);
    return a;
}

// Nine devices with SPARE the only unlogged one, so the header counts eight as logged.
void BuildSite(TSite& site) {
    site.SetTexts("Farm one", "Second text");
    site.Units().AddUnit(new TUnit(1, 3, 2, "BROILER", 3, 12));
    site.Units().AddUnit(new TUnit(2, 1, 1, "PIGS", 1, 5));
    site.AddDevice(Sensor("T1", 8, stTs4C));
    site.AddDevice(Sensor("RH1", 9, stRhs5V));
    site.AddDevice(Sensor("SPARE", 10, stNone, 0));
    site.AddDevice(Sensor("T2", 16, stPt1K));
    site.AddDevice(Output("FAN1", 8, false));
    site.AddDevice(Output("HEAT1", 9, true));
    site.AddDevice(Message("BIRDS1", 1, 1, 4, 0, 0, ' '));
    site.AddDevice(Message("SETPT1", 1, 1, 1, 0, -1, 'C'));
    site.AddDevice(Message("T3", 2, 1, 2, stTs4C));
    site.SortDevices();
}

std::vector<std::string> Names(const TSite& site) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < site.NumSeries(); ++i) names.push_back(site.SeriesName(i));
    return names;
}

std::vector<unsigned char> Bytes(TSite& site) {
    // ASSERT_TRUE inside the lambda records a failure if Write fails.
    return WrittenBytes([&](FILE* f) { ASSERT_TRUE(site.Write(f)); });
}

// An 85-byte header of the given version, then the reserved word.
std::vector<unsigned char> Header(uint16_t version, const std::vector<unsigned char>& settings = {}) {
    std::vector<unsigned char> b(85, 0);
    PutU16(b.data(), version);
    for (unsigned char c : settings) b.push_back(c);
    // The two zeros are the reserved word, which Read rejects if it is not zero.
    b.push_back(0);
    b.push_back(0);
    return b;
}

// Low byte first, then high byte.
void AppendU16(std::vector<unsigned char>& b, uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

// 18 bytes: the name from offset 0, which leaves 11 characters before the address word at 11, then
// byte 13 set to 1 and the type at byte 14.
std::vector<unsigned char> DeviceRecord(const std::string& name, uint16_t address, uint8_t type) {
    std::vector<unsigned char> r(18, 0);
    std::copy(name.begin(), name.end(), r.begin());
    PutU16(r.data() + 11, address);
    r[13] = 1;
    r[14] = type;
    return r;
}

std::string Text(const TMListItem& item) {
    CaptureFile out;
    item.PrintText(out.get());
    return out.str();
}
std::string Xml(const TMListItem& item) {
    CaptureFile out;
    item.PrintXml(out.get());
    return out.str();
}
std::string Csv(const TMListItem& item) {
    CaptureFile out;
    item.PrintCsv(out.get());
    return out.str();
}

}  // namespace

TEST(SiteFile, WriteThenReadGivesTheSameSiteAndTheSameBytes) {
    TSite site;
    BuildSite(site);
    std::vector<unsigned char> bytes = Bytes(site);
    // At least the header, eight settings bytes and the reserved word must be there.
    ASSERT_GE(bytes.size(), 85u + 8 + 2);
    EXPECT_EQ(GetU16(bytes.data()), 257);
    EXPECT_EQ(bytes[84], 8);  // logged devices
    // The first settings word defaults to 900.
    EXPECT_EQ(GetU16(bytes.data() + 85), 900);

    TSite back;
    BytesFile in(bytes);
    ASSERT_TRUE(back.Read(in.get()));
    EXPECT_EQ(back.Text(), "Farm one");
    EXPECT_EQ(back.Text2(), "Second text");
    EXPECT_EQ(back.Units().Count(), 6u);  // 2 units + 4 airspaces
    EXPECT_EQ(Names(back), Names(site));
    EXPECT_EQ(back.LoggedCount(), 8);
    // Writing the site just read reproduces every byte, so Read neither drops nor reorders a
    // field.
    EXPECT_EQ(Bytes(back), bytes);
}

TEST(SiteFile, Version256HasNoSettingsAnd257KeepsThem) {
    std::vector<unsigned char> v256 = Header(256);
    AppendU16(v256, 0);  // no units
    // Sensor group with one record; the two zero words after it leave the remaining groups empty.
    AppendU16(v256, 1);
    std::vector<unsigned char> rec = DeviceRecord("T1", 13, stTs4C);
    v256.insert(v256.end(), rec.begin(), rec.end());
    AppendU16(v256, 0);
    AppendU16(v256, 0);
    TSite site;
    BytesFile in(v256);
    ASSERT_TRUE(site.Read(in.get()));
    ASSERT_EQ(site.NumSeries(), 1);
    // Address 13 reads back as unit 1, channel 5, shown one-based as /6.
    EXPECT_EQ(site.SeriesID(0), "SENSOR1/6");
    // A version-256 file has no settings, so the default 900 stays.
    EXPECT_EQ(GetU16(site.Settings()), 900);

    // Version 257 carries eight settings bytes; they must survive the read and reappear at offsets
    // 85 to 92 when written again.
    std::vector<unsigned char> v257 = Header(257, {60, 0, 1, 0, 0x39, 0x30, 0, 0});
    AppendU16(v257, 0);
    for (int g = 0; g < 3; ++g) AppendU16(v257, 0);
    BytesFile in257(v257);
    ASSERT_TRUE(site.Read(in257.get()));
    EXPECT_EQ(site.NumSeries(), 0);
    std::vector<unsigned char> out = Bytes(site);
    EXPECT_EQ(std::vector<unsigned char>(out.begin() + 85, out.begin() + 93),
              (std::vector<unsigned char>{60, 0, 1, 0, 0x39, 0x30, 0, 0}));
}

TEST(SiteFile, ReservedWordMustBeZeroAndShortFilesKeepWhatWasRead) {
    TSite site;
    BuildSite(site);
    std::vector<unsigned char> bytes = Bytes(site);

    std::vector<unsigned char> reserved = bytes;
    // Offset 93 is the reserved word, right after the header and settings.
    reserved[93] = 1;
    TSite bad;
    BytesFile in(reserved);
    EXPECT_FALSE(bad.Read(in.get()));
    // A failed read leaves no series behind.
    EXPECT_EQ(bad.NumSeries(), 0);

    // Every truncation fails without reading beyond the data; cut inside the
    // outputs, the sensors read before stay.
    size_t units = 85 + 8 + 2 + 2 + 2 * 24;
    // Then the sensor count word and four 18-byte sensor records.
    size_t outputsStart = units + 2 + 4 * 18;
    for (size_t n = 0; n < bytes.size(); ++n) {
        TSite cut;
        BytesFile part(std::vector<unsigned char>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        EXPECT_FALSE(cut.Read(part.get())) << n;
        // Five bytes into the second output record: the output count word and one whole output
        // come before the cut.
        if (n == outputsStart + 2 + 18 + 5) {
            EXPECT_EQ(cut.NumSeries(), 5) << "4 sensors and 1 output";
        }
    }
}

TEST(SiteFile, UnitListCountsUnitsAndAirspacesTogether) {
    std::vector<unsigned char> b = Header(257, {0, 0, 0, 0, 0, 0, 0, 0});
    // The count is 5 though only one 24-byte record follows, because it covers the unit and its
    // four airspaces, which have no records of their own.
    AppendU16(b, 5);
    std::vector<unsigned char> unit(24, 0);
    unit[0] = 7;  // LAN address
    unit[1] = 4;  // airspaces
    unit[2] = 4;
    b.insert(b.end(), unit.begin(), unit.end());
    for (int g = 0; g < 3; ++g) AppendU16(b, 0);  // the groups follow at once
    TSite site;
    BytesFile in(b);
    ASSERT_TRUE(site.Read(in.get()));
    EXPECT_EQ(site.Units().Count(), 5u);
    // The first item is the unit itself, with its LAN address taken from byte 0.
    auto* first = dynamic_cast<TUnit*>(site.Units().First());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->LanAddr(), 7);
}

TEST(SiteFile, AirspacesAreRoomsThenCreepAreas) {
    TAsList list;
    // AddUnit appends the unit and then its airspace items, rooms before the creep area.
    list.AddUnit(new TUnit(1, 3, 2, "APP", 1, 0));
    std::vector<std::string> names;
    for (TMListItem* item = list.First()->Next(); item; item = item->Next())
        names.push_back(static_cast<TAs*>(item)->DisplayName());
    EXPECT_EQ(names, (std::vector<std::string>{"ROOM 1", "ROOM 2", "CREEP 1"}));
    auto* creep = static_cast<TAs*>(list.Last());
    // The creep area is numbered after the two rooms and carries the unit's LAN address.
    EXPECT_EQ(creep->Number(), 3);
    EXPECT_EQ(creep->LanAddr(), 1);
}

TEST(SiteFile, DeviceOrderPutsLoggedFirstThenUnitThenKind) {
    TSite site;
    BuildSite(site);
    // Logged devices of unit 1 come first, outputs before sensors before messages. Within a kind
    // the name does not decide: SETPT1 (message 1) precedes BIRDS1 (message 4) and T1 (address 8)
    // precedes RH1 (address 9). Unit 2's devices follow, and the unlogged SPARE ends the list.
    EXPECT_EQ(Names(site), (std::vector<std::string>{"FAN1", "HEAT1", "T1", "RH1", "SETPT1", "BIRDS1", "T2", "T3",
                                                     "SPARE"}));
}

TEST(SiteFile, DeviceNamesSplitIntoPartsAndNumber) {
    struct Case {
        const char* name;
        const char *a, *b, *c;
        uint64_t number;
    };
    // Trailing digits become the number and the letters before them part C; letter-then-digit runs
    // ahead of that fill A and then B, and with only one such run B stays empty. A name of digits
    // alone lands whole in A with number 0.
    for (const Case& k : {Case{"A1B2C3", "A1", "B2", "C", 3}, Case{"T12A3", "T12", "", "A", 3},
                          Case{"TEMP", "", "", "TEMP", 0}, Case{"T10", "", "", "T", 10}, Case{"5", "5", "", "", 0},
                          Case{"H1FAN2", "H1", "", "FAN", 2}, Case{"AB12CD34EF", "AB12", "CD34", "EF", 0}}) {
        TNameParts p = SplitName(k.name);
        EXPECT_EQ(p.a, k.a) << k.name;
        EXPECT_EQ(p.b, k.b) << k.name;
        EXPECT_EQ(p.c, k.c) << k.name;
        EXPECT_EQ(p.number, k.number) << k.name;
    }
    // Equal in every other key: the names decide, by part C first.
    TSensor a, b;
    a.SetName("H2T1");
    b.SetName("H1U1");
    // Part C T sorts before U, which outweighs A being H2 against H1.
    EXPECT_TRUE(DeviceBefore(a, b));
    a.SetName("T9");
    b.SetName("T10");
    // The number compares as a value, so 9 comes before 10.
    EXPECT_TRUE(DeviceBefore(a, b));
    EXPECT_FALSE(DeviceBefore(b, a));
}

TEST(SiteFile, CodesAndIdentifiersShowChannelsOneBased) {
    std::unique_ptr<TSensor> s(Sensor("T", 13, stTs4C));
    // Address 13 splits into unit 1 and zero-based channel 5; ID and Code show the channel as 6,
    // and Code pads unit and channel to two digits.
    EXPECT_EQ(s->Unit(), 1u);
    EXPECT_EQ(s->Channel(), 5u);
    EXPECT_EQ(s->ID(), "SENSOR1/6");
    EXPECT_EQ(s->Code(), "S0106000");
    EXPECT_EQ(s->LDT(), kLdtSensor);

    std::unique_ptr<TAsm> m(new TAsm);
    // The test expects this packed address to read as unit 1, airspace 2, message 13.
    m->SetAddress(0x1A41);
    EXPECT_EQ(m->Unit(), 1u);
    EXPECT_EQ(m->Airspace(), 2u);
    EXPECT_EQ(m->Message(), 13u);
    EXPECT_EQ(m->ID(), "ASM1/2/13");
    EXPECT_EQ(m->Code(), "A0102013");
    EXPECT_EQ(m->LDT(), kLdtMessage);

    std::unique_ptr<TSensor> trip(Sensor("TRIP", 13, stNcTrip));
    // A trip-typed sensor reports its own kind but keeps the sensor-style ID.
    EXPECT_EQ(trip->LDT(), kLdtTrip);
    EXPECT_EQ(trip->ID(), "SENSOR1/6");

    std::unique_ptr<TOutput> o(Output("F", 17, true));
    // Address 17 gives unit 2 and, one-based, channel 2.
    EXPECT_EQ(o->ID(), "OUTPUT2/2");
    EXPECT_EQ(o->Code(), "O0202000");
    EXPECT_EQ(o->LDT(), kLdtOnOff);
    EXPECT_EQ(o->TypeName(), "ON/OFF");
}

TEST(SiteFile, NewDevicesAndSetKind) {
    TSensor s;
    // A new sensor starts as TS4-C, and the trip kind swaps it to stNcTrip and back.
    EXPECT_EQ(s.Type(), stTs4C);
    s.SetKind(kLdtTrip);
    EXPECT_EQ(s.Type(), stNcTrip);
    s.SetKind(kLdtSensor);
    EXPECT_EQ(s.Type(), stTs4C);
    s.SetType(stPt1K);
    s.SetKind(kLdtSensor);
    EXPECT_EQ(s.Type(), stPt1K);  // only a trip sensor changes back
    TOutput o;
    // Outputs start with percent units; the on/off kind marks them alternate.
    EXPECT_EQ(o.RecUnits(), '%');
    o.SetKind(kLdtOnOff);
    EXPECT_TRUE(o.IsAlt());
    o.SetKind(kLdtOutput);
    EXPECT_FALSE(o.IsAlt());
    TAsm m;
    EXPECT_EQ(m.Type(), stNone);
    EXPECT_EQ(m.Unit(), 1u);
}

TEST(SiteFile, FindSeriesMatchesNamesExactly) {
    TSite site;
    BuildSite(site);
    TLDI ldi = TLDI::Make(1, 2);
    TConverter conv = nullptr;
    int16_t exponent = 5, missing = 5;
    // Names match case-sensitively, and a miss clears ldi and conv.
    EXPECT_FALSE(site.FindSeries("t1", ldi, conv, exponent, missing));
    EXPECT_EQ(ldi.AsInt(), 0);
    EXPECT_EQ(conv, nullptr);
    // A hit returns the sensor's kind and address, the TS4-C converter, exponent -1 for tenths and
    // kFault as the missing marker.
    ASSERT_TRUE(site.FindSeries("T1", ldi, conv, exponent, missing));
    EXPECT_EQ(ldi, TLDI::Make(kLdtSensor, 8));
    EXPECT_EQ(conv(983), -384);
    EXPECT_EQ(exponent, -1);
    EXPECT_EQ(missing, kFault);
    // A message series instead converts unchanged and uses kAsmMissing.
    ASSERT_TRUE(site.FindSeries("BIRDS1", ldi, conv, exponent, missing));
    EXPECT_EQ(ldi, TLDI::Make(kLdtMessage, TAsm::MakeAddress(1, 1, 4)));
    EXPECT_EQ(conv(32767), 32767);
    EXPECT_EQ(exponent, 0);
    EXPECT_EQ(missing, kAsmMissing);
}

TEST(SiteFile, ConvertersExponentsAndUnitsPerKind) {
    std::unique_ptr<TOutput> onOff(Output("H", 9, true)), variable(Output("F", 8, false));
    // Converter(0) of an on/off output maps 2 to 100; Converter(1) keeps the raw 2; both fault on
    // -1.
    EXPECT_EQ(onOff->Converter(0)(2), 100);
    EXPECT_EQ(onOff->Converter(0)(-1), kFault);
    EXPECT_EQ(onOff->Converter(1)(2), 2);
    EXPECT_EQ(onOff->Converter(1)(-1), kFault);
    // A variable output faults on -1 and passes -2 through unchanged.
    EXPECT_EQ(variable->Converter(0)(-1), kFault);
    EXPECT_EQ(variable->Converter(0)(-2), -2);
    EXPECT_EQ(variable->Exponent(), 0);
    EXPECT_EQ(variable->Units(), '%');

    // Type 30 lies past the table and behaves as NONE.
    std::unique_ptr<TSensor> wild(Sensor("X", 8, 30));
    EXPECT_EQ(wild->TypeName(), "NONE");
    EXPECT_EQ(wild->Converter(0)(1234), 1234);
    EXPECT_EQ(wild->Exponent(), 0);
    EXPECT_EQ(wild->Convert(-1), kFault);

    // With type 0 the record's own exponent and units apply; a sensor type replaces them with the
    // type's, 0 and percent for RHS5V.
    std::unique_ptr<TAsm> own(Message("A", 1, 1, 1, 0, -2, 'L')), typed(Message("B", 1, 1, 2, stRhs5V, -2, 'L'));
    EXPECT_EQ(own->Exponent(), -2);
    EXPECT_EQ(own->Units(), 'L');
    EXPECT_EQ(own->Converter(0)(-5), -5);
    EXPECT_EQ(typed->Exponent(), 0);
    EXPECT_EQ(typed->Units(), '%');
    EXPECT_EQ(typed->Converter(0)(655), 66);
    std::unique_ptr<TAsm> big(Message("C", 1, 1, 3, 40));
    EXPECT_EQ(big->Converter(0)(-3), -3);  // beyond the table: unchanged
}

TEST(SiteFile, FormatValueScalesByTheExponent) {
    std::unique_ptr<TSensor> t(Sensor("T", 8, stTs4C));
    // -384 with exponent -1 prints as -38.4; a fault prints as an empty string.
    EXPECT_EQ(t->FormatValue(983), "-38.4");
    EXPECT_EQ(t->FormatValue(984), "");
    // -3 converts to a fault, so it prints empty too.
    EXPECT_EQ(t->FormatValue(-3), "");
    EXPECT_EQ(t->FormatValue(1023 - 281), "0.0");
    std::unique_ptr<TAsm> m(Message("M", 1, 1, 1, 0, -2, 'L'));
    EXPECT_EQ(m->FormatValue(5), "0.05");
    EXPECT_EQ(m->FormatValue(-5), "-327.67");  // a negative reading is the fault marker
    // 32767 prints empty.
    EXPECT_EQ(m->FormatValue(32767), "");
    EXPECT_EQ(m->FormatValue(-32767), "-327.67");
    m->SetRecExponent(2);
    // A positive exponent multiplies: 12 with exponent 2 is 1200.
    EXPECT_EQ(m->FormatValue(12), "1200");
    std::unique_ptr<TOutput> o(Output("H", 9, true));
    // On/off 2 converts to 100 before formatting.
    EXPECT_EQ(o->FormatValue(2), "100");
}

TEST(SiteFile, ItemListingsUseTheFixedFormats) {
    TUnit unit(1, 3, 2, "BROILER", 3, 12);
    // The application id comes from the last two constructor arguments, zero-padded to three
    // digits and joined by a dash.
    EXPECT_EQ(Text(unit), "  1  003-012 BROILER         ");
    EXPECT_EQ(Xml(unit), "\t<Unit lanaddr=\"1\" appid=\"003-012\" appname=\"BROILER\"/>");
    EXPECT_EQ(Csv(unit), "1,003-012,BROILER");
    // Airspace 3 of this unit lists as creep area 1.
    TAs creep(&unit, 3);
    EXPECT_EQ(Text(creep), std::string(23, ' ') + "CREEP1");
    EXPECT_EQ(Xml(creep), "\t<Airspace name=\"CREEP\" num=\"1\"/>");
    EXPECT_EQ(Csv(creep), "CREEP,1");

    std::unique_ptr<TSensor> s(Sensor("T1", 13, stTs4C));
    // The row shows unit/channel one-based, then name, type name and YES for logged.
    EXPECT_EQ(Text(*s), "   1/6       T1          TS4-C     YES");
    EXPECT_EQ(Xml(*s), "<Device type=\"TS4-C\" unit=\"1\" chan=\"6\" name=\"T1\" logged=\"1\"/>");
    EXPECT_EQ(Csv(*s), "T1,SENSOR1/6,TS4-C,1,6");
    std::unique_ptr<TOutput> o(Output("FAN", 8, false, 0));
    // Unlogged shows as NO, padded with a trailing space.
    EXPECT_EQ(Text(*o), "   1/1       FAN         VARIABLE  NO ");

    std::unique_ptr<TAsm> m(Message("SETPT", 1, 2, 13, 0, -1, 'C'));
    EXPECT_EQ(Text(*m), "  1     2       13    SETPT          -1      C   YES");
    EXPECT_EQ(Xml(*m),
              "<ASM unit=\"1\" airspace=\"2\" msg=\"13\" name=\"SETPT\" exp=\"-1\" units=\"C\" logged=\"1\"/>");
    EXPECT_EQ(Csv(*m), "SETPT,ASM1/2/13,ASM,1,2,13");
}

TEST(SiteFile, ListListingsAddTitlesAndSeparators) {
    TAsList list;
    CaptureFile empty;
    list.PrintText(empty.get());
    // An empty list prints nothing at all, not even its title.
    EXPECT_EQ(empty.str(), "");
    list.AddUnit(new TUnit(1, 1, 1, "A", 1, 2));
    CaptureFile text, xml, csv;
    list.PrintText(text.get());
    list.PrintXml(xml.get());
    list.PrintCsv(csv.get());
    // Text output opens with a blank line and the list title, then the unit row and its airspace
    // row.
    EXPECT_EQ(text.str(), "\nUNIT PROGRAM\n  1  001-002 A               \n" + std::string(24, ' ') + "ROOM1\n");
    EXPECT_EQ(xml.str(),
              "\n\t\t\t\t<Unit lanaddr=\"1\" appid=\"001-002\" appname=\"A\"/>\n\t\t\t\t<Airspace name=\"ROOM\" num=\"1\"/>");
    EXPECT_EQ(csv.str(), "\n1,001-002,A");  // units only
}

TEST(MList, CursorFollowsAppendInsertAndUnlink) {
    TMList list;
    // An empty list has no cursor, reported as index -1, and the default title LIST.
    EXPECT_EQ(list.CurrentIndex(), -1);
    EXPECT_EQ(list.Title(), "LIST");
    auto* a = new TMListItem;
    auto* b = new TMListItem;
    auto* c = new TMListItem;
    list.InsertBefore(a);  // empty: appends
    list.Append(c);
    list.InsertBefore(b);  // before c
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.First(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Next(), c);
    // Insertion leaves the cursor on the new item.
    EXPECT_EQ(list.Current(), b);
    // Unlink detaches the current item and returns it, moving the cursor to the next one; the test
    // then deletes it.
    EXPECT_EQ(list.Unlink(), b);
    EXPECT_EQ(list.Current(), c);
    delete b;
    list.DeleteCurrent();  // c, the last: the cursor goes to the new last
    EXPECT_EQ(list.Current(), a);
    EXPECT_EQ(list.CurrentIndex(), 0);
    EXPECT_EQ(list.Last(), a);
    CaptureFile out;
    list.PrintText(out.get());
    // The base item prints Unprintable between the title and a closing blank line.
    EXPECT_EQ(out.str(), "\nLIST\nUnprintable\n\n");
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    // Clear empties the list and drops the cursor.
    EXPECT_EQ(list.Current(), nullptr);
}
