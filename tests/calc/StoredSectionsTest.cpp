/*
 * Checks that StoredSections, which reads section fields straight from raw record bytes, agrees
 * with records decoded one by one through decodeRecord. Random record bytes come from a seeded
 * mt19937, so failures repeat run to run. Each round compares every text, number and error record
 * field by field, then compares node numbering against numberNodes on the decoded records. A
 * second test checks that mark rewrites a record's bytes exactly as encoding an edited, decoded
 * record would.
 */
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "calc/SectionNetwork.h"
#include "calc/StoredSections.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

// Records of random bytes whose node texts come from a few short texts, so that nodes repeat;
// the bytes behind a text's length and length bytes above the capacity are left random, and some
// characters are outside ASCII.
std::vector<std::uint8_t> randomRecords(std::mt19937& rng, int records) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(records) * SectionRecord::Size);
    std::uniform_int_distribution<int> byte(0, 255);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(rng));
    // Texts of eight to ten characters end in the words a node key is read in.
    const std::string nodes[] = {"1",     "2", "10",       "010",       "A1",         "a1",         "\xE5",
                                 "\x81x", "",  "12345678", "123456789", "1234567890", "1234567\xE5"};
    // The bounds are inclusive, so the extra value std::size(nodes) means "leave this field
    // random".
    std::uniform_int_distribution<std::size_t> pick(0, std::size(nodes));
    for (int k = 0; k < records; ++k) {
        // Each field written here is a length byte followed by its characters; bytes past the
        // length keep their random values.
        for (std::size_t offset : {std::size_t{0}, std::size_t{11}}) {
            const std::size_t i = pick(rng);
            if (i == std::size(nodes))
                continue; // random length byte and characters
            auto* field = bytes.data() + static_cast<std::size_t>(k) * SectionRecord::Size + offset;
            field[0] = static_cast<std::uint8_t>(nodes[i].size());
            std::copy(nodes[i].begin(), nodes[i].end(), field + 1);
        }
    }
    return bytes;
}

std::vector<SectionRecord> decodeAll(const std::vector<std::uint8_t>& bytes) {
    std::vector<SectionRecord> out;
    for (std::size_t at = 0; at < bytes.size(); at += SectionRecord::Size)
        out.push_back(decodeRecord<SectionRecord>(
            std::span<const std::uint8_t>(bytes).subspan(at, SectionRecord::Size)));
    return out;
}

} // namespace

TEST(StoredSections, FieldsNodesAndErrorsAsFromDecodedRecords) {
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        // Rounds cycle through 1 to 12 records, so record 0 is sometimes the only one.
        const auto bytes = randomRecords(rng, 1 + round % 12);
        const StoredSections stored(bytes);
        const auto decoded = decodeAll(bytes);
        ASSERT_EQ(stored.records(), decoded.size());
        // k runs from 0 through count() inclusive, so record 0 is compared as well.
        for (int k = 0; k <= stored.count(); ++k) {
            const SectionRecord& d = decoded[static_cast<std::size_t>(k)];
            EXPECT_EQ(win1252::decode(stored.startNode(k)), d.StartNode);
            EXPECT_EQ(win1252::decode(stored.endNode(k)), d.EndNode);
            EXPECT_EQ(win1252::decode(stored.throttleValve(k)), d.ThrottleValve);
            EXPECT_EQ(win1252::decode(stored.pipeMaterial(k)), d.PipeMaterial);
            EXPECT_EQ(win1252::decode(stored.controlValve(k)), d.ControlValve);
            // Bit patterns are compared because random bytes can form NaN, which never equals
            // itself as a float.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(stored.flow(k)), std::bit_cast<std::uint32_t>(d.Flow));
            EXPECT_EQ(stored.terminalFlag(k), d.TerminalFlag);
            EXPECT_EQ(stored.valveSizeOffset(k), d.ValveSizeOffset);
            // Error records are compared as encoded bytes, since only their bytes matter here.
            EXPECT_EQ(encodeRecord(stored.error(k, "Fel")), encodeRecord(sectionError(decoded, k, "Fel")));
        }
        // Numbering from bytes must give the same ids, in order of first appearance, as numbering
        // from decoded texts.
        const NodeIds fromBytes = stored.numberNodes();
        const NodeIds fromRecords = numberNodes(decoded);
        EXPECT_EQ(fromBytes.start, fromRecords.start);
        EXPECT_EQ(fromBytes.end, fromRecords.end);
        EXPECT_EQ(fromBytes.count, fromRecords.count);
    }
}

TEST(StoredSections, MarkingGivesTheBytesOfAnEditedRecord) {
    const std::string valves[] = {"TA", "", "Ventil\xC3\xA5\xC3\xA4\xC3\xB6x"}; // the last one cut to 10
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        auto bytes = randomRecords(rng, 3);
        StoredSections stored(bytes);
        const auto decoded = decodeAll(bytes);
        for (int k = 0; k < 3; ++k) {
            // The flag alternates 0 and 1 across records and rounds.
            const std::uint8_t flag = static_cast<std::uint8_t>((round + k) % 2);
            // When (round + k) % 4 is 3 no valve is passed, and the expected record keeps its
            // throttle valve and size offset.
            const std::string* valve = (round + k) % 4 == 3 ? nullptr : &valves[(round + k) % 3];
            SectionRecord edited = decoded[static_cast<std::size_t>(k)];
            edited.TerminalFlag = flag;
            if (valve) {
                edited.ThrottleValve = *valve;
                // Naming a valve also resets ValveSizeOffset to -1 in the expected record.
                edited.ValveSizeOffset = -1;
            }
            stored.mark(k, flag, valve);
            const auto expected = encodeRecord(edited);
            const auto got = stored.record(k);
            EXPECT_TRUE(std::equal(got.begin(), got.end(), expected.begin(), expected.end()))
                << "round " << round << " record " << k;
        }
    }
}
