// Register files and the users file as another program may have left them: any bytes are read
// without a crash, and a damaged file is an IoError, never a wrong value on the way out.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "model/Errors.h"
#include "model/Registers.h"
#include "model/UsersFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesklar;
    if (size == 0)
        return 0;
    const auto folder = fuzz::scratchFolder();
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            std::filesystem::remove(folder / "Custom.rui");
            fuzz::writeFile(folder / "Fuzz.rrm", bytes);
            fuzz::writeFile(folder / "Fuzz.rvm", bytes);
            (void)readRegister(folder / "Fuzz.rvm");
            (void)listRegisters(folder);
            (void)dimensionList(folder, "Fuzz");
            (void)kvsList(folder, "Fuzz", true);
            (void)readRegisterInfo(folder, "Fuzz", RegisterType::Pipe, false);
            (void)readRegisterInfo(folder, "Fuzz", RegisterType::Valve, true);
        } else {
            const auto users = usersFilePath(folder);
            fuzz::writeFile(users, bytes);
            for (const std::string& name : openOrCreateUsersFile(users)) {
                (void)findUser(users, name);
                (void)lastFolderOf(users, name);
            }
            std::string stored;
            (void)addUser(users, "Åsa Öberg", "/tmp/projekt", &stored);
            (void)storeLastFolder(users, stored, "/tmp/annat");
        }
    } catch (const IoError&) {
    }
    return 0;
}
