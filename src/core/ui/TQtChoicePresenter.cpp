#include "TQtChoicePresenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileInfo>

namespace {

bool RunFileDialog(QFileDialog& dialog, std::string& fileName) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return false;
    }
    fileName = dialog.selectedFiles().constFirst().toStdString();
    return true;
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
    return dialog;
}

bool TQtChoicePresenter::ChooseFileToOpen(const std::string& title, const std::string& filter,
                                          std::string& fileName) {
    const auto dialog = BuildFileDialog(QFileDialog::AcceptOpen, title, filter, "", fileName);
    return RunFileDialog(*dialog, fileName);
}

bool TQtChoicePresenter::ChooseFileToSave(const std::string& title, const std::string& filter,
                                          const std::string& defaultExtension, std::string& fileName) {
    const auto dialog = BuildFileDialog(QFileDialog::AcceptSave, title, filter, defaultExtension, fileName);
    return RunFileDialog(*dialog, fileName);
}

bool TQtChoicePresenter::ChooseFolder(const std::string& title, std::string& folder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        QApplication::activeWindow(), QString::fromStdString(title), QString::fromStdString(folder));
    if (chosen.isEmpty()) {
        return false;
    }
    folder = chosen.toStdString();
    return true;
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
