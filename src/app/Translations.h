#pragma once

#include <QString>

class QTranslator;

namespace vesklar::app {

// Loads Qt's own Swedish texts (file chooser, print dialog, standard buttons) from the folder
// given, by default Qt's translations folder. False when no Swedish file is there; the dialogs
// then stay in English.
bool loadQtSwedish(QTranslator& translator, const QString& folder = {});

} // namespace vesklar::app
