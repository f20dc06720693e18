#include "calc/CheckAndCalculate.h"

#include "calc/InputCheck.h"
#include "calc/StoredSections.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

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

namespace {

// matches(k): section k has the error's start and end node.
template <class Matches> std::optional<int> findSection(int n, const ErrorRecord& error, Matches matches) {
    if (error.SectionNumber >= 1 && error.SectionNumber <= n && matches(error.SectionNumber))
        return error.SectionNumber;
    for (int k = 1; k <= n; ++k)
        if (matches(k))
            return k;
    return std::nullopt;
}

} // namespace

std::optional<int> findErrorSection(const std::vector<SectionRecord>& sections, const ErrorRecord& error) {
    return findSection(static_cast<int>(sections.size()) - 1, error, [&](int k) {
        const SectionRecord& s = sections[static_cast<std::size_t>(k)];
        return s.StartNode == error.StartNode && s.EndNode == error.EndNode;
    });
}

ErrorSectionSearch findErrorSection(const std::filesystem::path& sectionFile, const ErrorRecord& error) {
    const StoredSections sections = StoredSections::read(sectionFile);
    // Compared as the decoded records would compare them: the node texts decoded, a text at a time.
    std::string text;
    auto sameNode = [&text](std::string_view stored, const std::string& node) {
        win1252::assignDecoded(text, stored);
        return text == node;
    };
    return {findSection(sections.count(), error,
                        [&](int k) {
                            return sameNode(sections.startNode(k), error.StartNode) &&
                                   sameNode(sections.endNode(k), error.EndNode);
                        }),
            sections.count()};
}

CalculationRunResult runCalculationSteps(CalcInputs inputs, const std::string& defaultValve,
                                         const CalculationRunHooks& hooks) {
    ProjectFiles files{inputs.projectPath};
    // The count comes from the file, not from what the window last knew.
    int count = sectionCount(files.sections());
    if (count > MaxSections)
        return {CalculationOutcome::TooManySections, count};
    return checkAndCalculate(std::move(inputs), defaultValve, hooks);
}

CalculationRunResult checkAndCalculate(CalcInputs inputs, const std::string& defaultValve,
                                       const CalculationRunHooks& hooks) {
    const RunFilePaths files(ProjectFiles{inputs.projectPath});
    // The cut and the input check change the sections: from here the stored results no longer
    // belong to them, whether or not the run gets as far as a calculation. This is written
    // before any file is replaced.
    StoredGeneral general = StoredGeneral::read(files.general);
    general.markResultsNotValid(files.general);

    // The check's sections go on to the calculation in memory; the files are replaced once.
    CheckedProject checked =
        checkProject(files, inputs.programDir, defaultValve, {hooks.status, hooks.closeErrorList}, true);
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
