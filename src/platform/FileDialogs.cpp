#include "platform/FileDialogs.h"

#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace vesklar::platform {
namespace {

// The file types named in Swedish ("RD1-fil", "Filmapp"); the system's type
// descriptions come in the language of the system, often English.
class SwedishFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isRoot())
            return QStringLiteral("Enhet");
        if (info.isDir())
            return QStringLiteral("Filmapp");
        const QString suffix = info.suffix();
        return suffix.isEmpty() ? QStringLiteral("Fil") : suffix.toUpper() + QStringLiteral("-fil");
    }
};

// The widest texts the size and date columns can show: sizes just below each unit's next step,
// and a date in every month at a time of wide digits.
QStringList widestSizes() {
    const QLocale locale = QLocale::system();
    QStringList texts{locale.formattedDataSize(1000)};
    for (int power = 1; power <= 4; ++power)
        texts << locale.formattedDataSize((qint64(1023) << (10 * power)) +
                                          (qint64(1013) << (10 * (power - 1))));
    return texts;
}

QStringList widestDates() {
    QStringList texts;
    for (int month = 1; month <= 12; ++month)
        texts << QLocale::system().toString(QDateTime(QDate(2028, month, 28), QTime(20, 58, 58)),
                                            QLocale::ShortFormat);
    return texts;
}

// Keeps the dialog's columns and its width fitted to what it shows.
class Fitter : public QObject {
public:
    Fitter(QFileDialog* dialog, QTreeView* view) : QObject(dialog), dialog_(dialog), view_(view) {
        dialog->installEventFilter(this);
        if (auto* model = dialog->findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::directoryLoaded, this, [this] {
                // The rows' texts are set once the event that announced the folder is done.
                QTimer::singleShot(0, this, [this] { fit(); });
            });
        fitColumnsToWidestTexts();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { fit(); });
        return QObject::eventFilter(watched, event);
    }

private:
    int cellWidth(const QString& text) const {
        const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1;
        return view_->fontMetrics().horizontalAdvance(text) + 2 * margin + 4;
    }
    void widen(int column, int width) {
        QHeaderView* header = view_->header();
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
    void fitColumnsToWidestTexts() {
        QHeaderView* header = view_->header();
        header->setStretchLastSection(false);
        const auto widest = [this](const QStringList& texts) {
            int width = 0;
            for (const QString& text : texts)
                width = std::max(width, cellWidth(text));
            return width;
        };
        widen(1, widest(widestSizes()));
        widen(2, widest({QStringLiteral("Filmapp"), QStringLiteral("Enhet"), QStringLiteral("RD1-fil")}));
        widen(3, widest(widestDates()));
        for (int column = 0; column < header->count(); ++column)
            widen(column, header->sectionSizeHint(column));
    }
    void fit() {
        if (!dialog_->isVisible())
            return;
        fitColumnsToWidestTexts();
        // Also the texts of the rows read: long names and types.
        for (int column = 0; column < view_->header()->count(); ++column)
            widen(column, static_cast<const QAbstractItemView*>(view_)->sizeHintForColumn(column));
        int missing = view_->header()->length() - view_->viewport()->width();
        if (auto* lookIn = dialog_->findChild<QComboBox*>(QStringLiteral("lookInCombo")))
            missing = std::max(missing, lookIn->sizeHint().width() - lookIn->width());
        if (missing <= 0)
            return;
        int width = dialog_->width() + missing;
        if (const QScreen* screen = dialog_->screen())
            width = std::min(width, screen->availableGeometry().width());
        dialog_->resize(width, dialog_->height());
    }

    QFileDialog* dialog_;
    QTreeView* view_;
};

} // namespace

std::unique_ptr<QFileDialog> buildFileDialog(const FileDialogOptions& options, QFileDialog::AcceptMode mode,
                                             QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, options.title, options.folder, options.filter);
    // Qt's own dialog, so the Swedish labels and the column widths below hold on every desktop.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (mode == QFileDialog::AcceptOpen)
        dialog->setFileMode(options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setViewMode(QFileDialog::Detail);
    // One for the program's life: a dialog's model reads the types in its own thread, which may
    // outlast the dialog's other parts while it is taken down.
    static auto* const types = new SwedishFileTypes;
    dialog->setIconProvider(types);
    dialog->setLabelText(QFileDialog::LookIn, QStringLiteral("Leta i:"));
    dialog->setLabelText(QFileDialog::FileName, QStringLiteral("Fil&namn:"));
    dialog->setLabelText(QFileDialog::FileType, QStringLiteral("Filformat:"));
    dialog->setLabelText(QFileDialog::Accept, !options.acceptLabel.isEmpty()    ? options.acceptLabel
                                              : mode == QFileDialog::AcceptOpen ? QStringLiteral("&Öppna")
                                                                                : QStringLiteral("&Spara"));
    dialog->setLabelText(QFileDialog::Reject, QStringLiteral("Avbryt"));
    if (!options.fileName.isEmpty())
        dialog->selectFile(options.fileName);
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
        new Fitter(dialog.get(), view);
    return dialog;
}

} // namespace vesklar::platform
