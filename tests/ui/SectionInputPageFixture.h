#pragma once

// A main window with a project open on the section page, and registers with info texts.

#include <QApplication>
#include <QToolButton>

#include "ui/MainWindowFixture.h"
#include "ui/main/SectionInputPage.h"

namespace vesklar::test {

class SectionInputPageFixture : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        std::vector<RegisterRecord> valve(2);
        valve[0].KvDrop = 1.25f;
        valve[0].InfoLine1 = "Injusteringsventil DN15-20";
        valve[0].InfoLine2 = "Tillverkare AB";
        writeRegisterFile(programDir.path(), "Strypa.rvm", valve, "Stryp");
        valve[0].KvDrop = 4.0f;
        valve[0].InfoLine1 = "Kulventil";
        writeRegisterFile(programDir.path(), "Kula.rvm", valve, "Avst");
        std::vector<RegisterRecord> control(2);
        control[0].Kvs = 0.63f;
        control[1].Kvs = 1.6f;
        control[0].InfoLine1 = "Styrventil tvåvägs";
        control[0].InfoLine2 = "PN16";
        writeRegisterFile(programDir.path(), "Regla.rvm", control, "Styr");
        std::vector<RegisterRecord> pipe(3);
        for (int i = 0; i < 3; ++i)
            pipe[i].Dimension = static_cast<std::int16_t>(std::array{15, 18, 22}[i]);
        pipe[0].InfoLine1 = "Koppar hårt";
        pipe[0].InfoLine2 = "EN 1057";
        writeRegisterFile(programDir.path(), "Cu.rrm", pipe);
    }

    // Opens a project of the given sections (results marked valid) on the section page, which
    // shows the last section.
    ProjectFiles openOnSectionPage(const std::vector<SectionRecord>& sections, bool decimalPointFlag = true,
                                   GeneralRecord g = defaultGeneral()) {
        g.ResultsValid = 1;
        const auto net = writeNet(sections, g);
        start({path(net.general())}, decimalPointFlag);
        showPage(ui::MainWindow::SectionPage);
        return net;
    }
    // Sections 1-2, 2-3, ... of the given count.
    static std::vector<SectionRecord> chain(int count) {
        std::vector<SectionRecord> sections;
        for (int k = 1; k <= count; ++k)
            sections.push_back(makeSection(std::to_string(k), std::to_string(k + 1), "Stal", 10.0f * k));
        return sections;
    }

    ui::SectionInputPage* page() { return form->StrackInMatning; }
    // Shows section k as browsing would.
    void show(int k) {
        state().CurrentSection = k;
        page()->LaesFraanStrackFil();
        page()->Uppfriska();
    }
    std::vector<SectionRecord> stored(const ProjectFiles& net) {
        return readAllRecords<SectionRecord>(net.sections());
    }

    // The user's pick from a choice box's list.
    static void pick(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_NE(index, -1) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->textActivated(text);
    }
    // Moves the focus as a tab or a click would and lets the queued focus returns run.
    static void focusOn(QWidget* widget) {
        widget->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static std::vector<QString> strings(std::initializer_list<const char*> texts) {
        std::vector<QString> out;
        for (const char* t : texts)
            out.push_back(QString::fromUtf8(t));
        return out;
    }
};

} // namespace vesklar::test
