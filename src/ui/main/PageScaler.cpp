#include "ui/main/PageScaler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <vector>

#include "ui/common/TextFit.h"
#include "ui/main/FileHandlingPage.h"
#include "ui/main/GeneralDataPage.h"
#include "ui/main/GranskaPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/ProportionalLayout.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::ui {
namespace {

// Removes a widget's layout; its controls stay where they are until placed.
void dropLayout(QWidget* widget) {
    delete widget->layout();
}

void setPointSize(QWidget* widget, int size) {
    size = std::max(size, 1);
    if (widget->font().pointSize() == size)
        return;
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

layout::FontMetrics metricsOf(QWidget* page) {
    layout::FontMetrics m;
    m.labelHeight = QFontMetrics(page->font()).height();
    // The users box is the tallest single-line control the layout places.
    QComboBox probe;
    probe.setEditable(true);
    probe.setFont(page->font());
    m.editHeight = probe.sizeHint().height();
    const QFontMetrics font(page->font());
    m.textWidth = [font](const std::string& text) { return font.horizontalAdvance(QString::fromStdString(text)); };
    // What the controls add around their text, taken from the style at this font.
    // Probes are laid out 200 pixels wide; the text field is what is left of it. A text field keeps
    // margins of 2 a side and the cursor a pixel more.
    constexpr int Probe = 200;
    constexpr int FieldMargins = 4 + 2;
    QLineEdit edit;
    edit.setFont(page->font());
    m.editChrome = edit.minimumSizeHint().width() - QFontMetrics(edit.font()).maxWidth() + FieldMargins;
    {
        QStyleOptionComboBox option;
        option.initFrom(&probe);
        option.editable = true;
        option.rect = QRect(0, 0, Probe, m.editHeight);
        const QRect field =
            probe.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &probe);
        m.comboChrome = Probe - field.width() + FieldMargins;
    }
    {
        QSpinBox spin;
        spin.setFont(page->font());
        QStyleOptionSpinBox option;
        option.initFrom(&spin);
        option.rect = QRect(0, 0, Probe, m.editHeight);
        option.buttonSymbols = spin.buttonSymbols();
        option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp |
                             QStyle::SC_SpinBoxDown;
        option.frame = true;
        const QRect field =
            spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, &spin);
        m.spinChrome = Probe - field.width() + FieldMargins;
    }
    {
        QCheckBox check;
        check.setFont(page->font());
        m.checkChrome = check.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &check) +
                        check.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &check) + 2;
    }
    return m;
}

void place(QWidget* page, const layout::PageLayout& bounds) {
    for (const layout::Placed& p : bounds.controls) {
        auto* control = page->findChild<QWidget*>(QString::fromStdString(p.name));
        if (!control)
            continue;
        control->setGeometry(p.bounds.left, p.bounds.top, p.bounds.width, p.bounds.height);
    }
}

} // namespace

PageScaler::PageScaler(MainWindow& form) : QObject(&form), form_(form) {
    dropLayout(form.Filhantering);
    for (QWidget* group : {static_cast<QWidget*>(form.Filhantering->AnvGroupBox),
                           static_cast<QWidget*>(form.Filhantering->GroupBox6),
                           static_cast<QWidget*>(form.Filhantering->GroupBox12),
                           static_cast<QWidget*>(form.Filhantering->MaterialData)})
        dropLayout(group);
    // The water data's captions are placed by the name of the edit they stand before.
    if (auto* water = qobject_cast<QGridLayout*>(form.AllmIndata->Vattendata->layout()))
        for (int row = 0; row < water->rowCount(); ++row)
            if (QLayoutItem* caption = water->itemAtPosition(row, 0); caption && qobject_cast<QLabel*>(caption->widget()))
                if (QLayoutItem* edit = water->itemAtPosition(row, 1); edit && edit->widget())
                    caption->widget()->setObjectName(edit->widget()->objectName() + QStringLiteral("Label"));
    dropLayout(form.AllmIndata);
    for (QWidget* group : form.AllmIndata->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
        dropLayout(group);
    dropLayout(form.StrackInMatning);
    dropLayout(form.StrackInMatning->Panel3);
    for (QLabel* caption : form.StrackInMatning->GroupBox8->findChildren<QLabel*>())
        if (caption->text() == QStringLiteral("Max"))
            caption->setObjectName(QStringLiteral("MaxLabel"));
    for (QWidget* group : {form.StrackInMatning->GroupBox8, form.StrackInMatning->GroupBox9,
                           form.StrackInMatning->GroupBox10, form.StrackInMatning->GroupBox11})
        dropLayout(group);
    // The window may shrink below what the pages' own layouts would ask for.
    if (form.layout())
        form.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    if (form.centralWidget() && form.centralWidget()->layout())
        form.centralWidget()->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    form.setMinimumSize(layout::MinimumWindowWidth, layout::MinimumWindowHeight);
    form.installEventFilter(this);
    for (QWidget* page : {static_cast<QWidget*>(form.Filhantering), static_cast<QWidget*>(form.AllmIndata),
                          static_cast<QWidget*>(form.StrackInMatning), static_cast<QWidget*>(form.PageControl1)})
        page->installEventFilter(this);
    apply();
}

void PageScaler::apply() {
    if (applying_)
        return;
    applying_ = true;
    applyFonts();
    applyFilePage();
    applyGeneralPage();
    applySectionPage();
    applyReviewRows();
    applyTabWidths();
    applying_ = false;
}

bool PageScaler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && !applying_) {
        applying_ = true;
        if (watched == &form_ || watched == form_.PageControl1) {
            applyFonts();
            applyReviewRows();
            applyTabWidths();
        } else if (watched == form_.Filhantering) {
            applyFonts();
            applyFilePage();
        } else if (watched == form_.AllmIndata) {
            applyFonts();
            applyGeneralPage();
        } else if (watched == form_.StrackInMatning) {
            applySectionPage();
        }
        applying_ = false;
    }
    return QObject::eventFilter(watched, event);
}

void PageScaler::applyFonts() {
    // The pages without a font of their own follow the page control. The tab bar's style sheet
    // keeps it from taking a new font of its parent, so it is given its own.
    const int pageControlSize = layout::pageControlFontSize(form_.height());
    setPointSize(form_.PageControl1, pageControlSize);
    setPointSize(form_.PageControl1->tabBar(), pageControlSize);
    // Nor does the review page take it by itself; its grids follow the page.
    setPointSize(form_.Granska, pageControlSize);
    setPointSize(form_.Filhantering, layout::pageFontSize(form_.Filhantering->height()));
    setPointSize(form_.AllmIndata, layout::pageFontSize(form_.AllmIndata->height()));
}

void PageScaler::applyFilePage() {
    QWidget* page = form_.Filhantering;
    place(page, layout::filePage(page->width(), page->height(), metricsOf(page)));
}

void PageScaler::applyGeneralPage() {
    QWidget* page = form_.AllmIndata;
    place(page, layout::generalPage(page->width(), page->height(), metricsOf(page)));
}

void PageScaler::applySectionPage() {
    SectionInputPage* page = form_.StrackInMatning;
    const layout::PageLayout bounds = layout::sectionPage(page->width(), page->height(), metricsOf(page));
    // The panels first: the page's font follows the right panel's new height.
    place(page, bounds);
    setPointSize(page, layout::pageFontSize(page->Panel2->height()));
    place(page, layout::sectionPage(page->width(), page->height(), metricsOf(page)));
}

void PageScaler::applyReviewRows() {
    const int rowHeight = layout::gridRowHeight(std::max(form_.PageControl1->font().pointSize(), 1));
    for (QTableView* grid : {form_.Granska->StringGrid1, form_.Granska->StringGrid2})
        if (grid)
            grid->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void PageScaler::applyTabWidths() {
    QTabWidget* tabs = form_.PageControl1;
    QTabBar* bar = tabs->tabBar();
    // A caption is measured in the font the tabs are drawn in, with the padding the style keeps
    // beside it inside the tab.
    QStyleOptionTab option;
    option.initFrom(bar);
    option.shape = bar->shape();
    const int padding = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, bar);
    std::vector<int> captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions.push_back(shownTextWidth(bar->font(), tabs->tabText(i).remove(QLatin1Char('&'))) + padding);
    const int width = layout::tabWidth(tabs->width(), captions);
    const QString sheet = width > 0 ? QStringLiteral("QTabBar::tab { width: %1px; }").arg(width) : QString();
    if (tabs->tabBar()->styleSheet() != sheet)
        tabs->tabBar()->setStyleSheet(sheet);
}

} // namespace vesklar::ui
