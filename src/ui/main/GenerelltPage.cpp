/*
 * Builds a form with a material choice and an existing-pipe box, and merges pipe material names
 * into that box without losing what it shows.
 */
#include "ui/main/GenerelltPage.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

#include "ui/main/Controls.h"

namespace vesklar::ui {

GenerelltPage::GenerelltPage(QWidget* parent) : QWidget(parent) {
    setObjectName("Generellt");
    auto* form = new QFormLayout(this);
    ValMtrlComboBox = new QComboBox(this);
    ValMtrlComboBox->setObjectName("ValMtrlComboBox");
    BefRorComboBox = newChoiceBox(this, "BefRorComboBox", 10);
    form->addRow(QStringLiteral("Välj"), ValMtrlComboBox);
    form->addRow(QStringLiteral("Befintligt rör"), BefRorComboBox);
}

// Signals stay blocked while items are added. The shown text is saved and put back, and the index
// moves to the item matching it exactly, or to -1 when none does.
void GenerelltPage::addPipeMaterials(const std::vector<std::string>& materials) {
    const QSignalBlocker blocker(BefRorComboBox);
    const QString text = BefRorComboBox->currentText();
    for (const auto& material : materials) {
        const QString name = toQt(material);
        bool present = false;
        for (int i = 0; i < std::min(BefRorComboBox->count(), 51) && !present; ++i)
            present = BefRorComboBox->itemText(i) == name;
        if (!present)
            BefRorComboBox->addItem(name);
    }
    BefRorComboBox->setCurrentIndex(
        BefRorComboBox->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    BefRorComboBox->setEditText(text);
}

} // namespace vesklar::ui
