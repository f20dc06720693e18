#include "calc/CalculationRun.h"

#include "calc/InputCheck.h"
#include "model/Paths.h"
#include "model/RecordFile.h"

namespace vesklar::calc {

bool cutBlankLastSection(const std::filesystem::path& sectionFile) {
    auto file = RecordFile::open(sectionFile, SectionRecord::Size, RecordFile::Mode::ReadWrite);
    std::size_t records = file.count();
    if (records < 3) // record 0 and fewer than two sections
        return false;
    file.seek(records - 1);
    auto last = file.readRecord<SectionRecord>();
    if (!last.StartNode.empty() || !last.EndNode.empty())
        return false;
    file.seek(records - 1);
    file.truncate();
    file.close();
    return true;
}

int errorRecordCount(const std::filesystem::path& errorFile) {
    if (!fileExists(errorFile))
        return 0;
    return static_cast<int>(
        RecordFile::open(errorFile, ErrorRecord::Size, RecordFile::Mode::ReadOnly).count());
}

std::optional<int> findErrorSection(const std::vector<SectionRecord>& sections, const ErrorRecord& error) {
    auto matches = [&error](const SectionRecord& s) {
        return s.StartNode == error.StartNode && s.EndNode == error.EndNode;
    };
    int n = static_cast<int>(sections.size()) - 1;
    if (error.SectionNumber >= 1 && error.SectionNumber <= n && matches(sections[error.SectionNumber]))
        return error.SectionNumber;
    for (int k = 1; k <= n; ++k)
        if (matches(sections[k]))
            return k;
    return std::nullopt;
}

CalculationRunResult runCalculationSteps(CalcInputs inputs, const std::string& defaultValve,
                                         const CalculationRunHooks& hooks) {
    ProjectFiles files{inputs.projectPath};
    // The count comes from the file, not from what the window last knew.
    int count = sectionCount(files.sections());
    if (count > MaxCalculatedSections)
        return {CalculationOutcome::TooManySections, count};
    return checkAndCalculate(std::move(inputs), defaultValve, hooks);
}

CalculationRunResult checkAndCalculate(CalcInputs inputs, const std::string& defaultValve,
                                       const CalculationRunHooks& hooks) {
    ProjectFiles files{inputs.projectPath};
    // The cut and the input check change the sections: from here the stored results no longer
    // belong to them, whether or not the run gets as far as a calculation. This is written
    // before any file is replaced.
    GeneralRecord general = readRecordAt<GeneralRecord>(files.general(), 0);
    if (general.ResultsValid != 0) {
        general.ResultsValid = 0;
        writeRecordAt(files.general(), 0, general);
    }

    // The check's sections go on to the calculation in memory; the files are replaced once.
    CheckedProject checked = checkProject(inputs.projectPath, inputs.programDir, defaultValve,
                                          {hooks.status, hooks.closeErrorList}, true);
    const int count = checked.sections.count();
    if (checked.errors.count() > 0) {
        checked.commit();
        if (hooks.status)
            hooks.status(StatusFaultsFound);
        if (hooks.showErrorList)
            hooks.showErrorList();
        return {CalculationOutcome::FaultsFound, count};
    }

    inputs.status = hooks.status;
    if (CalculateChecked(inputs, general, checked) > 0) {
        if (hooks.showErrorList)
            hooks.showErrorList();
        return {CalculationOutcome::CalculatedWithWarnings, count};
    }
    return {CalculationOutcome::Calculated, count};
}

} // namespace vesklar::calc
