#pragma once

// Pipe registers (name + ".rrm") and valve registers (name + ".rvm") of the program folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/Records.h"

namespace vesklar {

enum class RegisterType { Pipe, Valve };

inline constexpr std::size_t MaxValveRegisterRows = 20;

// Capacities of the fields a register name is stored in.
inline constexpr std::size_t PipeNameCapacity = 10;
inline constexpr std::size_t ValveNameCapacity = 10;
inline constexpr std::size_t DefaultValveNameCapacity = 8;
inline constexpr std::size_t ControlValveNameCapacity = 15;

// The valve kinds, compared byte for byte.
inline const std::string KindThrottle = "Stryp";
inline const std::string KindDiff = "Diff";
inline const std::string KindFixedKv = "FastKv";
inline const std::string KindControl = "Styr";
inline const std::string KindShutOff = "Avst";

// The file of a register name, found as resolveExisting finds files; nullopt when the name is
// unsafe, empty or names no file.
std::optional<std::filesystem::path> registerFile(const std::filesystem::path& programDir,
                                                  const std::string& name, RegisterType type);

// Every whole row of a register file (IoError when it cannot be read).
std::vector<RegisterRecord> readRegister(const std::filesystem::path& file);

// The names for the five choice boxes, in the folder's order. A valve register that cannot be
// read in full is left out silently; a name that does not fit the field its box stores it in,
// or that Windows-1252 cannot write, is left out of that box.
struct RegisterLists {
    std::vector<std::string> pipes;          // every ".rrm"
    std::vector<std::string> throttleValves; // "Stryp", "Diff", "FastKv"
    std::vector<std::string> defaultValves;  // "Stryp", "FastKv"
    std::vector<std::string> controlValves;  // "Styr"
    std::vector<std::string> shutOffValves;  // "Avst"
};
RegisterLists listRegisters(const std::filesystem::path& programDir);

// Items of the pipe-dimension box: "0" then every row's dimension. nullopt = missing register.
std::optional<std::vector<std::string>> dimensionList(const std::filesystem::path& programDir,
                                                      const std::string& pipeMaterial);

// Items of the Kvs box: "0" then every row's Kvs with two decimals. nullopt = missing register.
std::optional<std::vector<std::string>> kvsList(const std::filesystem::path& programDir,
                                                const std::string& controlValve, bool decimalPointFlag);

// Info texts of a register's first row, cut to 60 characters, and its KvDrop with two decimals.
struct RegisterInfo {
    std::string line1;
    std::string line2;
    std::string kvText;
};
inline constexpr std::size_t RegisterInfoCapacity = 60;
std::optional<RegisterInfo> readRegisterInfo(const std::filesystem::path& programDir, const std::string& name,
                                             RegisterType type, bool decimalPointFlag);

} // namespace vesklar
