#include "calc/RunCalculation.h"

#include "calc/Balancing.h"
#include "calc/FlowsAndPipes.h"
#include "calc/IndexCircuit.h"
#include "calc/MaterialQuantities.h"
#include "calc/StoredValues.h"
#include "calc/ValveSizing.h"
#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

// Each pass runs to its end before the next begins and builds on what the earlier ones stored.
void RunPasses(CalcState& state, const CalcInputs& inputs) {
    state.runNodeIds = numberNodes(state.sections);
    struct Forget {
        std::optional<NodeIds>& ids;
        ~Forget() { ids.reset(); }
    } forget{state.runNodeIds};
    CalcFlowsAndPipeSizes(state);
    SelectValveSizes(state);
    CalcTransitionLossesAndTotals(state);
    BalanceNetwork(state, inputs.basicThrottlingText, inputs.decimalPointFlag);
    FindIndexCircuit(state);
    CalcWaterVolume(state);
    CalcMaterialQuantities(state);
}

void RunCalculation(const CalcInputs& inputs) {
    auto report = [&inputs](const std::string& text) {
        if (inputs.status)
            inputs.status(text);
    };
    report(StatusCalculating);

    ProjectFiles files{inputs.projectPath};
    const auto generalFile = files.general();
    const auto sectionFile = files.sections();
    const auto errorFile = files.errors();

    CalcState state(inputs.programDir);
    state.general = readRecordAt<GeneralRecord>(generalFile, 0);
    state.sections = readAllRecords<SectionRecord>(sectionFile);

    // Until the last pass has succeeded the stored results count as not valid.
    GeneralRecord invalid = state.general;
    invalid.ResultsValid = 0;
    writeRecordAt(generalFile, 0, invalid);
    RecordFile::create(errorFile, ErrorRecord::Size).close();

    checkStoredInputs(state);
    RunPasses(state, inputs);
    state.general.ResultsValid = 1;
    checkResultsFinite(state);

    const EncodedRecords sections(state.sections);
    const EncodedRecords warnings(state.warnings);
    const EncodedRecords materials(state.materials);
    std::vector<FileContents> results{{sectionFile, sections.bytes()}};
    // Emptied above by this run: without warnings it already holds what it should.
    if (!state.warnings.empty())
        results.push_back({errorFile, warnings.bytes()});
    results.push_back({files.materials(), materials.bytes()});
    replaceFilesContents(results);
    writeRecordAt(generalFile, 0, state.general);

    report(StatusCalculated);
}

} // namespace vesklar::calc
