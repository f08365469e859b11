#include "TQtChoicePresenter.h"

#include "ProgramLocale.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

// Qt's list of files writes its dates in the system's form: it shows them as the program
// shows dates instead. It names a file's type by the file-type database in the language of the
// program's number locale, which is Polish whatever language the program speaks: a file's type
// is told by Qt's own words for it instead, which follow the program's language.
constexpr int kTypeColumn = 2;
constexpr int kModifiedColumn = 3;

class TFileListOfTheProgram final : public QIdentityProxyModel {
public:
    TFileListOfTheProgram(TDateForm dates, QObject* parent)
        : QIdentityProxyModel(parent), dates_(std::move(dates)) {}

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files != nullptr) {
            if (index.column() == kModifiedColumn) {
                return dates_.DateTime(files->lastModified(mapToSource(index)));
            }
            if (index.column() == kTypeColumn) {
                return TypeOf(files->fileInfo(mapToSource(index)));
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    [[nodiscard]] static QString TypeOf(const QFileInfo& file) {
        if (file.isDir()) {
            return QCoreApplication::translate("QFileDialog", "Folder");
        }
        const QString suffix = file.suffix();
        return suffix.isEmpty() ? QCoreApplication::translate("QFileDialog", "File")
                                : QCoreApplication::translate("QFileDialog", "%1 File").arg(suffix);
    }

    TDateForm dates_;
};

/// Qt opens its dialog at a width of its own, which leaves the widened date column in part behind
/// the list's edge: at its first showing the dialog takes the room its columns need, as far as
/// its screen allows.
class TRoomForTheColumns final : public QObject {
public:
    TRoomForTheColumns(QTreeView* list, QFileDialog* dialog) : QObject(dialog), list_(list) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || list_.isNull()) {
            return false;
        }
        auto* dialog = static_cast<QWidget*>(watched);
        const int more = list_->header()->length() - list_->viewport()->width();
        if (more > 0) {
            const QScreen* screen = dialog->screen();
            const int room = screen != nullptr ? screen->availableGeometry().width() : dialog->width() + more;
            dialog->resize(std::max(dialog->width(), std::min(dialog->width() + more, room)),
                           dialog->height());
        }
        dialog->removeEventFilter(this);
        return false;
    }

private:
    QPointer<QTreeView> list_;
};

void ListFilesAsTheProgramDoes(QFileDialog& dialog) {
    // A dialog of the system's own names types and dates in the system's language and form;
    // Qt's own dialog lists them through the program's words and dates. It is made Qt's
    // first, since a dialog of the system's would take no list of the program's.
    const TDateForm dates = DateForm();
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new TFileListOfTheProgram(dates, &dialog));
    // Qt sizes the date column for its own short form of a date, narrower than the program's:
    // the column is widened to hold the widest date and time whole.
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (list == nullptr) {
        return;
    }
    QStyleOptionViewItem widest;
    widest.initFrom(list);
    widest.features |= QStyleOptionViewItem::HasDisplay;
    widest.text = dates.DateTime(QDate(2000, 12, 28), QTime(23, 59, 58));
    const int needed =
        list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &widest, QSize(), list).width();
    QHeaderView* header = list->header();
    header->resizeSection(kModifiedColumn, std::max(header->sectionSize(kModifiedColumn), needed));
    dialog.installEventFilter(new TRoomForTheColumns(list, &dialog));
}

/// Qt's dialog writes what it remembers (its folder, its history) to the disk, and waits for
/// the disk, as it goes: it goes once the program is idle, so that whatever the choice starts
/// is on screen first. Closed, it is hidden at once.
void LetGoWhenIdle(std::unique_ptr<QFileDialog> dialog) {
    QFileDialog* closed = dialog.release();
    // A zero timer runs once every waiting event, paints included, has been handled.
    auto* idle = new QTimer(closed);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, closed, &QObject::deleteLater);
    idle->start(0);
}

bool RunFileDialog(std::unique_ptr<QFileDialog> dialog, std::string& fileName) {
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    if (chosen) {
        fileName = dialog->selectedFiles().constFirst().toStdString();
    }
    LetGoWhenIdle(std::move(dialog));
    return chosen;
}

} // namespace

std::unique_ptr<QFileDialog> TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptMode mode,
                                                                 const std::string& title,
                                                                 const std::string& filter,
                                                                 const std::string& defaultExtension,
                                                                 const std::string& fileName) {
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(), QString::fromStdString(title));
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!filter.empty()) {
        dialog->setNameFilter(QString::fromStdString(filter));
    }
    if (!defaultExtension.empty()) {
        dialog->setDefaultSuffix(QString::fromStdString(defaultExtension));
    }
    if (!fileName.empty()) {
        const QFileInfo proposed(QString::fromStdString(fileName));
        if (proposed.isDir()) {
            dialog->setDirectory(proposed.absoluteFilePath());
        } else {
            dialog->setDirectory(proposed.absolutePath());
            dialog->selectFile(proposed.fileName());
        }
    }
    ListFilesAsTheProgramDoes(*dialog);
    return dialog;
}

std::unique_ptr<QFileDialog> TQtChoicePresenter::BuildFolderDialog(const std::string& title,
                                                                   const std::string& folder) {
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(), QString::fromStdString(title),
                                                QString::fromStdString(folder));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    ListFilesAsTheProgramDoes(*dialog);
    return dialog;
}

bool TQtChoicePresenter::ChooseFileToOpen(const std::string& title, const std::string& filter,
                                          std::string& fileName) {
    return RunFileDialog(BuildFileDialog(QFileDialog::AcceptOpen, title, filter, "", fileName), fileName);
}

bool TQtChoicePresenter::ChooseFileToSave(const std::string& title, const std::string& filter,
                                          const std::string& defaultExtension, std::string& fileName) {
    return RunFileDialog(BuildFileDialog(QFileDialog::AcceptSave, title, filter, defaultExtension, fileName),
                         fileName);
}

bool TQtChoicePresenter::ChooseFolder(const std::string& title, std::string& folder) {
    return RunFileDialog(BuildFolderDialog(title, folder), folder);
}

bool TQtChoicePresenter::ChooseColor(std::uint32_t& rgb) {
    const QColor chosen = QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(rgb & 0xFFFFFFu)),
                                                 QApplication::activeWindow());
    if (!chosen.isValid()) {
        return false;
    }
    rgb = static_cast<std::uint32_t>(chosen.rgb()) & 0xFFFFFFu;
    return true;
}
