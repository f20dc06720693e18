#include <gtest/gtest.h>

#include <QTabWidget>

#include "ui/main/TForm1.h"

using vesklar::ui::TForm1;

TEST(MainWindow, CaptionAndSixPagesInOrder) {
    TForm1 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("VESKLAR - RÖRBERÄKNINGSPROGRAM Version 2.22"));
    auto* pages = form.findChild<QTabWidget*>("PageControl1");
    ASSERT_NE(pages, nullptr);
    const QStringList captions = {"Filhantering",      "Allmänna indata",    "Sträckinmatning",
                                  "Beräkning",         "Indata o Resultat", "Generella ändringar"};
    const QStringList names = {"Filhantering", "AllmIndata", "StrackInMatning", "Kalkyl", "Granska", "Generellt"};
    ASSERT_EQ(pages->count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    }
}
