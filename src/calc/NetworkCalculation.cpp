#include "calc/NetworkCalculation.h"

#include "calc/Balancing.h"
#include "calc/FlowsAndPipes.h"
#include "calc/IndexCircuit.h"
#include "calc/InputCheck.h"
#include "calc/MaterialQuantities.h"
#include "calc/StoredValues.h"
#include "calc/ValveSizing.h"
#include "model/Errors.h"
#include "model/Paths.h"
#include "model/RecordFile.h"

#include <array>
#include <stdexcept>

namespace vesklar::calc {

// Each pass runs to its end before the next begins and builds on what the earlier ones stored.
void RunPasses(CalcState& state, const CalcInputs& inputs) {
    if (!state.runNodeIds)
        state.runNodeIds = numberNodes(state.sections);
    struct Forget {
        std::optional<NodeIds>& ids;
        ~Forget() { ids.reset(); }
    } forget{state.runNodeIds};
    CalcFlowsAndPipeSizes(state);
    SelectValveSizes(state);
    CalcTransitionLossesAndTotals(state);
    BalanceNetwork(state, inputs.basicThrottlingText, inputs.decimalPointFlag);
    FindIndexCircuitAndWaterVolume(state);
    CalcMaterialQuantities(state);
}

StoredGeneral StoredGeneral::read(const std::filesystem::path& file) {
    // Counted in bytes, so that a file of the record and a few bytes more is told from the record
    // alone.
    auto f = RecordFile::open(file, 1, RecordFile::Mode::ReadOnly);
    if (f.countAtOpen() < GeneralRecord::Size)
        throw IoError(file.string(), "read beyond end of file");
    StoredGeneral general;
    f.readInto(general.bytes);
    general.followedByMore = f.countAtOpen() > GeneralRecord::Size;
    general.record = decodeRecord<GeneralRecord>(general.bytes);
    return general;
}

void StoredGeneral::markResultsNotValid(const std::filesystem::path& file) {
    if (record.ResultsValid == 0)
        return;
    record.ResultsValid = 0;
    writeRecordAt(file, 0, record);
    // What the file holds now.
    codec::encodeInto(record, bytes);
}

int CalculateChecked(const CalcInputs& inputs, const StoredGeneral& general, CheckedProject& checked) {
    if (inputs.status)
        inputs.status(StatusCalculating);
    CalcState state(std::move(checked.registers));
    state.general = general.record;
    state.sections = checked.sections.decodeAll();
    // The check numbered the nodes of these very sections.
    state.runNodeIds = std::move(checked.ids);
    try {
        checkStoredInputs(state);
        RunPasses(state, inputs);
        state.general.ResultsValid = 1;
        checkResultsFinite(state);
        if (state.sections.size() != checked.sections.records())
            throw std::logic_error("the passes changed the number of sections");
    } catch (...) {
        // What the check changed stands whatever became of the calculation.
        try {
            checked.commit();
        } catch (const std::exception&) {
            // The calculation's own error is the one to report.
        }
        throw;
    }

    // The sections go back over the bytes they were decoded from (no pass adds or removes one),
    // only what the passes changed: no record is encoded anew, and an unchanged file needs no
    // comparison.
    bool sectionsChanged = checked.sectionsChanged;
    for (std::size_t k = 0; k < state.sections.size(); ++k)
        sectionsChanged =
            codec::encodeChanges(state.sections[k], checked.sections.record(static_cast<int>(k))) ||
            sectionsChanged;
    const EncodedRecords materials(state.materials);
    std::array<std::uint8_t, GeneralRecord::Size> generalBytes = general.bytes;
    codec::encodeInto(state.general, generalBytes);
    const bool generalChanged = generalBytes != general.bytes;
    for (const ErrorRecord& warning : state.warnings)
        checked.errors.add(warning);
    // A calculation leaves only whole records: with no record changed, the file is still written
    // when it holds more than them (one look at its size).
    const auto sectionBytes = checked.sections.bytes();
    std::vector<NewFile> changed{{checked.files.sections, sectionBytes,
                                  sectionsChanged ? std::nullopt : std::optional(sectionBytes),
                                  sectionsChanged}};
    changed.push_back({checked.files.materials, materials.bytes()});
    // The general record, results valid, takes its place last: until then it says not valid.
    if (general.followedByMore) {
        // Whatever follows the record stays as it is, unread and unwritten (it may be large, or
        // holes): the record alone is written over it, in place.
        commitFiles(changed, &checked.errors, nullptr, inputs.aroundRename);
        if (generalChanged)
            writeRecordAt(checked.files.general, 0, state.general);
    } else {
        const NewFile generalFile{checked.files.general, generalBytes, general.bytes, generalChanged};
        commitFiles(changed, &checked.errors, &generalFile, inputs.aroundRename);
    }

    if (inputs.status)
        inputs.status(StatusCalculated);
    return static_cast<int>(state.warnings.size());
}

void RunCalculation(const CalcInputs& inputs) {
    if (inputs.status)
        inputs.status(StatusCalculating);
    const RunFilePaths files(ProjectFiles{inputs.projectPath});
    StoredGeneral general = StoredGeneral::read(files.general);
    CheckedProject project(files, inputs.programDir);
    // Until the last pass has succeeded the stored results count as not valid.
    general.markResultsNotValid(files.general);
    CalcInputs quiet = inputs;
    quiet.status = nullptr;
    CalculateChecked(quiet, general, project);
    if (inputs.status)
        inputs.status(StatusCalculated);
}

} // namespace vesklar::calc
