/*
 * Reads record 0 of the general file leniently, rewrites one flag in it, and builds the text shown
 * when a project's file version does not fit this program.
 */
#include "model/GeneralFile.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "model/Errors.h"
#include "model/RecordFile.h"

namespace vesklar {

GeneralRecord readGeneralLenient(const std::filesystem::path& file) {
    std::error_code ec;
    // An error from this check counts as no folder, and the open below then reports the failure.
    if (std::filesystem::is_directory(file, ec))
        throw IoError(file.string(), "is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw IoError(file.string(), std::strerror(errno));
    std::array<std::uint8_t, GeneralRecord::Size> bytes{};
    // A short read leaves the rest of the zero-filled buffer as it was, so an empty file decodes
    // with every field 0.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return decodeRecord<GeneralRecord>(bytes);
}

std::string fileVersionRefusalText(int fileVersion) {
    return "Filen är skapad av programversion " + std::to_string(fileVersion) +
           ".x. Konvertering till denna programversion " + ProgramVersion +
           " behövs. Använd medföljande konverteringsprogram. Se manual";
}

void storeResultsValid(const std::filesystem::path& file, bool valid) {
    GeneralRecord general = readGeneralLenient(file);
    // Read, change, write back: every other field of record 0 is written back as it was read.
    general.ResultsValid = valid ? 1 : 0;
    writeRecordAt(file, 0, general);
}

} // namespace vesklar
