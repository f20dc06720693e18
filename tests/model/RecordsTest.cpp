#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "model/Records.h"

using namespace vesklar;

namespace {

template <std::size_t N> std::int16_t i16At(const std::array<std::uint8_t, N>& b, std::size_t off) {
    return static_cast<std::int16_t>(b[off] | (b[off + 1] << 8));
}
template <std::size_t N> float f32At(const std::array<std::uint8_t, N>& b, std::size_t off) {
    std::uint32_t u = b[off] | (b[off + 1] << 8) | (b[off + 2] << 16) | (std::uint32_t(b[off + 3]) << 24);
    return std::bit_cast<float>(u);
}
template <std::size_t N> std::string textAt(const std::array<std::uint8_t, N>& b, std::size_t off) {
    return std::string(reinterpret_cast<const char*>(&b[off + 1]), b[off]);
}

// One expected field: where it lies and what the sentinel value encodes to.
struct Expect {
    std::size_t offset;
    char type; // 't' text, 'i' int16, 'f' float, 'b' byte
    std::string text;
    double number;
};

template <std::size_t N>
void checkFields(const std::array<std::uint8_t, N>& bytes, const std::vector<Expect>& table) {
    for (const auto& e : table) {
        SCOPED_TRACE("offset " + std::to_string(e.offset));
        switch (e.type) {
        case 't':
            EXPECT_EQ(textAt(bytes, e.offset), e.text);
            break;
        case 'i':
            EXPECT_EQ(i16At(bytes, e.offset), static_cast<std::int16_t>(e.number));
            break;
        case 'f':
            EXPECT_EQ(f32At(bytes, e.offset), static_cast<float>(e.number));
            break;
        case 'b':
            EXPECT_EQ(bytes[e.offset], static_cast<std::uint8_t>(e.number));
            break;
        }
    }
}

} // namespace

TEST(RecordLayout, GeneralRecordFieldsAtTheirOffsets) {
    GeneralRecord r;
    r.FileVersion = 2;
    r.PlantName1 = "Anl1";
    r.PlantName2 = "Anl2";
    r.Signature = "SG";
    r.CreatedDate = "2026-01-02";
    r.RevisedDate = "2026-03-04";
    r.TerminalValveDefault = "Injust";
    r.IndexCircuitText = "12 - 1";
    r.IndexCircuitSection = 17;
    r.BasicThrottling = 1500;
    r.MinFlow = 10;
    r.PrintTextSize = 11;
    r.PrintRowPitch = 15;
    r.SupplyTemp = 60.5f;
    r.ReturnTemp = 40.25f;
    r.EndPressure = 12000;
    r.Density = 988.1f;
    r.Viscosity = 0.5615f;
    r.HeatCapacity = 4182;
    r.NetworkVolume = 123.5f;
    r.ResultsValid = 1;
    r.UnitWatt = 2;
    r.UnitLitrePerHour = 3;
    r.UnitLitrePerSecond = 4;
    r.OwnWaterData = 5;
    auto b = encodeRecord(r);
    ASSERT_EQ(b.size(), 293u);
    checkFields(b, {{0, 'i', "", 2},         {2, 't', "Anl1", 0},         {63, 't', "Anl2", 0},
                    {124, 't', "SG", 0},     {155, 't', "2026-01-02", 0}, {166, 't', "2026-03-04", 0},
                    {177, 't', "Injust", 0}, {186, 't', "12 - 1", 0},     {234, 'i', "", 17},
                    {236, 'i', "", 1500},    {238, 'i', "", 10},          {240, 'i', "", 11},
                    {242, 'i', "", 15},      {244, 'f', "", 60.5},        {248, 'f', "", 40.25},
                    {252, 'f', "", 12000},   {256, 'f', "", 988.1f},      {260, 'f', "", 0.5615f},
                    {264, 'f', "", 4182},    {268, 'f', "", 123.5},       {288, 'b', "", 1},
                    {289, 'b', "", 2},       {290, 'b', "", 3},           {291, 'b', "", 4},
                    {292, 'b', "", 5}});
    for (std::size_t i = 210; i < 234; ++i)
        EXPECT_EQ(b[i], 0) << i;
    for (std::size_t i = 272; i < 288; ++i)
        EXPECT_EQ(b[i], 0) << i;

    auto back = decodeRecord<GeneralRecord>(b);
    EXPECT_EQ(back.TerminalValveDefault, "Injust");
    EXPECT_EQ(back.HeatCapacity, 4182.0f);
    EXPECT_EQ(back.OwnWaterData, 5);
}

TEST(RecordLayout, SectionRecordFieldsAtTheirOffsets) {
    SectionRecord r;
    r.StartNode = "S";
    r.EndNode = "E";
    r.ThrottleValve = "TV";
    r.PipeMaterial = "PM";
    r.ShutOffValve = "SV";
    r.ThrottleValveKind = "Diff";
    r.FixedDimension = 66;
    r.PipeDimension = 68;
    r.ValveSizeOffset = -3;
    r.ThrottleValveDimension = 72;
    r.ShutOffValveDimension = 74;
    r.TransitionCode = 4;
    r.ExtraVolume = 78;
    r.ControlValveDimension = 80;
    r.Authority = 50;
    float f = 84;
    for (float* p : {&r.Length,
                     &r.Flow,
                     &r.ExtraPressureDrop,
                     &r.ZetaSum,
                     &r.ThrottleKvMin,
                     &r.ThrottleKvMax,
                     &r.ThrottleKvSetting,
                     &r.ThrottleKvDrop,
                     &r.DiffPressureMax,
                     &r.DiffPressureMin,
                     &r.ThrottleKvFixed,
                     &r.ShutOffKv,
                     &r.ShutOffKvFixed,
                     &r.Bends,
                     &r.InnerDiameter,
                     &r.ValvePressureDrop,
                     &r.Velocity,
                     &r.SingleResistanceDrop,
                     &r.FrictionGradient,
                     &r.FrictionDrop,
                     &r.RequiredPressure,
                     &r.ThrottlePressure,
                     &r.SectionPressureDrop,
                     &r.CalcFlow,
                     &r.FlowFactor,
                     &r.ControlValveKvs,
                     &r.ControlValveKvsWanted}) {
        *p = f + 0.5f; // each float holds its own offset + 0.5 as sentinel
        f += 4;
    }
    r.ValveStatus = "Går ej";
    r.FlowStatus = "Flöde > max";
    r.TerminalFlag = 1;
    r.BasicThrottlingFlag = 7;
    r.ControlValve = "Styrventil12345";
    r.InfoText = "Info";
    auto b = encodeRecord(r);
    ASSERT_EQ(b.size(), 291u);
    std::vector<Expect> table = {{0, 't', "S", 0},
                                 {11, 't', "E", 0},
                                 {22, 't', "TV", 0},
                                 {33, 't', "PM", 0},
                                 {44, 't', "SV", 0},
                                 {55, 't', "Diff", 0},
                                 {66, 'i', "", 66},
                                 {68, 'i', "", 68},
                                 {70, 'i', "", -3},
                                 {72, 'i', "", 72},
                                 {74, 'i', "", 74},
                                 {76, 'i', "", 4},
                                 {78, 'i', "", 78},
                                 {80, 'i', "", 80},
                                 {82, 'i', "", 50},
                                 {192, 't', "G\xE5r ej", 0},
                                 {207, 't',
                                  "Fl\xF6"
                                  "de > max",
                                  0},
                                 {222, 'b', "", 1},
                                 {223, 'b', "", 7},
                                 {224, 't', "Styrventil12345", 0},
                                 {240, 't', "Info", 0}};
    for (std::size_t off = 84; off <= 188; off += 4)
        table.push_back({off, 'f', "", off + 0.5});
    checkFields(b, table);
    // Max is stored before Min in the section record.
    EXPECT_EQ(f32At(b, 116), r.DiffPressureMax);
    EXPECT_EQ(f32At(b, 120), r.DiffPressureMin);
}

TEST(RecordLayout, ErrorMaterialRegisterAndUserRecords) {
    ErrorRecord e;
    e.Kind = 1;
    e.SectionNumber = 999;
    e.StartNode = "10";
    e.EndNode = "1";
    e.Message = "Ej multikop. Märkn. ger dubbel numrering";
    auto eb = encodeRecord(e);
    ASSERT_EQ(eb.size(), 66u);
    checkFields(eb, {{0, 'b', "", 1}, {1, 'i', "", 999}, {3, 't', "10", 0}, {14, 't', "1", 0}});
    // The 40-character message stays 40 bytes in Windows-1252 ('ä' is one byte).
    EXPECT_EQ(eb[25], 40);
    EXPECT_EQ(decodeRecord<ErrorRecord>(eb).Message, e.Message);

    MaterialQuantityRecord m;
    m.Name = "Stal";
    m.Dimension = 25;
    m.Kv = 1.6f;
    m.Quantity = 12.5f;
    m.UnitText = "st";
    auto mb = encodeRecord(m);
    ASSERT_EQ(mb.size(), 24u);
    checkFields(mb, {{0, 't', "Stal", 0},
                     {11, 'i', "", 25},
                     {13, 'f', "", 1.6f},
                     {17, 'f', "", 12.5},
                     {21, 't', "st", 0}});

    RegisterRecord g;
    g.Dimension = 15;
    g.InnerDiameter = 4.5f;
    g.Kvs = 8.5f;
    g.KvMin = 12.5f;
    g.KvMax = 16.5f;
    g.KvDrop = 20.5f;
    g.FlowMin = 24.5f;
    g.FlowMax = 28.5f;
    g.DiffPressureMin = 32.5f;
    g.DiffPressureMax = 36.5f;
    g.KvFixed = 40.5f;
    g.MaxGradient = 56.5f;
    g.Roughness = 60.5f;
    g.BendZeta = 64.5f;
    g.InfoLine1 = "Rad 1";
    g.InfoLine2 = "Rad 2";
    g.ValveKind = "Stryp";
    auto gb = encodeRecord(g);
    ASSERT_EQ(gb.size(), 241u);
    std::vector<Expect> reg = {
        {2, 'i', "", 15}, {68, 't', "Rad 1", 0}, {149, 't', "Rad 2", 0}, {230, 't', "Stryp", 0}};
    for (std::size_t off : {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 56, 60, 64})
        reg.push_back({off, 'f', "", off + 0.5});
    checkFields(gb, reg);

    UserRecord u;
    u.UserName = "Anna";
    u.LastFolder = "/home/anna/projekt";
    auto ub = encodeRecord(u);
    ASSERT_EQ(ub.size(), 277u);
    checkFields(ub, {{0, 't', "Anna", 0}, {21, 't', "/home/anna/projekt", 0}});
}

TEST(RecordLayout, BlankSectionRecord) {
    auto b = encodeRecord(SectionRecord::blank("Stal", 50));
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (i >= 33 && i < 44) // pipe material
            continue;
        if (i == 82 || i == 83 || (i >= 180 && i < 184) || i == 223)
            continue;
        EXPECT_EQ(b[i], 0) << "byte " << i;
    }
    EXPECT_EQ(textAt(b, 33), "Stal");
    EXPECT_EQ(i16At(b, 82), 50);
    EXPECT_EQ(f32At(b, 180), 1.0f);
    EXPECT_EQ(b[223], 1);
}

TEST(RecordText, CutToCapacityAndWindows1252) {
    GeneralRecord r;
    r.PlantName1 = std::string(70, 'x');
    r.Signature = "åäöÅÄÖ€";
    auto b = encodeRecord(r);
    EXPECT_EQ(b[2], 60);
    EXPECT_EQ(textAt(b, 124), "\xE5\xE4\xF6\xC5\xC4\xD6\x80");
    auto back = decodeRecord<GeneralRecord>(b);
    EXPECT_EQ(back.PlantName1, std::string(60, 'x'));
    EXPECT_EQ(back.Signature, "åäöÅÄÖ€");

    // A character Windows-1252 cannot hold becomes '?'; cutting counts characters, not UTF-8 bytes.
    SectionRecord s;
    s.StartNode = "ÅÅÅÅÅÅÅÅÅÅÅÅ";
    s.InfoText = "Ω-rör";
    auto sb = encodeRecord(s);
    EXPECT_EQ(sb[0], 10);
    EXPECT_EQ(decodeRecord<SectionRecord>(sb).StartNode, "ÅÅÅÅÅÅÅÅÅÅ");
    EXPECT_EQ(decodeRecord<SectionRecord>(sb).InfoText, "?-rör");
}

TEST(RecordText, LengthByteClampedAndUnownedBytesKept) {
    std::array<std::uint8_t, GeneralRecord::Size> bytes{};
    bytes[2] = 200; // length beyond the capacity of 60
    for (int i = 0; i < 60; ++i)
        bytes[3 + i] = 'a';
    bytes[215] = 0xAB; // a byte no field owns
    bytes[280] = 0xCD;
    auto r = decodeRecord<GeneralRecord>(bytes);
    EXPECT_EQ(r.PlantName1, std::string(60, 'a'));
    r.PlantName1 = "ny";
    auto out = encodeRecord(r);
    EXPECT_EQ(out[215], 0xAB);
    EXPECT_EQ(out[280], 0xCD);
    EXPECT_EQ(textAt(out, 2), "ny");
}

TEST(RecordText, EveryByteSurvivesAnUnrelatedEdit) {
    // A signature holding all 256 byte values but the length byte's own field: after an edit of
    // another field of the record, the signature's bytes are written back as they were read.
    std::array<std::uint8_t, GeneralRecord::Size> bytes{};
    for (int start = 0; start < 256; start += 30) {
        const int n = std::min(30, 256 - start);
        bytes[124] = static_cast<std::uint8_t>(n);
        for (int i = 0; i < n; ++i)
            bytes[125 + i] = static_cast<std::uint8_t>(start + i);
        auto r = decodeRecord<GeneralRecord>(bytes);
        r.PlantName1 = "ändrad";
        const auto out = encodeRecord(r);
        SCOPED_TRACE("bytes from " + std::to_string(start));
        EXPECT_TRUE(std::equal(out.begin() + 124, out.begin() + 125 + n, bytes.begin() + 124));
    }
}

TEST(RecordText, UndefinedBytesAndDecomposedLetters) {
    struct Case {
        std::string text;     // UTF-8 as it reaches the codec
        std::string expected; // Windows-1252 bytes stored
    };
    const std::vector<Case> cases = {
        // The five undefined bytes have characters of their own, one to one.
        {"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
        // Other C1 controls have no byte of their own.
        {"\u0080\u009F", "??"},
        // Decomposed letters compose (NFC) to the code page's letter.
        {"Re\u0301sume\u0301", "R\xE9sum\xE9"},
        {"A\u030Angstro\u0308m", "\xC5ngstr\xF6m"},
        {"S\u030Cko\u0301da", "\x8A"
                              "k\xF3"
                              "da"},
        // A mark with no composed form in the code page stays one character: '?'.
        {"q\u0301", "q?"},
        {"\u0301a", "?a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SectionRecord s;
        s.InfoText = c.text;
        const auto b = encodeRecord(s);
        EXPECT_EQ(textAt(b, 240), c.expected);
    }
    // Composition happens before the cut: ten decomposed letters fill a node field of ten.
    SectionRecord s;
    std::string node;
    for (int i = 0; i < 10; ++i)
        node += "a\u0308";
    s.StartNode = node;
    EXPECT_EQ(textAt(encodeRecord(s), 0), std::string(10, '\xE4'));
}

TEST(RecordText, PlainAsciiAndOtherTextsAlike) {
    struct Case {
        std::string text;
        std::size_t capacity;
        std::string fitted;
        std::string lower;
    };
    const std::vector<Case> cases = {
        {"Stal", 10, "Stal", "stal"},           {"KOPPAR-12@[Z]", 10, "KOPPAR-12@", "koppar-12@[z]"},
        {"a\x7F\t~", 3, "a\x7F\t", "a\x7F\t~"}, {"", 5, "", ""},
        {"ÅÄÖstal", 4, "ÅÄÖs", "åäöstal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(win1252::fit(c.text, c.capacity), c.fitted);
        EXPECT_EQ(win1252::toLower(c.text), c.lower);
        EXPECT_EQ(win1252::decode(win1252::encode(c.text)), c.text);
    }
}

namespace {

// The record encoder as it was before texts were encoded straight into the record: each text
// through win1252::encode and copied in.
struct StringEncoder : codec::Encoder {
    void text(std::size_t offset, std::size_t capacity, const std::string& value) const {
        const std::string encoded = win1252::encode(value, capacity);
        bytes[offset] = static_cast<std::uint8_t>(encoded.size());
        std::memcpy(bytes.data() + offset + 1, encoded.data(), encoded.size());
    }
};

// Texts where the streamed encoding could part from the general one.
const std::vector<std::string>& awkwardTexts() {
    static const std::vector<std::string> texts = {
        "",
        "Stal",
        std::string(10, '7'),
        std::string(50, 'x'),
        std::string(60, 'y'),
        "åäöÅÄÖ",
        "Flöde > max",
        "Radiator i kök, plan 2, mot gården, över entrén och ut på gårdsplanen",
        "Ω-rör",
        "\xF0\x9F\x94\xA5 eld", // four-byte character
        "ab\xC3",               // cut sequence at the end
        "\xFF\xFEok\x80",       // bytes that are no UTF-8
        "\u0081\u008D\u008F\u0090\u009D\u20AC\u0178",
        "a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308a\u0308", // 11 composed
        "123456789a\u0308", // a mark composing with the tenth character
        "123456789q\u0301", // a mark that does not compose, just past ten
        "\u0301\u0301a",
        "A\u030A\u0308", // a second mark after a composed letter
    };
    return texts;
}

} // namespace

TEST(RecordText, StreamedEncodingMatchesTheGeneralOne) {
    for (const auto& text : awkwardTexts()) {
        for (std::size_t capacity : {std::size_t{0}, std::size_t{1}, std::size_t{9}, std::size_t{10},
                                     std::size_t{11}, std::size_t{14}, std::size_t{50}, std::size_t{255}}) {
            SCOPED_TRACE(text + " in " + std::to_string(capacity));
            std::vector<std::uint8_t> out(capacity + 1, 0xEE);
            const std::size_t n = win1252::encodeTo(text, std::span<std::uint8_t>(out).first(capacity));
            const std::string expected = win1252::encode(text, capacity);
            EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), expected);
            // Nothing beyond what it wrote is touched, neither the rest of the field nor past it.
            EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(),
                                    [](std::uint8_t b) { return b == 0xEE; }));
        }
    }
}

TEST(RecordText, DecodedTextsAreTheirCharactersInTurn) {
    // A text is sized before it is decoded: every byte alone gives its character of one to three
    // UTF-8 bytes (0x41 'A', 0xE5 'å' C3 A5, 0x80 '€' E2 82 AC), and a mixed text the same
    // characters one after the other, whatever their lengths.
    const std::vector<std::pair<std::uint8_t, std::string>> singles = {
        {0x41, "A"},    {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"}, {0xE5, "å"},
        {0xFF, "ÿ"},    {0xA0, "\u00A0"},
        {0x80, "€"},    {0x81, "\u0081"},
        {0x99, "™"},    {0x9F, "Ÿ"}};
    for (const auto& [byte, utf8] : singles)
        EXPECT_EQ(win1252::decode(std::string(1, static_cast<char>(byte))), utf8) << int(byte);
    std::string all;
    std::string expected;
    for (int b = 255; b >= 0; --b) {
        all += static_cast<char>(b);
        expected += win1252::decode(std::string(1, static_cast<char>(b)));
    }
    EXPECT_EQ(win1252::decode(all), expected);
    EXPECT_EQ(win1252::encode(expected), all);
    for (std::size_t n : {std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{17}})
        EXPECT_EQ(win1252::decode(std::string(n - 1, 'a') + "\xF6"), std::string(n - 1, 'a') + "ö") << n;
}

TEST(RecordText, RecordsEncodeAsThroughWholeStrings) {
    // Records read from bytes with junk after each text's last character and in the spare bytes
    // of the general record, then every text field set to each awkward text in turn: the bytes
    // written are those of the general path, junk included.
    std::array<std::uint8_t, SectionRecord::Size> sectionBytes{};
    std::array<std::uint8_t, GeneralRecord::Size> generalBytes{};
    for (std::size_t i = 0; i < sectionBytes.size(); ++i)
        sectionBytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
    for (std::size_t i = 0; i < generalBytes.size(); ++i)
        generalBytes[i] = static_cast<std::uint8_t>(0x5A ^ i);
    for (std::size_t off : {0, 11, 22, 33, 44, 55, 192, 207, 224, 240})
        sectionBytes[off] = 3; // a short text, junk after it
    for (std::size_t off : {2, 63, 124, 155, 166, 177, 186})
        generalBytes[off] = 2;
    for (const auto& text : awkwardTexts()) {
        SCOPED_TRACE(text);
        auto section = decodeRecord<SectionRecord>(sectionBytes);
        section.StartNode = section.EndNode = section.ThrottleValve = section.PipeMaterial = text;
        section.ShutOffValve = section.ThrottleValveKind = section.ValveStatus = section.FlowStatus = text;
        section.ControlValve = section.InfoText = text;
        std::array<std::uint8_t, SectionRecord::Size> expected = section.raw;
        SectionRecord::fields(section, StringEncoder{{expected}});
        EXPECT_EQ(encodeRecord(section), expected);

        auto general = decodeRecord<GeneralRecord>(generalBytes);
        general.PlantName2 = general.Signature = general.IndexCircuitText = text;
        std::array<std::uint8_t, GeneralRecord::Size> expectedGeneral = general.raw;
        GeneralRecord::fields(general, StringEncoder{{expectedGeneral}});
        EXPECT_EQ(encodeRecord(general), expectedGeneral);
    }
}

// Encoding only what changed, over the bytes a record was decoded from, gives the bytes a whole
// encode gives, and says whether any byte changed.
TEST(RecordText, ChangesOnlyEncodingMatchesTheWholeEncode) {
    std::array<std::uint8_t, SectionRecord::Size> stored{};
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(i * 37 + 11); // bytes past every text, too
    auto putText = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes, int lengthByte = -1) {
        stored[offset] = static_cast<std::uint8_t>(lengthByte < 0 ? bytes.size() : lengthByte);
        std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
    };
    putText(0, {'1', '2'});              // start node, plain ASCII
    putText(11, {'1'});                  // end node
    putText(22, {'I', 'n', 'j'});        // throttle valve
    putText(33, {0xD6, 'r', 'e', 0x81}); // pipe material: Ö and an undefined byte
    putText(192, {'a', 'b'}, 200);       // valve status: length byte past its capacity 14
    putText(207, {}, 0);                 // flow status empty

    struct Case {
        const char* what;
        void (*change)(SectionRecord&);
        bool changes;
    };
    const Case cases[] = {
        {"nothing", [](SectionRecord&) {}, true}, // the valve status' length byte is capped
        {"a float", [](SectionRecord& r) { r.Velocity = 1.25f; }, true},
        {"a text shorter", [](SectionRecord& r) { r.ThrottleValve = "I"; }, true},
        {"a text with a Swedish letter", [](SectionRecord& r) { r.FlowStatus = "Flöde > max"; }, true},
        {"a text over its capacity", [](SectionRecord& r) { r.StartNode = "12345678901234"; }, true},
        {"the same non-ASCII text", [](SectionRecord& r) { r.PipeMaterial = std::string(r.PipeMaterial); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionRecord r = codec::decode<SectionRecord>(stored);
        c.change(r);
        const auto whole = codec::encode(r);
        auto over = stored;
        EXPECT_EQ(codec::encodeChanges(r, over), c.changes);
        EXPECT_EQ(over, whole);
    }

    // Once capped, a record encoded again over its own bytes changes none of them.
    auto capped = codec::encode(codec::decode<SectionRecord>(stored));
    SectionRecord r = codec::decode<SectionRecord>(capped);
    auto over = capped;
    EXPECT_FALSE(codec::encodeChanges(r, over));
    EXPECT_EQ(over, capped);
    // A number changed back to what it was stored as changes nothing either.
    r.Velocity = 2.0f;
    r.Velocity = codec::decode<SectionRecord>(capped).Velocity;
    EXPECT_FALSE(codec::encodeChanges(r, over));
}

// The calculation's values hold a section's texts as their stored bytes and leave the information
// text in the record: encoded back over the bytes they came from, they give the bytes the whole
// record gives through UTF-8, and the same answer to whether a byte changed.
TEST(RecordText, SectionValuesEncodeAsTheWholeRecord) {
    std::array<std::uint8_t, SectionRecord::Size> stored{};
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(i * 53 + 7);
    auto putText = [&](std::size_t offset, std::initializer_list<std::uint8_t> bytes, int lengthByte = -1) {
        stored[offset] = static_cast<std::uint8_t>(lengthByte < 0 ? bytes.size() : lengthByte);
        std::copy(bytes.begin(), bytes.end(), stored.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
    };
    putText(0, {'1', 0xE5});                  // start node with å
    putText(11, {'1'});                       // end node
    putText(22, {'I', 'n', 'j'});             // throttle valve
    putText(33, {0xD6, 'r', 'e', 0x81});      // pipe material: Ö and an undefined byte
    putText(44, {}, 0);                       // shut-off valve empty
    putText(55, {'S', 't', 'r', 'y', 'p'});   // valve kind
    putText(192, {'a', 'b'}, 200);            // valve status: length byte past its capacity 14
    putText(207, {}, 0);                      // flow status empty
    putText(224, {'S', 't', 'y', 'r', 0x80}); // control valve ending in €
    putText(240, {'i', 0xF6, 0x9D}, 80);      // information text: length byte past 50

    // Each change made alike to the record and to the values.
    auto change = [](int which, auto& r) {
        switch (which) {
        case 1:
            r.Velocity = 1.25f;
            break;
        case 2:
            r.ThrottleValve = "I";
            break;
        case 3:
            r.FlowStatus = "Flöde > max";
            break;
        case 4:
            r.ValveStatus = "Går ej";
            break;
        case 5:
            r.ThrottleValveKind = "";
            break;
        case 6:
            r.PipeMaterial = "Rör€";
            break;
        case 7:
            r.ShutOffValve = "Avst";
            break;
        default:
            break;
        }
    };
    for (int which = 0; which <= 7; ++which) {
        SCOPED_TRACE(which);
        SectionRecord record = codec::decode<SectionRecord>(stored);
        auto viaRecord = stored;
        change(which, record);
        const bool recordChanged = codec::encodeChanges(record, viaRecord);

        SectionValues values;
        SectionValues::fields(values, codec::Decoder{stored});
        change(which, values);
        auto viaValues = stored;
        EXPECT_EQ(codec::encodeChanges(values, viaValues), recordChanged);
        EXPECT_EQ(viaValues, viaRecord);
        // Each capped length byte changes the bytes, even with no value changed.
        EXPECT_TRUE(recordChanged);
    }

    // The texts read as the record's: UTF-8 out, and compared as UTF-8.
    SectionValues values;
    SectionValues::fields(values, codec::Decoder{stored});
    const SectionRecord record = codec::decode<SectionRecord>(stored);
    EXPECT_EQ(values.StartNode.str(), record.StartNode);
    EXPECT_EQ(values.StartNode, "1å");
    EXPECT_EQ(values.PipeMaterial.str(), record.PipeMaterial);
    EXPECT_EQ(values.ControlValve.str(), "Styr€");
    EXPECT_EQ(values.ValveStatus, record.ValveStatus); // 14 characters: "ab" and what follows
    EXPECT_EQ(values.ValveStatus.size(), 14u);
    EXPECT_EQ(values.ThrottleValveKind, "Stryp");
    EXPECT_FALSE(values.ThrottleValveKind == "Strypp");
    // From a record in memory, as it would be stored: cut to the field's capacity.
    SectionRecord longer;
    longer.StartNode = "123456789012";
    EXPECT_EQ(SectionValues(longer).StartNode, "1234567890");

    // Once encoded, the values encoded again change nothing.
    auto once = stored;
    codec::encodeChanges(values, once);
    SectionValues again;
    SectionValues::fields(again, codec::Decoder{once});
    auto twice = once;
    EXPECT_FALSE(codec::encodeChanges(again, twice));
    EXPECT_EQ(twice, once);
}
