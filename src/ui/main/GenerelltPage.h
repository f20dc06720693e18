#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QComboBox;

namespace vesklar::ui {

// The page of general changes of material and dimension.
class GenerelltPage : public QWidget {
    Q_OBJECT
public:
    explicit GenerelltPage(QWidget* parent);

    QComboBox* ValMtrlComboBox = nullptr;
    QComboBox* BefRorComboBox = nullptr;

    // Adds each pipe material not yet among the list's first 51 entries.
    void addPipeMaterials(const std::vector<std::string>& materials);
};

} // namespace vesklar::ui
