#pragma once

#include <QLabel>

namespace vesklar::ui {

// A one-line label that takes a smaller font, down to 6 points, when its text is wider than the
// label, as the reports print a long path: a long project path shows whole in a narrow window.
class FittingLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittingLabel(const QString& text, QWidget* parent);

    // As narrow as a short text needs: the text fits itself to the room it is given.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fit();
    bool fitting_ = false;
};

} // namespace vesklar::ui
