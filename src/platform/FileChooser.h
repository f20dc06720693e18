#pragma once

#include <QString>
#include <optional>

namespace vesklar::platform {

struct FileDialogOptions {
    QString title;
    QString folder;             // initial folder; empty = the platform's choice
    QString fileName;           // initial file name
    QString filter;             // e.g. "Indata filer (*.rd1);;Alla filer (*)"
    bool mustExist = false;     // only an existing file may be chosen
    bool confirmCreate = false; // ask before a name that does not exist is accepted
    QString acceptLabel;        // the accept button's text; empty = "Öppna" or "Spara"
};

// The open and save dialogs. nullopt when the user cancels.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> openFile(const FileDialogOptions& options) = 0;
    // Never asks before overwriting: the caller does that.
    virtual std::optional<QString> saveFile(const FileDialogOptions& options) = 0;
};

} // namespace vesklar::platform
