#include "T3DViewChanger.h"

#include "MessageBoxFlags.h"
#include "TDialogBox.h"
#include "TextSubstitution.h"
#include "Translate.h"

#include <array>

bool T3DViewChanger::LoadTheme(const std::string& name) {
    static const std::array<const char*, 5> themes = {"THEME_0", "THEME_1", "THEME_2", "THEME_3", "THEME_4"};
    for (const char* theme : themes) {
        if (name == theme) {
            theme_ = name;
            return true;
        }
    }
    // A look that cannot be had is no reason to end the program: the chart keeps its look.
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        std::string text = ::Translate("Map3D_ThemeNotLoaded");
        (void)ReplaceFirst(text, "%NAME%", name);
        (void)box->Show(TDialogBox::Warning, text, MB_OK);
    }
    return false;
}
