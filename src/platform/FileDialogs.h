#pragma once

#include <QFileDialog>
#include <memory>

#include "platform/FileChooser.h"

namespace vesklar::platform {

// The program's open or save dialog as it is shown: Qt's own dialog (the same on every desktop),
// with Swedish labels and file types, and columns wide enough for their texts. The dialog widens
// itself once it is shown and once its folder is read, so no size, date or name is cut.
std::unique_ptr<QFileDialog> buildFileDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode,
                                             QWidget* parent = nullptr);

} // namespace vesklar::platform
