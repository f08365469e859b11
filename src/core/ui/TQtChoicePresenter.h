#pragma once

#include "TChoicePresenter.h"

#include <QFileDialog>

#include <memory>
#include <string>

/// Asks for files and folders through Qt's file dialog and for colours through its colour
/// dialog, each shown modally. The file dialogs list dates as the program shows them.
class TQtChoicePresenter final : public TChoicePresenter {
public:
    [[nodiscard]] bool ChooseFileToOpen(const std::string& title, const std::string& filter,
                                        std::string& fileName) override;
    [[nodiscard]] bool ChooseFileToSave(const std::string& title, const std::string& filter,
                                        const std::string& defaultExtension, std::string& fileName) override;
    [[nodiscard]] bool ChooseFolder(const std::string& title, std::string& folder) override;
    [[nodiscard]] bool ChooseColor(std::uint32_t& rgb) override;

    /// The file dialog that the file choices show for these arguments, not yet shown.
    [[nodiscard]] static std::unique_ptr<QFileDialog>
    BuildFileDialog(QFileDialog::AcceptMode mode, const std::string& title, const std::string& filter,
                    const std::string& defaultExtension, const std::string& fileName);
    /// The folder dialog that the folder choice shows, opened at the folder, not yet shown.
    [[nodiscard]] static std::unique_ptr<QFileDialog> BuildFolderDialog(const std::string& title,
                                                                        const std::string& folder);
};
