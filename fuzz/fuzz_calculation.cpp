// The input check and the calculation on a damaged project: the input is the project's ".rd1"
// record followed by its ".rd2" file, with the sample registers beside it. Every run ends in
// success or a clean IoError, CalcError or ConversionError, and writes no non-finite float.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "FuzzSupport.h"
#include "RegisterTable.h"
#include "calc/InputCheck.h"
#include "calc/NetworkCalculation.h"
#include "model/Errors.h"
#include "model/Paths.h"
#include "model/Records.h"

namespace {
using namespace vesklar;
namespace fs = std::filesystem;

const fs::path& programFolder() {
    static const fs::path folder = [] {
        const fs::path dir = fuzz::scratchFolder() / "program";
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(fs::path(VESKLAR_SOURCE_DIR) / "data" / "registers")) {
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            tools::writeRegister(tools::parseRegisterTable(text.str(), entry.path().string()), dir);
        }
        return dir;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Beyond a few hundred sections a run only repeats what smaller ones show.
    if (size > GeneralRecord::Size + 300 * SectionRecord::Size)
        return 0;
    const fs::path& program = programFolder();
    const ProjectFiles project{fuzz::scratchFolder() / "Net"};
    const std::span<const std::uint8_t> all(data, size);
    const auto general = all.first(std::min(size, GeneralRecord::Size));
    const auto sections = all.subspan(general.size());
    fuzz::writeFile(project.general(), general);
    fuzz::writeFile(project.sections(), sections);
    std::error_code ec;
    fs::remove(project.errors(), ec);
    fs::remove(project.materials(), ec);
    const std::vector<std::uint8_t> generalBefore(general.begin(), general.end());
    const std::vector<std::uint8_t> sectionsBefore(sections.begin(), sections.end());

    try {
        if (calc::KontrolleraIndata(project.base, program, "Injust", {}) == 0) {
            calc::CalcInputs inputs;
            inputs.projectPath = project.base;
            inputs.programDir = program;
            calc::RunCalculation(inputs);
        }
    } catch (const IoError&) {
    } catch (const CalcError&) {
    } catch (const ConversionError&) {
    }
    fuzz::requireNoNewNonFinite<GeneralRecord>(generalBefore, fuzz::readFile(project.general()), ".rd1");
    fuzz::requireNoNewNonFinite<SectionRecord>(sectionsBefore, fuzz::readFile(project.sections()), ".rd2");
    fuzz::requireNoNewNonFinite<MaterialQuantityRecord>({}, fuzz::readFile(project.materials()), ".rmd");
    return 0;
}
