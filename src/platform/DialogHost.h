#pragma once

class QDialog;

namespace vesklar::platform {

// Runs a modal dialog; true when it was accepted.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual bool exec(QDialog& dialog) = 0;
};

} // namespace vesklar::platform
