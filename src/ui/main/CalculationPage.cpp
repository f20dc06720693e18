/*
 * Builds the calculation page as a vertical column: the calculate button, a status label, a group
 * of four report check boxes, and a label listing print outcomes. A trailing stretch keeps them at
 * the top. The two setters replace a label's whole text and paint it before returning, so a long
 * calculation can show its progress without going back to the event loop.
 */
#include "ui/main/CalculationPage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesklar::ui {

CalculationPage::CalculationPage(QWidget* parent) : QWidget(parent) {
    setObjectName("Kalkyl");
    auto* layout = new QVBoxLayout(this);
    Beraekna = new QPushButton(QStringLiteral("&Beräkna"), this);
    Beraekna->setObjectName("Beraekna");
    Aktion = new QLabel(this);
    Aktion->setObjectName("Aktion");
    PrintGroup = new QGroupBox(QStringLiteral("Utskrift på skrivare"), this);
    PrintGroup->setObjectName("PrintGroup");
    auto* print = new QVBoxLayout(PrintGroup);
    // Object names and captions pair by index with targets below. The loop stores each new box
    // through the matching pointer, so both arrays must keep the same order and four entries.
    const std::pair<const char*, const char*> boxes[] = {{"CheckBox1", "Resultat"},
                                                         {"CheckBox2", "Indata"},
                                                         {"MtrlCheckBox", "Materialmängd"},
                                                         {"VentilFortCheckBox", "Ventilförteckning"}};
    QCheckBox** targets[] = {&CheckBox1, &CheckBox2, &MtrlCheckBox, &VentilFortCheckBox};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(boxes[i].second), PrintGroup);
        box->setObjectName(boxes[i].first);
        print->addWidget(box);
        *targets[i] = box;
    }
    layout->addWidget(Beraekna);
    layout->addWidget(Aktion);
    layout->addWidget(PrintGroup);
    Utskrifter = new QLabel(this);
    Utskrifter->setObjectName("Utskrifter");
    // Plain text, so a report outcome line is shown literally and never read as markup.
    Utskrifter->setTextFormat(Qt::PlainText);
    Utskrifter->setWordWrap(true);
    layout->addWidget(Utskrifter);
    layout->addStretch();
}

void CalculationPage::setReportOutcomes(const QStringList& lines) {
    Utskrifter->setText(lines.join(QLatin1Char('\n')));
    // repaint draws now; update would wait for an event loop turn that does not come during the
    // run.
    Utskrifter->repaint();
}

void CalculationPage::setStatus(const QString& text) {
    Aktion->setText(text);
    Aktion->repaint();
}

} // namespace vesklar::ui
