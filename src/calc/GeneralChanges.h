#pragma once

// Changes of many sections at once: one pipe material or valve type replaced by another, or the
// fixed pipe dimensions of one material locked or set to 0; and the backup of the section file
// that every change writes first and the restore reads.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/Paths.h"
#include "model/Records.h"

namespace vesklar::calc {

// By the entry index of the kind box.
enum class ChangeKind {
    Dimension = 0,
    PipeMaterial = 1,
    ThrottleValve = 2,
    ControlValve = 3,
    ShutOffValve = 4
};

enum class ChangeScope { All, ConnectionOnly, DistributionOnly };

// What a pipe-material change does with the fixed dimension.
enum class DimensionRule { Zero, Nearest };

// What a dimension change (kind 0) does.
enum class DimensionChange { Lock, SetZero };

// One row of a register's dimension view: the dimension and the inner diameter in mm as the view
// shows it (1 decimal, "." as decimal point, right-aligned in 5 characters).
struct DimensionRow {
    std::int16_t dimension = 0;
    std::string innerDiameterText;
};
std::vector<DimensionRow> dimensionRows(const std::vector<RegisterRecord>& rows);

struct GeneralChange {
    ChangeKind kind = ChangeKind::Dimension;
    // The type sections must hold to be changed, compared exactly; for kind 0 the pipe material.
    std::string existingType;
    std::string newType;
    ChangeScope scope = ChangeScope::All;
    DimensionRule rule = DimensionRule::Zero;
    DimensionChange dimensionChange = DimensionChange::Lock;
    // The dimension views of the existing and the new pipe material (nearest-dimension rule).
    std::vector<DimensionRow> existingRows;
    std::vector<DimensionRow> newRows;
};

// The distinct non-empty values of the field a kind changes, over sections 1 onwards (records[0]
// holds no section), in file order. Kind 0 lists pipe materials.
std::vector<std::string> existingTypes(const std::vector<SectionRecord>& records, ChangeKind kind);

// The dimension of the new material whose inner diameter is nearest to that of the old dimension
// in the existing material, compared in tenths of a millimetre as shown; ties keep the earlier
// row, differences of 1000 mm or more do not count. 0 stays 0; an old dimension the existing view
// does not hold, or no new row within reach, gives 0 (the calculation sizes the pipe). A text that
// is no number is a ConversionError.
std::int16_t BytMtrlNearestDim(std::int16_t oldDimension, const std::vector<DimensionRow>& existingRows,
                               const std::vector<DimensionRow>& newRows);

struct ChangeOutcome {
    std::vector<SectionRecord> records; // records[0] untouched; changed ones encoded anew in raw
    bool matched = false;               // a section held the compared type: the results are no longer valid
    int changed = 0;                    // sections whose bytes changed
};

// Applies the change to the section file's records. A section in the scope whose compared field
// equals the existing type is changed; other records keep their bytes.
ChangeOutcome applyGeneralChange(std::vector<SectionRecord> records, const GeneralChange& change);

// The pending change in words, as the read-only line of the page shows it.
struct PendingChoices {
    std::string kindText; // text of the kind box
    std::string existingType;
    std::string newType;
    bool typeConnectionOnly = false;
    bool typeDistributionOnly = false;
    bool lockDimensions = false;
    bool zeroDimensions = false;
    bool dimConnectionOnly = false;
    bool dimDistributionOnly = false;
};
std::string pendingChangeText(const PendingChoices& choices);

// Carries out a change on a project: writes the backup (".Bak", through a temporary file), marks
// the results not valid in the general record when a section matched or `calcValid` is already
// false, then writes the changed section file through a temporary file. A failure before the
// section file is replaced leaves it as it was. `status` gets "Skapar Backupp" and "Bearbetar".
// Returns the outcome; `calcValid` is cleared when a section matched.
ChangeOutcome runGeneralChange(const ProjectFiles& files, const GeneralChange& change, bool& calcValid,
                               const std::function<void(const std::string&)>& status);

// The backup as read for a restore: its whole records and whether bytes of a partial record
// followed them.
struct BackupContents {
    std::vector<std::uint8_t> bytes;
    std::size_t records = 0;
    bool ragged = false;
};
BackupContents readBackup(const ProjectFiles& files);

// Writes the backup's whole records back as the section file (through a temporary file), after
// marking the results not valid in the general record. Returns the new section count.
int restoreBackup(const ProjectFiles& files, const BackupContents& backup);

} // namespace vesklar::calc
