// Every window of the program and every page of it, in each shipped language, at the program's
// own fonts: no label, button, closed list, panel caption or table cell shows less than its
// whole text.

#include "MainWindowRig.h"

#include "ProgramForms.h"
#include "WidgetWalk.h"

#include <gtest/gtest.h>

namespace mainwindow {
namespace {

class TextsFit : public MainWindowFixture {};

TEST_F(TextsFit, EveryWindowShowsItsWholeTextsInEveryLanguage) {
    CreateProgramForms(*form);
    std::vector<QWidget*> windows = {form.get()};
    for (QWidget* child : form->findChildren<QWidget*>()) {
        if (child->isWindow()) {
            windows.push_back(child);
        }
    }
    std::vector<std::string> clipped;
    for (const char* language : {"Polish.lng", "English.lng"}) {
        rig.app->SetLanguageFile(rig.LangFile(language));
        model->SetLanguageFile(rig.LangFile(language));
        rig.brandController->SetVirtualVark(shared, TBindReason::Controller);
        for (QWidget* window : windows) {
            // At least the size its texts ask for, as a technician's screen gives it.
            window->resize(window->size().expandedTo(window->sizeHint()));
            window->show();
            Settle();
            std::vector<std::string> found = Clipped(window, window);
            WalkPages(window, window, found);
            for (std::string& line : found) {
                clipped.push_back(std::string(language) + " " + line);
            }
            window->hide();
        }
    }
    EXPECT_TRUE(clipped.empty()) << testing::PrintToString(clipped);
    for (const std::string& line : clipped) {
        ADD_FAILURE() << line;
    }
}

} // namespace
} // namespace mainwindow
