#include "calc/MaterialQuantities.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "calc/Hydraulics.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

constexpr std::size_t MaterialNameCapacity = 10;
const std::string UnitPipe = "m";
const std::string UnitValve = "st";

// The name as the row stores it, and the key it is compared by.
std::string storedName(const std::string& name) {
    return win1252::fit(name, MaterialNameCapacity);
}
std::string nameKey(const std::string& name) {
    return win1252::toLower(storedName(name));
}

// The rows being built, with lookups by unit and name so that neither listing a type nor counting
// a section has to scan the rows. Names are compared by their key; each distinct key gets a small
// number, so the lookups per section compare numbers, not texts.
class MaterialList {
public:
    explicit MaterialList(std::vector<MaterialQuantityRecord>& rows) : rows_(rows) { rows_.clear(); }

    void append(const std::string& name, std::int16_t dimension, float kv, const std::string& unit) {
        MaterialQuantityRecord r;
        r.Name = storedName(name);
        r.Dimension = dimension;
        r.Kv = kv;
        r.Quantity = 0;
        r.UnitText = unit;
        const int key = keyOf(name);
        names_.insert(typeKey(unit, key));
        bySize_[sizeKey(unit, key, dimension)].push_back(rows_.size());
        rows_.push_back(std::move(r));
    }

    bool listed(const std::string& unit, int key) const { return names_.count(typeKey(unit, key)) != 0; }

    // The first row in file order of that unit, name (by its key) and dimension (and Kv, when
    // given).
    MaterialQuantityRecord* find(const std::string& unit, int key, std::int16_t dimension,
                                 std::optional<float> kv) {
        auto it = bySize_.find(sizeKey(unit, key, dimension));
        if (it == bySize_.end())
            return nullptr;
        for (std::size_t i : it->second)
            if (!kv || rows_[i].Kv == *kv)
                return &rows_[i];
        return nullptr;
    }

    // Every section names a few types over and over, mostly the same as the section before:
    // each name is cut and lowered once.
    int keyOf(const std::string& name) {
        if (lastKey_ >= 0 && name == lastName_)
            return lastKey_;
        auto it = keys_.find(name);
        if (it == keys_.end()) {
            const auto numbered =
                numbers_.try_emplace(nameKey(name), static_cast<int>(numbers_.size())).first;
            it = keys_.emplace(name, numbered->second).first;
        }
        lastName_ = name;
        lastKey_ = it->second;
        return lastKey_;
    }

private:
    static std::uint64_t typeKey(const std::string& unit, int key) {
        return (static_cast<std::uint64_t>(unit == UnitPipe ? 0 : 1) << 32) | static_cast<std::uint32_t>(key);
    }
    static std::uint64_t sizeKey(const std::string& unit, int key, std::int16_t dimension) {
        return (typeKey(unit, key) << 16) | static_cast<std::uint16_t>(dimension);
    }

    std::vector<MaterialQuantityRecord>& rows_;
    std::unordered_map<std::string, int> keys_;    // name as a section holds it -> number of its key
    std::unordered_map<std::string, int> numbers_; // key -> its number
    std::string lastName_;
    int lastKey_ = -1;
    std::unordered_set<std::uint64_t> names_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> bySize_;
};

void addQuantity(MaterialQuantityRecord& row, double amount) {
    row.Quantity = storedFloat(static_cast<double>(row.Quantity) + amount, "materialmängd");
}

void appendPipeRows(CalcState& state, MaterialList& list, const std::string& name) {
    for (const auto& row : state.registers.pipe(name))
        list.append(name, row.Dimension, 0.0f, UnitPipe);
}

// Throttle and shut-off valves: Kv only where the kind has a fixed Kvs; registers of other kinds
// list nothing.
void appendValveRowsByKind(CalcState& state, MaterialList& list, const std::string& name) {
    const auto& rows = state.registers.valve(name);
    if (rows.empty())
        return;
    const std::string& kind = rows.front().ValveKind;
    bool withKv = kind == KindDiff || kind == KindFixedKv;
    if (!withKv && kind != KindThrottle && kind != KindShutOff)
        return;
    for (const auto& row : rows)
        list.append(name, row.Dimension, withKv ? row.Kvs : 0.0f, UnitValve);
}

// Control valves list every row with its Kvs, whatever the register's kind.
void appendValveRows(CalcState& state, MaterialList& list, const std::string& name) {
    for (const auto& row : state.registers.valve(name))
        list.append(name, row.Dimension, row.Kvs, UnitValve);
}

// One slot of a section (pipe material, throttle, shut-off or control valve): where its type
// name, chosen size and Kv stand, how its register is listed and what a section counts.
struct Slot {
    std::string_view (*name)(const SectionValues&); // the type name's stored bytes
    std::int16_t SectionValues::*dimension;
    float SectionValues::*kv; // nullptr: the count matches on name and dimension only
    const std::string& unit;
    void (*append)(CalcState&, MaterialList&, const std::string&);
    bool firstSectionOnly; // pipes list the first type from section 1 only
    bool countsLength;     // pipes add their length, valves count one each
};

// What one slot holds in every section, taken in one sweep over the records for all slots: on a
// large network each sweep over the records waits on memory.
struct SlotColumn {
    std::vector<int> key; // the name's key, -1 for no name
    std::vector<std::int16_t> dimension;
    std::vector<float> kv;
};

// Lists the types named in one slot: the first naming section's register at once, without looking
// at the rows already listed; then every type not yet listed under the slot's unit.
void addRegisterRows(CalcState& state, MaterialList& list, const Slot& slot, const SlotColumn& column) {
    const int n = state.sectionCount();
    int last = slot.firstSectionOnly ? std::min(n, 1) : n;
    for (int k = 1; k <= last; ++k) {
        if (column.key[static_cast<std::size_t>(k)] >= 0) {
            slot.append(state, list, win1252::decode(slot.name(state.section(k))));
            break;
        }
    }
    for (int k = 1; k <= n; ++k) {
        const int key = column.key[static_cast<std::size_t>(k)];
        if (key >= 0 && !list.listed(slot.unit, key))
            slot.append(state, list, win1252::decode(slot.name(state.section(k))));
    }
}

// Each section counts into the first row that matches; a size or Kv no row has is not counted.
void countSlot(CalcState& state, MaterialList& list, const Slot& slot, const SlotColumn& column,
               const std::vector<float>& lengths) {
    const int n = state.sectionCount();
    for (int k = 1; k <= n; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const int key = column.key[at];
        if (key < 0)
            continue;
        std::optional<float> kv;
        if (slot.kv)
            kv = column.kv[at];
        if (auto* row = list.find(slot.unit, key, column.dimension[at], kv))
            addQuantity(*row, slot.countsLength ? static_cast<double>(lengths[at]) : 1.0);
    }
}

} // namespace

void CalcMaterialQuantities(CalcState& state) {
    const Slot slots[] = {
        {[](const SectionValues& s) { return s.PipeMaterial.stored(); }, &SectionValues::PipeDimension,
         nullptr, UnitPipe, appendPipeRows, true, true},
        {[](const SectionValues& s) { return s.ThrottleValve.stored(); },
         &SectionValues::ThrottleValveDimension, &SectionValues::ThrottleKvFixed, UnitValve,
         appendValveRowsByKind, false, false},
        {[](const SectionValues& s) { return s.ShutOffValve.stored(); },
         &SectionValues::ShutOffValveDimension, nullptr, UnitValve, appendValveRowsByKind, false, false},
        {[](const SectionValues& s) { return s.ControlValve.stored(); },
         &SectionValues::ControlValveDimension, &SectionValues::ControlValveKvs, UnitValve, appendValveRows,
         false, false},
    };
    constexpr std::size_t SlotCount = std::size(slots);
    MaterialList list(state.materials);
    const auto records = static_cast<std::size_t>(state.sectionCount()) + 1;
    std::array<SlotColumn, SlotCount> columns;
    for (std::size_t c = 0; c < SlotCount; ++c) {
        columns[c].key.assign(records, -1);
        columns[c].dimension.resize(records);
        if (slots[c].kv)
            columns[c].kv.resize(records);
    }
    std::vector<float> lengths(records);
    // Keys numbered in another order than the listing's only tell names apart: the rows and
    // their order stay those of the listing.
    // Each slot mostly names what it named in the section before.
    std::array<std::optional<std::string_view>, SlotCount> lastName{};
    std::array<int, SlotCount> lastKey{};
    for (std::size_t k = 1; k < records; ++k) {
        const SectionValues& s = state.sections[k];
        lengths[k] = s.Length;
        for (std::size_t c = 0; c < SlotCount; ++c) {
            const std::string_view name = slots[c].name(s);
            if (name.empty())
                continue;
            // Equal stored bytes are equal names.
            if (!lastName[c] || name != *lastName[c]) {
                lastName[c] = name;
                lastKey[c] = list.keyOf(win1252::decode(name));
            }
            columns[c].key[k] = lastKey[c];
            columns[c].dimension[k] = s.*slots[c].dimension;
            if (slots[c].kv)
                columns[c].kv[k] = s.*slots[c].kv;
        }
    }
    for (std::size_t c = 0; c < SlotCount; ++c) {
        addRegisterRows(state, list, slots[c], columns[c]);
        countSlot(state, list, slots[c], columns[c], lengths);
    }
}

} // namespace vesklar::calc
