/*
 * Gives the input and order checks access to a section file kept as raw bytes, records 0..N one
 * after another. Field offsets and capacities are found once at start-up by walking SectionValues'
 * own field table with a probe object. Text fields are then read as views into the bytes, and
 * numbers are read through the record codec. mark changes a record in place, inOrder copies whole
 * records into a new layout, and decodeAll turns every record into SectionValues.
 */
#include "calc/StoredSections.h"

#include <algorithm>
#include <cstring>

#include "model/RecordCodec.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar::calc {

namespace {

// Where a field lies in the record, taken from the record's own field table so that the offsets
// are written down once.
struct FieldPlace {
    // Address of the member being looked for inside the probe; the field walk compares each
    // field's address against it.
    const void* field = nullptr;
    std::size_t offset = 0;
    std::size_t capacity = 0;

    // The field walk calls this for every field, but only the field whose address matches records
    // its offset and capacity; if no field matches, both stay 0.
    void at(const void* f, std::size_t o, std::size_t c) {
        if (f == field) {
            offset = o;
            capacity = c;
        }
    }
    void text(std::size_t o, std::size_t c, const std::string& v) { at(&v, o, c); }
    void i16(std::size_t o, const std::int16_t& v) { at(&v, o, 0); }
    void f32(std::size_t o, const float& v) { at(&v, o, 0); }
    void u8(std::size_t o, const std::uint8_t& v) { at(&v, o, 0); }
};

// The probe is never changed and only its member addresses are used, so one static object per
// member type serves every lookup.
template <class T> FieldPlace placeOf(T SectionValues::*member) {
    static const SectionValues probe;
    FieldPlace place{&(probe.*member)};
    SectionValues::fields(probe, place);
    return place;
}

// These are found once, at static initialisation, and every read and write below uses only these
// offsets.
const FieldPlace StartNodeField = placeOf(&SectionValues::StartNode);
const FieldPlace EndNodeField = placeOf(&SectionValues::EndNode);
const FieldPlace ThrottleValveField = placeOf(&SectionValues::ThrottleValve);
const FieldPlace PipeMaterialField = placeOf(&SectionValues::PipeMaterial);
const FieldPlace ControlValveField = placeOf(&SectionValues::ControlValve);
const FieldPlace FlowField = placeOf(&SectionValues::Flow);
const FieldPlace TerminalFlagField = placeOf(&SectionValues::TerminalFlag);
const FieldPlace ValveSizeOffsetField = placeOf(&SectionValues::ValveSizeOffset);

// What a decode and encode of a record changes: the length of a text is read capped at its
// capacity and written back so.
struct CapTextLengths {
    std::span<std::uint8_t> bytes;

    // Only the length byte is changed and the characters behind it stay as stored; for example,
    // capacity 20 with a stored length of 35 becomes 20.
    void text(std::size_t offset, std::size_t capacity, const std::string&) const {
        bytes[offset] = static_cast<std::uint8_t>(std::min<std::size_t>(bytes[offset], capacity));
    }
    void i16(std::size_t, const std::int16_t&) const {}
    void f32(std::size_t, const float&) const {}
    void u8(std::size_t, const std::uint8_t&) const {}
};

// Byte f.offset holds the length and the characters follow right after it; the view points into
// the record, so it is valid only as long as those bytes live.
std::string_view textAt(std::span<const std::uint8_t> record, const FieldPlace& f) {
    const std::size_t length = std::min<std::size_t>(record[f.offset], f.capacity);
    return {reinterpret_cast<const char*>(record.data() + f.offset + 1), length};
}

} // namespace

StoredSections StoredSections::read(const std::filesystem::path& file) {
    auto f = RecordFile::open(file, SectionRecord::Size, RecordFile::Mode::ReadOnly);
    Bytes bytes(f.countAtOpen() * SectionRecord::Size);
    f.readInto(bytes);
    return StoredSections(std::move(bytes));
}

std::string_view StoredSections::startNode(int k) const {
    return textAt(record(k), StartNodeField);
}
std::string_view StoredSections::endNode(int k) const {
    return textAt(record(k), EndNodeField);
}
std::string_view StoredSections::throttleValve(int k) const {
    return textAt(record(k), ThrottleValveField);
}
std::string_view StoredSections::pipeMaterial(int k) const {
    return textAt(record(k), PipeMaterialField);
}
std::string_view StoredSections::controlValve(int k) const {
    return textAt(record(k), ControlValveField);
}

float StoredSections::flow(int k) const {
    float value = 0;
    codec::Decoder{record(k)}.f32(FlowField.offset, value);
    return value;
}

std::uint8_t StoredSections::terminalFlag(int k) const {
    std::uint8_t value = 0;
    codec::Decoder{record(k)}.u8(TerminalFlagField.offset, value);
    return value;
}

std::int16_t StoredSections::valveSizeOffset(int k) const {
    std::int16_t value = 0;
    codec::Decoder{record(k)}.i16(ValveSizeOffsetField.offset, value);
    return value;
}

void StoredSections::mark(int k, std::uint8_t terminalFlag, const std::string* throttleValve) {
    // Its values are never read: the walk only needs the record's field list to reach each text's
    // offset and capacity.
    static const SectionRecord fieldTable;
    const auto bytes = record(k);
    // Capping before the encoder writes makes the record equal to what a decode, change and encode
    // round trip gives.
    SectionRecord::fields(fieldTable, CapTextLengths{bytes});
    const codec::Encoder encoder{bytes};
    encoder.u8(TerminalFlagField.offset, terminalFlag);
    if (throttleValve) {
        encoder.text(ThrottleValveField.offset, ThrottleValveField.capacity, *throttleValve);
        encoder.i16(ValveSizeOffsetField.offset, -1);
    }
}

bool StoredSections::cutBlankLast() {
    const int n = count();
    // Needs at least two sections, so with one section or none nothing is cut.
    if (n < 2 || !startNode(n).empty() || !endNode(n).empty())
        return false;
    // Keeps records 0..n-1; for n = 4, five records become four.
    bytes_.resize(static_cast<std::size_t>(n) * SectionRecord::Size);
    return true;
}

std::vector<SectionValues> StoredSections::decodeAll() const {
    // Each section made just before it is decoded, while its memory is in the cache: made all
    // first, the sections would be written twice.
    std::vector<SectionValues> out;
    out.reserve(records());
    for (std::size_t k = 0; k < records(); ++k)
        SectionValues::fields(out.emplace_back(), codec::Decoder{record(static_cast<int>(k))});
    return out;
}

NodeIds StoredSections::numberNodes() const {
    // Both node fields have the same capacity.
    return numberStoredNodes(bytes_, SectionRecord::Size, StartNodeField.offset, EndNodeField.offset,
                             StartNodeField.capacity);
}

ErrorRecord StoredSections::error(int k, const std::string& message) const {
    ErrorRecord e;
    e.Kind = 1;
    e.SectionNumber = static_cast<std::int16_t>(k);
    // The stored bytes are decoded from Windows-1252 here, so the record carries texts rather than
    // raw bytes.
    e.StartNode = win1252::decode(startNode(k));
    e.EndNode = win1252::decode(endNode(k));
    e.Message = message;
    return e;
}

StoredSections::Bytes StoredSections::inOrder(const std::vector<int>& order) const {
    // Each entry of order copies exactly one whole record into its slot, so the unzeroed buffer is
    // fully written; the length of order sets the size of the output.
    Bytes out(order.size() * SectionRecord::Size);
    auto at = out.begin();
    for (int k : order) {
        const auto r = record(k);
        at = std::copy(r.begin(), r.end(), at);
    }
    return out;
}

} // namespace vesklar::calc
