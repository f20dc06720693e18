// Writes the fuzz targets' first inputs with the project's own code: records of a new project,
// the sample registers, the example project and a few number texts.
//
//   vesklar_fuzz_seeds <corpus-folder> <source-folder>

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "ProjectTable.h"
#include "RegisterTable.h"
#include "model/Records.h"

namespace {
namespace fs = std::filesystem;
using namespace vesklar;

// Creates the parent folder first so each corpus subfolder exists, and truncates any file already
// there.
void write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string text(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Prefixes the encoded record with one tag byte; the records target takes its first byte modulo 6
// to pick the type, so 0 is GeneralRecord, 1 SectionRecord, 2 ErrorRecord, 4 RegisterRecord and 5
// UserRecord.
template <class R> std::vector<std::uint8_t> tagged(std::uint8_t tag, const R& record) {
    std::vector<std::uint8_t> out{tag};
    const auto bytes = encodeRecord(record);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    // Exits with 2 on a wrong argument count, and with 1 on any std::exception below.
    if (argc != 3) {
        std::cerr << "usage: vesklar_fuzz_seeds <corpus-folder> <source-folder>\n";
        return 2;
    }
    const fs::path corpus = argv[1];
    const fs::path source = argv[2];
    try {
        // The work folder holds the project and register files written on the way; it is removed
        // only once every seed is written.
        const fs::path work = corpus / "work";
        fs::create_directories(work);

        const auto example = tools::parseProjectTable(text(source / "examples" / "Villa.txt"), "Villa.txt");
        const ProjectFiles villa = tools::writeProject(example, work / "Villa");
        std::vector<std::uint8_t> project = readAll(villa.general());
        const auto sections = readAll(villa.sections());
        // The calculation seed is the .rd1 bytes followed by the .rd2 bytes, the layout the
        // calculation target splits at GeneralRecord::Size.
        project.insert(project.end(), sections.begin(), sections.end());
        write(corpus / "calculation" / "villa", project);
        // A short chain: the general record and the first three records of the section file.
        std::vector<std::uint8_t> small(project.begin(),
                                        project.begin() + long(GeneralRecord::Size + 4 * SectionRecord::Size));
        write(corpus / "calculation" / "villa-kort", small);

        write(corpus / "records" / "general", tagged(0, example.general));
        write(corpus / "records" / "section", tagged(1, example.sections.front()));
        write(corpus / "records" / "blank", tagged(1, SectionRecord::blank("Stal", 50)));
        ErrorRecord error;
        error.StartNode = "12";
        error.EndNode = "1";
        error.Message = "Startnumret finns redan";
        write(corpus / "records" / "error", tagged(2, error));
        write(corpus / "records" / "user", tagged(5, UserRecord{}));

        int n = 0;
        for (const auto& entry : fs::directory_iterator(source / "data" / "registers")) {
            const fs::path file =
                tools::writeRegister(tools::parseRegisterTable(text(entry.path()), entry.path().string()), work);
            // Register seeds start with byte 0, which is even and so takes the register-file
            // branch of the registers target; the users seed below starts with 1, which is odd and
            // takes the users-file branch.
            std::vector<std::uint8_t> reg{0};
            const auto bytes = readAll(file);
            reg.insert(reg.end(), bytes.begin(), bytes.end());
            write(corpus / "registers" / ("register" + std::to_string(n)), reg);
            std::vector<std::uint8_t> rec{4};
            // Only the first RegisterRecord::Size bytes go into the records seed, at most one
            // record, behind tag 4.
            rec.insert(rec.end(), bytes.begin(), bytes.begin() + long(std::min(bytes.size(), RegisterRecord::Size)));
            // n is incremented only here, after both names, so registerN in both corpus folders
            // comes from the same register file.
            write(corpus / "records" / ("register" + std::to_string(n++)), rec);
        }
        UserRecord user;
        user.UserName = "Åsa";
        user.LastFolder = "/home/åsa/projekt";
        std::vector<std::uint8_t> users{1};
        const auto u = encodeRecord(user);
        users.insert(users.end(), u.begin(), u.end());
        write(corpus / "registers" / "users", users);

        n = 0;
        // The number texts go in without a terminating zero; they cover a comma as decimal sign,
        // exponents, surrounding spaces and 32767, the largest int16_t.
        for (const char* number : {"12.5", "-0,75", "1E20", "6.02e-23", "1500", "  3 ", "0.1", "32767"})
            write(corpus / "numbers" / ("n" + std::to_string(n++)), std::vector<std::uint8_t>(number, number + std::strlen(number)));
        const std::string latin = "Sträcka Ekbacken €–ŽÿŒ";
        write(corpus / "win1252" / "text", std::vector<std::uint8_t>(latin.begin(), latin.end()));
        // All 256 byte values in order, so the Windows-1252 round trip meets every byte at least
        // once.
        std::vector<std::uint8_t> every(256);
        for (int i = 0; i < 256; ++i)
            every[i] = static_cast<std::uint8_t>(i);
        write(corpus / "win1252" / "every-byte", every);
        fs::remove_all(work);
    } catch (const std::exception& e) {
        std::cerr << "vesklar_fuzz_seeds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
