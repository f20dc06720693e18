/*
 * Finds, reads and lists the register files in the program folder: pipe registers end in ".rrm"
 * and valve registers in ".rvm". registerFile turns a name into an existing file path, and
 * readRegister reads every row of that file and rejects any row with a number that is not finite.
 * The list and info functions build their choices from those rows. listRegisters sorts valve
 * registers by the kind text in their first record and keeps only names that fit the stored text
 * field once encoded in Windows-1252.
 */
#include "model/Registers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/Errors.h"
#include "model/NumberText.h"
#include "model/Paths.h"
#include "model/RecordFile.h"
#include "model/Win1252.h"

namespace vesklar {
namespace {

const char* extensionOf(RegisterType type) {
    return type == RegisterType::Pipe ? ".rrm" : ".rvm";
}

// A name is listed only if every character has a Windows-1252 form and its encoded length is
// within the field's capacity, so it can be stored in a record's text field later.
bool fits(const std::string& name, std::size_t capacity) {
    return win1252::representable(name) && win1252::length(name) <= capacity;
}

// Lower-case extension test, so "STAL.RRM" copied from Windows is listed too.
bool hasExtension(const std::filesystem::path& file, const char* ext) {
    return win1252::toLower(file.extension().string()) == ext;
}

// A value that is not finite would be carried into sizes, pressures and files: the register is
// damaged, and said so by name.
void checkFinite(const RegisterRecord& row, const std::filesystem::path& file, std::size_t index) {
    // Dimension is an integer and needs no check. The row in the message counts from one, so index
    // 0 is reported as "rad 1".
    for (float value : {row.InnerDiameter, row.Kvs, row.KvMin, row.KvMax, row.KvDrop, row.FlowMin,
                        row.FlowMax, row.DiffPressureMin, row.DiffPressureMax, row.KvFixed, row.MaxGradient,
                        row.Roughness, row.BendZeta})
        if (!std::isfinite(value))
            throw IoError(file.string(), "registret är skadat: rad " + std::to_string(index + 1) +
                                             " har ett värde som inte är ett ändligt tal");
}

} // namespace

std::optional<std::filesystem::path> registerFile(const std::filesystem::path& programDir,
                                                  const std::string& name, RegisterType type) {
    // An unsafe name gives no path instead of an error, so callers treat it like a register that
    // is not there.
    if (!isSafeFileName(name))
        return std::nullopt;
    return resolveExisting(programDir / (name + extensionOf(type)));
}

std::vector<RegisterRecord> readRegister(const std::filesystem::path& file) {
    auto rows = readAllRecords<RegisterRecord>(file);
    for (std::size_t i = 0; i < rows.size(); ++i)
        checkFinite(rows[i], file, i);
    return rows;
}

RegisterLists listRegisters(const std::filesystem::path& programDir) {
    RegisterLists lists;
    std::error_code ec;
    // A folder that cannot be read, or an error partway through, ends the loop quietly and returns
    // whatever was gathered so far.
    for (std::filesystem::directory_iterator it(programDir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const auto& file = it->path();
        std::string name = file.stem().string();
        // Pipe registers are listed by file name alone and are never opened.
        if (hasExtension(file, ".rrm")) {
            if (fits(name, PipeNameCapacity))
                lists.pipes.push_back(name);
            continue;
        }
        if (!hasExtension(file, ".rvm"))
            continue;
        // Only the first record is read. A file too short to hold one, or one that cannot be
        // opened, is left out of every list.
        RegisterRecord first;
        try {
            auto f = RecordFile::open(file, RegisterRecord::Size, RecordFile::Mode::ReadOnly);
            first = f.readRecord<RegisterRecord>();
        } catch (const IoError&) {
            continue;
        }
        const std::string& kind = first.ValveKind;
        // One valve register can go into several lists. For example, a throttle register whose
        // name fits both capacities goes into throttleValves and defaultValves.
        if ((kind == KindThrottle || kind == KindDiff || kind == KindFixedKv) &&
            fits(name, ValveNameCapacity))
            lists.throttleValves.push_back(name);
        if ((kind == KindThrottle || kind == KindFixedKv) && fits(name, DefaultValveNameCapacity))
            lists.defaultValves.push_back(name);
        if (kind == KindControl && fits(name, ControlValveNameCapacity))
            lists.controlValves.push_back(name);
        if (kind == KindShutOff && fits(name, ValveNameCapacity))
            lists.shutOffValves.push_back(name);
    }
    return lists;
}

std::optional<std::vector<std::string>> dimensionList(const std::filesystem::path& programDir,
                                                      const std::string& pipeMaterial) {
    auto file = registerFile(programDir, pipeMaterial, RegisterType::Pipe);
    if (!file)
        return std::nullopt;
    // The "0" entry comes first, so item i + 1 is register row i.
    std::vector<std::string> items{"0"};
    for (const auto& row : readRegister(*file))
        items.push_back(std::to_string(row.Dimension));
    return items;
}

std::optional<std::vector<std::string>> kvsList(const std::filesystem::path& programDir,
                                                const std::string& controlValve, bool decimalPointFlag) {
    auto file = registerFile(programDir, controlValve, RegisterType::Valve);
    if (!file)
        return std::nullopt;
    std::vector<std::string> items{"0"};
    for (const auto& row : readRegister(*file))
        items.push_back(formatFixed(row.Kvs, 2, decimalPointFlag));
    return items;
}

std::optional<RegisterInfo> readRegisterInfo(const std::filesystem::path& programDir, const std::string& name,
                                             RegisterType type, bool decimalPointFlag) {
    auto file = registerFile(programDir, name, type);
    if (!file)
        return std::nullopt;
    // Only the first row is read and checked; an empty register is an IoError from readRecordAt.
    auto first = readRecordAt<RegisterRecord>(*file, 0);
    checkFinite(first, *file, 0);
    return RegisterInfo{win1252::fit(first.InfoLine1, RegisterInfoCapacity),
                        win1252::fit(first.InfoLine2, RegisterInfoCapacity),
                        formatFixed(first.KvDrop, 2, decimalPointFlag)};
}

} // namespace vesklar
