#pragma once

#include <QString>

namespace vesklar::platform {

// Starts a program or opens a document with its associated application; false on failure.
class Shell {
public:
    virtual ~Shell() = default;
    virtual bool startProgram(const QString& path) = 0;
    virtual bool openDocument(const QString& path) = 0;
};

} // namespace vesklar::platform
