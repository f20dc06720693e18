/*
 * Applies bulk changes to the section records, and backs up and restores the section file.
 * runGeneralChange reads all section records and writes their raw bytes to the backup. It then
 * lets applyGeneralChange edit the matching in-scope records in memory and marks the general
 * record's results not valid when needed. Only after that does it replace the section file, and
 * only if some record's bytes changed. Index 0 of the record vector is skipped by every section
 * loop and written back as read, and restoreBackup keeps the same order: invalidate first, then
 * replace.
 */
#include "calc/GeneralChanges.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/RecordFile.h"
#include "model/Registers.h"
#include "model/Win1252.h"

namespace vesklar::calc {
namespace {

// The field a kind compares and changes.
const std::string& changedField(const SectionRecord& s, ChangeKind kind) {
    // Dimension and PipeMaterial both compare the pipe material, so a dimension change selects its
    // sections by material.
    switch (kind) {
    case ChangeKind::ThrottleValve:
        return s.ThrottleValve;
    case ChangeKind::ControlValve:
        return s.ControlValve;
    case ChangeKind::ShutOffValve:
        return s.ShutOffValve;
    case ChangeKind::Dimension:
    case ChangeKind::PipeMaterial:
        break;
    }
    return s.PipeMaterial;
}

// The cast only removes the const that the shared overload added, since s itself is a non-const
// record.
std::string& changedField(SectionRecord& s, ChangeKind kind) {
    return const_cast<std::string&>(changedField(std::as_const(s), kind));
}

std::size_t capacityOf(ChangeKind kind) {
    return kind == ChangeKind::ControlValve ? ControlValveNameCapacity : PipeNameCapacity;
}

// TerminalFlag 1 marks a connection section and 0 a distribution section; any other flag value
// matches only All.
bool inScope(const SectionRecord& s, ChangeScope scope) {
    switch (scope) {
    case ChangeScope::ConnectionOnly:
        return s.TerminalFlag == 1;
    case ChangeScope::DistributionOnly:
        return s.TerminalFlag == 0;
    case ChangeScope::All:
        break;
    }
    return true;
}

// Tenths of a millimetre of a view text: the texts hold one decimal, so this is exact.
long tenths(const std::string& text) {
    // For example, the text " 21.7" parses to 21.7 and rounds to 217.
    return std::lround(parseNumber(text) * 10.0);
}

// The authority a new section starts with; sizing at 0 % would pick the largest valve.
constexpr std::int16_t NewSectionAuthority = 50;

} // namespace

std::vector<DimensionRow> dimensionRows(const std::vector<RegisterRecord>& rows) {
    std::vector<DimensionRow> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        // InnerDiameter is in metres, so 0.0217 becomes 21.7 here; padding then turns "21.7" into
        // " 21.7", and texts of five or more characters stay as they are.
        std::string text = formatFixed(double(row.InnerDiameter) * 1000.0, 1, true);
        if (text.size() < 5)
            text.insert(0, 5 - text.size(), ' ');
        out.push_back({row.Dimension, std::move(text)});
    }
    return out;
}

std::vector<std::string> existingTypes(const std::vector<SectionRecord>& records, ChangeKind kind) {
    std::vector<std::string> out;
    // The linear search keeps the first-seen order of the values.
    for (std::size_t k = 1; k < records.size(); ++k) {
        const std::string& value = changedField(records[k], kind);
        if (value.empty())
            continue;
        bool present = false;
        for (const auto& v : out)
            present = present || v == value;
        if (!present)
            out.push_back(value);
    }
    return out;
}

std::int16_t BytMtrlNearestDim(std::int16_t oldDimension, const std::vector<DimensionRow>& existingRows,
                               const std::vector<DimensionRow>& newRows) {
    if (oldDimension == 0)
        return 0;
    std::optional<long> old;
    for (const auto& row : existingRows)
        if (row.dimension == oldDimension)
            old = tenths(row.innerDiameterText); // the last such row
    if (!old)
        return 0;
    constexpr long Reach = 10000; // 1000 mm in tenths
    // Starting at Reach means only differences below 10000 tenths are taken, and the strict
    // comparison keeps the earlier row on a tie. For example, an old 21.7 mm (217) against new
    // rows 20.4 (diff 13) and 22.3 (diff 6) picks the second row.
    long best = Reach;
    std::int16_t dimension = 0;
    for (const auto& row : newRows) {
        const long difference = std::labs(tenths(row.innerDiameterText) - *old);
        if (difference < best) {
            best = difference;
            dimension = row.dimension;
        }
    }
    return dimension;
}

ChangeOutcome applyGeneralChange(std::vector<SectionRecord> records, const GeneralChange& change) {
    ChangeOutcome out;
    // Fitted once before the loop, so every changed record gets the same text.
    const std::string newType = win1252::fit(change.newType, capacityOf(change.kind));
    const bool restricted = change.scope != ChangeScope::All;
    for (std::size_t k = 1; k < records.size(); ++k) {
        SectionRecord& s = records[k];
        std::string& field = changedField(s, change.kind);
        if (field != change.existingType)
            continue;
        // Set before the scope check: a matching section outside the scope still makes
        // runGeneralChange invalidate the results.
        out.matched = true;
        if (!inScope(s, change.scope))
            continue;
        // The copy lets the encoded bytes be compared afterwards and supplies the old
        // FixedDimension to the nearest-dimension lookup.
        const SectionRecord before = s;
        switch (change.kind) {
        case ChangeKind::Dimension:
            // Lock copies the calculated PipeDimension into FixedDimension, so the pipe pass keeps
            // that row; SetZero clears it, so the pipe is sized again.
            s.FixedDimension = change.dimensionChange == DimensionChange::Lock ? s.PipeDimension : 0;
            break;
        case ChangeKind::PipeMaterial:
            field = newType;
            // With the nearest rule, a section whose fixed dimension is 0 stays at 0.
            s.FixedDimension =
                change.rule == DimensionRule::Zero
                    ? 0
                    : BytMtrlNearestDim(before.FixedDimension, change.existingRows, change.newRows);
            break;
        case ChangeKind::ControlValve:
            // A section that gets its first control valve needs an authority to size it by.
            if (before.ControlValve.empty() && !newType.empty() && (restricted || s.Authority == 0))
                s.Authority = NewSectionAuthority;
            field = newType;
            break;
        case ChangeKind::ThrottleValve:
        case ChangeKind::ShutOffValve:
            field = newType;
            break;
        }
        // Records left as they were keep their bytes; only changed ones are encoded anew.
        if (encodeRecord(s) != encodeRecord(before)) {
            s.raw = encodeRecord(s);
            // A replacement that leaves the encoded bytes equal, such as a new type identical to
            // the existing one, is not counted.
            ++out.changed;
        }
    }
    out.records = std::move(records);
    return out;
}

std::string pendingChangeText(const PendingChoices& c) {
    // When both flags are set, the connection text wins.
    const auto scoped = [](bool connection, bool distribution, const char* all) {
        return std::string(connection ? "kopplingsledning" : distribution ? "fördelningsledning" : all);
    };
    std::string text;
    if (!c.kindText.empty() || !c.newType.empty()) {
        const std::string scope = c.typeConnectionOnly     ? " endast på kopplingsledning"
                                  : c.typeDistributionOnly ? " endast på fördelningsledning"
                                                           : " på alla ledningar";
        // An empty existing type gives " byt " with no type to change from.
        text = (c.existingType.empty() ? std::string(" byt ") : "Byt från " + c.existingType) + " TILL>> " +
               c.newType + scope;
    }
    // Each later choice overwrites the text, so zeroing wins over locking and either replaces the
    // type change.
    if (c.lockDimensions)
        text = "Lås beräknade rördimensioner på " +
               scoped(c.dimConnectionOnly, c.dimDistributionOnly, "alla ledningar");
    if (c.zeroDimensions)
        text = "Byt alla rördimensioner till 0 på " +
               scoped(c.dimConnectionOnly, c.dimDistributionOnly, "alla ledningar");
    return text;
}

namespace {

std::vector<std::uint8_t> recordBytes(const std::vector<SectionRecord>& records) {
    std::vector<std::uint8_t> bytes;
    // The backup is the raw bytes of every record, records[0] included, in file order.
    bytes.reserve(records.size() * SectionRecord::Size);
    for (const auto& r : records)
        bytes.insert(bytes.end(), r.raw.begin(), r.raw.end());
    return bytes;
}

void markResultsNotValid(const ProjectFiles& files) {
    const auto general = files.general();
    // The general record at index 0 is read, only its ResultsValid is set to 0, and it is written
    // back at the same position.
    auto record = readRecordAt<GeneralRecord>(general, 0);
    record.ResultsValid = 0;
    writeRecordAt(general, 0, record);
}

} // namespace

ChangeOutcome runGeneralChange(const ProjectFiles& files, const GeneralChange& change, bool& calcValid,
                               const std::function<void(const std::string&)>& status) {
    // An empty status function is allowed; the messages are then dropped.
    const auto say = [&status](const char* text) {
        if (status)
            status(text);
    };
    say("Skapar Backupp");
    auto records = readAllRecords<SectionRecord>(files.sections());
    // Written before any edit, so the backup holds the section file as it was when this change
    // started.
    replaceFileContents(files.backup(), recordBytes(records));
    say("Bearbetar");
    ChangeOutcome out = applyGeneralChange(std::move(records), change);
    if (out.matched)
        calcValid = false;
    // Marked first: changed sections must never sit beside results that claim to be valid.
    if (!calcValid)
        markResultsNotValid(files);
    // When no bytes changed, the section file is left alone, though the results may still have
    // been marked not valid.
    if (out.changed > 0)
        replaceFileContents(files.sections(), recordBytes(out.records));
    return out;
}

BackupContents readBackup(const ProjectFiles& files) {
    auto file = RecordFile::open(files.backup(), SectionRecord::Size, RecordFile::Mode::ReadOnly);
    BackupContents out;
    out.records = file.count();
    out.bytes = file.read(out.records);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file.path(), ec);
    // ragged stays false when the file size cannot be read; otherwise any size other than records
    // times the record size counts.
    out.ragged = !ec && size != out.records * SectionRecord::Size;
    return out;
}

int restoreBackup(const ProjectFiles& files, const BackupContents& backup) {
    // An empty backup is refused before anything is written, so a restore never leaves an empty
    // section file.
    if (backup.records == 0)
        throw IoError(files.backup().string(), "holds no section record");
    markResultsNotValid(files);
    replaceFileContents(files.sections(), backup.bytes);
    return sectionCount(files.sections());
}

} // namespace vesklar::calc
