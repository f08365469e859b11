#pragma once

#include <cstdint>
#include <string>

/// Asks the user to choose a file, a folder or a colour. The program asks through Qt's file and colour
/// dialogs; tests answer from a script. Like the dialog box's presenter, it only asks: what
/// to do with the answer stays with the caller.
class TChoicePresenter {
public:
    TChoicePresenter() = default;
    TChoicePresenter(const TChoicePresenter&) = delete;
    TChoicePresenter& operator=(const TChoicePresenter&) = delete;
    virtual ~TChoicePresenter() = default;

    /// A file to read: true and its path in `fileName` when the user chose one, false when
    /// the choice was cancelled (`fileName` then stays as it was). `filter` is in the form
    /// "Settings (*.ust)"; `fileName` on entry proposes a folder or a file.
    [[nodiscard]] virtual bool ChooseFileToOpen(const std::string& title, const std::string& filter,
                                                std::string& fileName) = 0;
    /// A file to write, as `ChooseFileToOpen`; a name typed without extension gets
    /// `defaultExtension` (without the dot).
    [[nodiscard]] virtual bool ChooseFileToSave(const std::string& title, const std::string& filter,
                                                const std::string& defaultExtension,
                                                std::string& fileName) = 0;
    /// A folder: true and its path in `folder` when the user chose one, false when the
    /// choice was cancelled (`folder`, the proposed folder on entry, then stays as it was).
    [[nodiscard]] virtual bool ChooseFolder(const std::string& title, std::string& folder) = 0;
    /// A colour as 0xRRGGBB: true and the chosen colour when the user confirmed, false when
    /// the choice was cancelled (`rgb`, the proposed colour on entry, then stays as it was).
    [[nodiscard]] virtual bool ChooseColor(std::uint32_t& rgb) = 0;
};
