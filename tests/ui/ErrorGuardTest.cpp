// The error guard of the handlers a user triggers: every error ends the handler with a Swedish
// message and the program goes on.

#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <system_error>

#include "model/Errors.h"
#include "platform/ErrorGuard.h"
#include "reports/ReportPrinter.h"
#include "ui/Scripted.h"

namespace vesklar::test {
namespace {

// Each case throws one kind of error inside runGuarded. The guard must return false and stop the
// handler before the line after the throw. It must show exactly one message with the given text,
// and only an input error may beep, once.
TEST(ErrorGuard, EveryErrorEndsTheHandlerWithASwedishMessage) {
    struct Case {
        const char* name;
        std::function<void()> raise;
        const char* message;
        int beeps;
    };
    const Case cases[] = {
        {"file", [] { throw IoError("Net.rd2", "Permission denied"); }, "In/ut-fel: Net.rd2: Permission denied", 0},
        {"number", [] { throw ConversionError("12a"); }, "'12a' är inget giltigt tal", 0},
        {"calculation", [] { throw CalcError("division med noll"); }, "Beräkningsfel: division med noll", 0},
        {"input", [] { throw InputError("Längden får inte vara negativ"); }, "Längden får inte vara negativ", 1},
        {"print", [] { throw reports::PrintError("Ingen skrivare finns"); }, "Ingen skrivare finns", 0},
        {"memory", [] { throw std::bad_alloc(); }, "Minnet räckte inte till. Åtgärden avbröts.", 0},
        {"anything else", [] { throw std::out_of_range("vector::at"); },
         "Oväntat fel, åtgärden avbröts: vector::at", 0},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case's name to any failure inside this loop pass.
        SCOPED_TRACE(c.name);
        // A fresh prompter for each case, so its messages and beeps count only that case.
        ScriptedPrompter prompter;
        bool after = false;
        EXPECT_FALSE(platform::runGuarded(prompter, [&] {
            c.raise();
            after = true;
        }));
        EXPECT_FALSE(after);
        EXPECT_EQ(prompter.messages(), std::vector<QString>{QString::fromUtf8(c.message)});
        EXPECT_EQ(prompter.beeps(), c.beeps);
    }
    // A handler that throws nothing makes runGuarded return true, and nothing at all reaches the
    // prompter's log.
    ScriptedPrompter quiet;
    EXPECT_TRUE(platform::runGuarded(quiet, [] {}));
    EXPECT_TRUE(quiet.log.empty());
}

} // namespace
} // namespace vesklar::test
