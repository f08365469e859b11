#pragma once

#include "TIlxVarkLangTranslator.h"
#include "TProgramWindow.h"

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TVark_v2;

/// The language menu: one checkable entry per language file in the "Lang" folder beside the
/// program (at most 20), each under the language's own name; choosing one switches the
/// program's language and binds every window again. It warns about files written for
/// another program version, and a controller of hardware variant 5 (outside its update
/// mode) gets the program in Polish only. Reached by the brand controller under the name
/// "TGuiLanguageMenu", which binds it with every other window.
class TGuiLanguageMenu : public TProgramWindow {
public:
    static constexpr std::size_t kMaxLanguages = 20;

    TGuiLanguageMenu();
    ~TGuiLanguageMenu() override;
    TGuiLanguageMenu(const TGuiLanguageMenu&) = delete;
    TGuiLanguageMenu& operator=(const TGuiLanguageMenu&) = delete;

    /// The menu whose entries this object owns (the main window's `MainMenuJezyk`).
    void SetMenu(QMenu* menu) { menu_ = menu; }
    /// Rebuilds the menu, applies the language rules of the controller and marks the
    /// current language.
    using TProgramWindow::SetVirtualVark;
    void SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason reason) override;
    void RebuildMenu();
    /// An entry was chosen: its language becomes the program's, every window is bound again.
    void OnItemClick(QAction* item);
    /// Checks the entries whose caption, without its first "&", is the name.
    void MarkCurrentLanguage(const std::string& name);

    /// The language files listed, entry i under the menu entry whose data is i.
    [[nodiscard]] const std::vector<std::string>& GetFiles() const { return files_; }

private:
    [[nodiscard]] bool IsRestricted() const;
    [[nodiscard]] bool IsBootloaderMode() const;

    QMenu* menu_ = nullptr;
    TIlxVarkLangTranslator translator_;
    std::vector<std::string> files_;
    std::shared_ptr<TVark_v2> model_;
};
