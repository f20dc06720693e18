// The program's open and save dialogs as they are shown: Swedish throughout, and columns that
// hold their texts whole.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "platform/FileDialogs.h"
#include "support/TempDir.h"

namespace vesklar::test {
namespace {

using platform::FileDialogOptions;

// Qt's dialogs speak Swedish through the translators the test entry installs as main() does.
class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // A project folder as an engineer keeps it: a long project name, a file of 75 KiB and
        // one of 1.5 MiB, a folder, and a file of the heat-loss program.
        write("Villa Björkängen etapp 2.rd1", 77000);
        write("Villa Björkängen etapp 2.rd2", 1536000);
        write("Villa Björkängen etapp 2.tdi", 5154 * 40);
        std::filesystem::create_directory(folder / "Äldre versioner");
    }
    void write(const std::string& name, int bytes) {
        writeBytes(folder / name, std::vector<std::uint8_t>(static_cast<std::size_t>(bytes), 0x20));
        // A date in December, whose short text is among the longest.
        QFile file(QString::fromStdString((folder / name).string()));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(23, 0, 33)), QFileDevice::FileModificationTime);
    }
    FileDialogOptions options(const char* title, const char* filter) const {
        FileDialogOptions o;
        o.title = QString::fromUtf8(title);
        o.filter = QString::fromUtf8(filter);
        o.folder = QString::fromStdString(folder.path().string());
        o.mustExist = true;
        return o;
    }
    // The dialog shown, with its folder read and its rows filled in.
    std::unique_ptr<QFileDialog> shown(const FileDialogOptions& o, QFileDialog::AcceptMode mode) {
        auto dialog = platform::buildFileDialog(o, mode);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QTreeView* view = tree(*dialog);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QModelIndex root = view->rootIndex();
            if (view->model()->rowCount(root) < 2) // the folder and a file at least
                return false;
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                if (view->model()->index(r, 3, root).data().toString().isEmpty())
                    return false;
            return true;
        }));
        // The dialog fits itself after the folder is read.
        QTest::qWait(50);
        return dialog;
    }
    static QTreeView* tree(QFileDialog& dialog) {
        return dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    }

    TempDir folder;
};

// Every text the dialog shows: labels, buttons and their tips, places, headers and cells.
QStringList shownTexts(QFileDialog& dialog) {
    QStringList texts;
    for (auto* label : dialog.findChildren<QLabel*>())
        if (label->isVisible())
            texts << label->text();
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisible())
            texts << button->text() << button->toolTip();
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        if (!view->isVisible() || qobject_cast<QHeaderView*>(view))
            continue;
        const QAbstractItemModel* model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int c = 0; c < model->columnCount(root); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(root); ++r)
            for (int c = 0; c < model->columnCount(root); ++c)
                texts << model->index(r, c, root).data().toString();
    }
    texts.removeAll(QString());
    return texts;
}

TEST_F(FileDialogs, SpeakSwedish) {
    struct Case {
        const char* title;
        QFileDialog::AcceptMode mode;
        const char* acceptLabel;
        const char* acceptShown;
    } cases[] = {
        {"Öppna", QFileDialog::AcceptOpen, "", "&Öppna"},
        {"Spara som", QFileDialog::AcceptSave, "", "&Spara"},
        {"Radera", QFileDialog::AcceptOpen, "Radera", "Radera"},
    };
    const QStringList english = {"Look in:",
                                 "Computer",
                                 "unknown",
                                 "Cancel",
                                 "&Open",
                                 "Open",
                                 "&Save",
                                 "Name",
                                 "Size",
                                 "Type",
                                 "Date Modified",
                                 "Files of type:",
                                 "File &name:",
                                 "Back",
                                 "Forward",
                                 "Parent Directory",
                                 "Create New Folder",
                                 "List View",
                                 "Detail View",
                                 "Folder",
                                 "Drive"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto o = options(c.title, "Indata filer (*.rd1);;Alla filer (*)");
        o.acceptLabel = QString::fromUtf8(c.acceptLabel);
        auto dialog = shown(o, c.mode);
        dialog->selectNameFilter(QStringLiteral("Alla filer (*)"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return tree(*dialog)->model()->rowCount(tree(*dialog)->rootIndex()) >= 4; }));
        const QStringList texts = shownTexts(*dialog);
        for (const QString& word : english)
            EXPECT_FALSE(texts.contains(word)) << word.toStdString() << " is shown";
        EXPECT_TRUE(texts.contains(QStringLiteral("Leta i:")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Dator"))) << "the first place of the sidebar";
        EXPECT_TRUE(texts.contains(QStringLiteral("Avbryt")));
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.acceptShown)));
        for (const char* type : {"RD1-fil", "RD2-fil", "TDI-fil", "Filmapp"})
            EXPECT_TRUE(texts.contains(QString::fromLatin1(type))) << type;
        for (const char* header : {"Namn", "Storlek", "Typ", "Ändringsdatum"})
            EXPECT_TRUE(texts.contains(QString::fromUtf8(header))) << header;
    }
}

// Every cell and header text fits its column, and every column the dialog's view; so do the
// folder names of the sidebar and the path of "Leta i:".
TEST_F(FileDialogs, ColumnsHoldTheirTextsWhole) {
    struct Case {
        const char* title;
        const char* filter;
        QFileDialog::AcceptMode mode;
    } cases[] = {
        {"Öppna", "Alla filer (*);;Indata filer (*.rd1)", QFileDialog::AcceptOpen},
        {"Spara som", "Alla filer (*);;Indata filer (*.rd1)", QFileDialog::AcceptSave},
        {"Öppna", "Transmissonsfiler (*.tdi);;Alla filer (*)", QFileDialog::AcceptOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.filter);
        auto dialog = shown(options(c.title, c.filter), c.mode);
        QTreeView* view = tree(*dialog);
        const QHeaderView* header = view->header();
        const QModelIndex root = view->rootIndex();
        const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        ASSERT_GE(view->model()->rowCount(root), 2);
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            for (int column = 0; column < header->count(); ++column) {
                const QModelIndex index = view->model()->index(r, column, root);
                const QString text = index.data().toString();
                const QRect cell = view->visualRect(index);
                // The name's cell begins after the file's icon.
                const int icon = column == 0 ? view->iconSize().width() + 4 : 0;
                EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margin + icon, cell.width())
                    << "\"" << text.toStdString() << "\" in column " << column;
            }
        for (int column = 0; column < header->count(); ++column) {
            const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
            EXPECT_LE(header->sectionSizeHint(column), header->sectionSize(column)) << title.toStdString();
        }
        EXPECT_LE(header->length(), view->viewport()->width()) << "every column in sight";
        auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
        ASSERT_NE(lookIn, nullptr);
        // The box's own measure of its widest item: the path of the folder with its icon.
        EXPECT_LE(lookIn->sizeHint().width(), lookIn->width()) << lookIn->currentText().toStdString();
    }
}

} // namespace
} // namespace vesklar::test
