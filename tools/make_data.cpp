// Build-time helper: turns the readable tables under data/ into the binary files the program reads.
//   vesklar_make_data registers <out-dir> <table.txt>...
//   vesklar_make_data project <out-base> <table.txt>     writes out-base.rd1 and out-base.rd2
//   vesklar_make_data heatloss <out.tdi> <table.txt>     writes a heat-loss room file

#include <fstream>
#include <iostream>
#include <sstream>

#include "HeatLossTable.h"
#include "ProjectTable.h"
#include "RegisterTable.h"

namespace {

// Reads the whole file unchanged in binary mode. A file that cannot be opened throws, and main
// reports it with exit code 1.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot be read");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Exit codes: 0 on success, 2 for usage or an unknown command, 1 for any exception from reading,
// parsing or writing.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: vesklar_make_data registers <out-dir> <table.txt>...\n"
                     "       vesklar_make_data project <out-base> <table.txt>\n"
                     "       vesklar_make_data heatloss <out.tdi> <table.txt>\n";
        return 2;
    }
    std::string command = argv[1];
    try {
        if (command == "registers") {
            std::filesystem::create_directories(argv[2]);
            // Tables are parsed and written one at a time. If a table fails, the files already
            // written stay in place and the remaining tables are skipped.
            for (int i = 3; i < argc; ++i) {
                auto table = vesklar::tools::parseRegisterTable(readText(argv[i]), argv[i]);
                vesklar::tools::writeRegister(table, argv[2]);
            }
            return 0;
        }
        // With an argument count other than 4, this falls through to the unknown-command message.
        if (command == "project" && argc == 4) {
            std::filesystem::path base = argv[2];
            // A bare base such as "demo" has no parent path, so nothing is created and the files
            // go to the current directory.
            if (base.has_parent_path())
                std::filesystem::create_directories(base.parent_path());
            auto table = vesklar::tools::parseProjectTable(readText(argv[3]), argv[3]);
            vesklar::tools::writeProject(table, base);
            return 0;
        }
        if (command == "heatloss" && argc == 4) {
            std::filesystem::path file = argv[2];
            if (file.has_parent_path())
                std::filesystem::create_directories(file.parent_path());
            vesklar::tools::writeHeatLossFile(vesklar::tools::parseHeatLossTable(readText(argv[3]), argv[3]), file);
            return 0;
        }
        std::cerr << "unknown command '" << command << "'\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "vesklar_make_data: " << e.what() << "\n";
        return 1;
    }
}
