#include <gtest/gtest.h>

#include "calc/MaterialQuantities.h"
#include "model/Errors.h"
#include "support/ProjectFixture.h"
#include "support/TempDir.h"

using namespace vesklar;
using namespace vesklar::calc;

namespace {

RegisterRecord row(std::int16_t dimension, float kvs = 0) {
    RegisterRecord r;
    r.Dimension = dimension;
    r.InnerDiameter = dimension / 1000.0f;
    r.Kvs = kvs;
    return r;
}

// One expected material row.
struct Row {
    std::string name;
    std::int16_t dimension;
    float kv;
    float quantity;
    std::string unit;
};

void expectRows(const std::vector<MaterialQuantityRecord>& actual, const std::vector<Row>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].Name, expected[i].name) << "row " << i;
        EXPECT_EQ(actual[i].Dimension, expected[i].dimension) << "row " << i;
        EXPECT_EQ(actual[i].Kv, expected[i].kv) << "row " << i;
        EXPECT_FLOAT_EQ(actual[i].Quantity, expected[i].quantity) << "row " << i;
        EXPECT_EQ(actual[i].UnitText, expected[i].unit) << "row " << i;
    }
}

// A section with the sizes the earlier passes chose.
SectionRecord piped(const std::string& start, const std::string& material, std::int16_t dimension,
                    float length) {
    SectionRecord s = test::makeSection(start, "1", material, length);
    s.PipeDimension = dimension;
    return s;
}

class MaterialQuantities : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeRegisterFile(dir.path(), "Stål.rrm", {row(15), row(20), row(25), row(32)});
        test::writeRegisterFile(dir.path(), "Koppar.rrm", {row(12), row(15)});
        test::writeRegisterFile(dir.path(), "Injust.rvm", {row(10), row(15), row(20)}, "Stryp");
        test::writeRegisterFile(dir.path(), "Radvent.rvm", {row(10, 0.7f), row(15, 1.0f)}, "FastKv");
        test::writeRegisterFile(dir.path(), "DiffReg.rvm", {row(15, 1.6f), row(20, 2.5f)}, "Diff");
        test::writeRegisterFile(dir.path(), "Kulvent.rvm", {row(15, 16), row(20, 28)}, "Avst");
        test::writeRegisterFile(dir.path(), "Styrventil12345.rvm",
                                {row(15, 0.25f), row(15, 0.4f), row(20, 4.0f)}, "Styr");
    }

    CalcState stateOf(std::vector<SectionRecord> sections) {
        CalcState state(dir.path());
        state.sections.push_back(SectionRecord{});
        state.sections.insert(state.sections.end(), sections.begin(), sections.end());
        return state;
    }

    test::TempDir dir;
};

} // namespace

TEST_F(MaterialQuantities, PipeNamesMatchWithoutCaseAndUnusedSizesStayZero) {
    auto state = stateOf({
        piped("2", "Stål", 15, 10.0f),
        piped("3", "STÅL", 15, 5.0f), // same type: counts into the rows named as in section 1
        piped("4", "stål", 25, 7.5f),
        piped("5", "Stål", 40, 3.0f), // a size the register lacks: not counted
        piped("6", "", 15, 99.0f),    // no material: not counted
        piped("7", "Koppar", 12, 2.5f),
    });
    state.sections[0] = piped("9", "Koppar", 15, 1000.0f); // record 0 is no section
    CalcMaterialQuantities(state);
    expectRows(state.materials, {
                                    {"Stål", 15, 0, 15.0f, "m"}, // 10 + 5
                                    {"Stål", 20, 0, 0, "m"},
                                    {"Stål", 25, 0, 7.5f, "m"},
                                    {"Stål", 32, 0, 0, "m"},
                                    {"Koppar", 12, 0, 2.5f, "m"},
                                    {"Koppar", 15, 0, 0, "m"},
                                });
}

TEST_F(MaterialQuantities, ValveRowsTakeKvByKindAndCountIntoTheirOwnSize) {
    auto state = stateOf({
        piped("2", "Koppar", 12, 1.0f),
        piped("3", "Koppar", 12, 1.0f),
        piped("4", "Koppar", 15, 1.0f),
        piped("5", "Koppar", 15, 1.0f),
        piped("6", "Koppar", 15, 1.0f),
    });
    auto& s = state.sections;
    // Radvent first named: its group comes before Injust's.
    s[1].ThrottleValve = "Radvent";
    s[1].ThrottleValveDimension = 15;
    s[1].ThrottleKvFixed = 1.0f; // FastKv: the row whose Kv is the register's Kvs
    s[2].ThrottleValve = "Injust";
    s[2].ThrottleValveDimension = 15; // Stryp: Kv 0
    s[3].ThrottleValve = "RADVENT";
    s[3].ThrottleValveDimension = 10;
    s[3].ThrottleKvFixed = 0.5f; // a Kv no row has: not counted
    s[4].ThrottleValve = "DiffReg";
    s[4].ThrottleValveDimension = 20;
    s[4].ThrottleKvFixed = 2.5f;
    s[5].ShutOffValve = "Kulvent";
    s[5].ShutOffValveDimension = 20;
    s[5].ThrottleValve = "Injust";
    s[5].ThrottleValveDimension = 15;
    s[3].ControlValve = "Styrventil12345"; // 15 characters: the rows hold its first 10
    s[3].ControlValveDimension = 15;
    s[3].ControlValveKvs = 0.4f;
    s[4].ControlValve = "STYRVENTIL12345";
    s[4].ControlValveDimension = 15;
    s[4].ControlValveKvs = 0.4f;
    // Names compare on their stored 10 characters: this is the same type as the row "Styrventil".
    s[5].ControlValve = "Styrventil99";
    s[5].ControlValveDimension = 20;
    s[5].ControlValveKvs = 4.0f;
    CalcMaterialQuantities(state);
    expectRows(state.materials, {
                                    {"Koppar", 12, 0, 2.0f, "m"},
                                    {"Koppar", 15, 0, 3.0f, "m"},
                                    {"Radvent", 10, 0.7f, 0, "st"},
                                    {"Radvent", 15, 1.0f, 1, "st"},
                                    {"Injust", 10, 0, 0, "st"},
                                    {"Injust", 15, 0, 2, "st"},
                                    {"Injust", 20, 0, 0, "st"},
                                    {"DiffReg", 15, 1.6f, 0, "st"},
                                    {"DiffReg", 20, 2.5f, 1, "st"},
                                    {"Kulvent", 15, 0, 0, "st"},
                                    {"Kulvent", 20, 0, 1, "st"},
                                    {"Styrventil", 15, 0.25f, 0, "st"},
                                    {"Styrventil", 15, 0.4f, 2, "st"},
                                    {"Styrventil", 20, 4.0f, 1, "st"},
                                });
}

TEST_F(MaterialQuantities, TypeUsedAsThrottleAndShutOffValveCountsIntoTheEarlierRows) {
    auto state = stateOf({piped("2", "Koppar", 12, 1.0f), piped("3", "Koppar", 12, 1.0f)});
    state.section(1).ThrottleValve = "Injust";
    state.section(1).ThrottleValveDimension = 15;
    state.section(2).ShutOffValve = "Injust";
    state.section(2).ShutOffValveDimension = 20;
    CalcMaterialQuantities(state);
    // The shut-off group's first type is listed again; both counts find the throttle group's rows first.
    expectRows(state.materials, {
                                    {"Koppar", 12, 0, 2.0f, "m"},
                                    {"Koppar", 15, 0, 0, "m"},
                                    {"Injust", 10, 0, 0, "st"},
                                    {"Injust", 15, 0, 1, "st"},
                                    {"Injust", 20, 0, 1, "st"},
                                    {"Injust", 10, 0, 0, "st"},
                                    {"Injust", 15, 0, 0, "st"},
                                    {"Injust", 20, 0, 0, "st"},
                                });
}

TEST_F(MaterialQuantities, ValveRegisterNamedLikeAPipeRegisterGetsItsOwnRows) {
    test::writeRegisterFile(dir.path(), "Koppar.rvm", {row(15, 9), row(20, 12)}, "Avst");
    auto state = stateOf({piped("2", "Koppar", 15, 4.0f), piped("3", "Koppar", 15, 6.0f)});
    // The first shut-off type is Kulvent; Koppar comes second and must still be listed and counted.
    state.section(1).ShutOffValve = "Kulvent";
    state.section(1).ShutOffValveDimension = 15;
    state.section(2).ShutOffValve = "koppar";
    state.section(2).ShutOffValveDimension = 15;
    CalcMaterialQuantities(state);
    expectRows(state.materials, {
                                    {"Koppar", 12, 0, 0, "m"},
                                    {"Koppar", 15, 0, 10.0f, "m"}, // 4 + 6, no valve counted in
                                    {"Kulvent", 15, 0, 1, "st"},
                                    {"Kulvent", 20, 0, 0, "st"},
                                    {"koppar", 15, 0, 1, "st"},
                                    {"koppar", 20, 0, 0, "st"},
                                });
}

TEST_F(MaterialQuantities, RegistersOfOtherKindsListNothingAndARunStartsAfresh) {
    // A control-valve register named as throttle valve lists no rows, so the valve is not counted.
    auto state = stateOf({piped("2", "Koppar", 12, 1.5f)});
    state.section(1).ThrottleValve = "Styrventil12345";
    state.section(1).ThrottleValveDimension = 15;
    CalcMaterialQuantities(state);
    std::vector<Row> expected = {{"Koppar", 12, 0, 1.5f, "m"}, {"Koppar", 15, 0, 0, "m"}};
    expectRows(state.materials, expected);

    // A second run rebuilds the rows from nothing, from the registers read in the first run.
    std::filesystem::remove(dir / "Koppar.rrm");
    CalcMaterialQuantities(state);
    expectRows(state.materials, expected);

    // A register that cannot be found ends the run.
    state.section(1).ShutOffValve = "Saknas";
    EXPECT_THROW(CalcMaterialQuantities(state), IoError);
}
