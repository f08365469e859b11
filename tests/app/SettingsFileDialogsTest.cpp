// The brand controller's settings-file dialogs: a cancelled dialog changes nothing, not even
// the folder; the folder of a chosen file starts both dialogs next time; each dialog offers
// its own filter.

#include "BrandRig.h"

#include "ScriptedChoicePresenter.h"

#include <QDir>

#include <gtest/gtest.h>

namespace brand {
namespace {

TEST(SettingsFileDialogs, TheChosenFolderStartsBothDialogsAndCancelKeepsIt) {
    BrandRig rig;
    auto owned = std::make_unique<ScriptedChoicePresenter>();
    ScriptedChoicePresenter* chooser = owned.get();
    rig.brandController->SetChoicePresenter(std::move(owned));
    const std::string folder = rig.folder.path().toStdString();

    chooser->AnswerFile(std::nullopt);
    rig.brandController->LoadSettingsFileWithDialog();
    chooser->AnswerFile(folder + "/car.ust");
    rig.brandController->LoadSettingsFileWithDialog();
    chooser->AnswerFile(std::nullopt);
    rig.brandController->SaveSettingsFileWithDialog();
    chooser->AnswerFile(std::nullopt);
    rig.brandController->LoadSettingsFileWithDialog();

    ASSERT_EQ(chooser->questions.size(), 4u);
    // Until a file is chosen the dialogs start where the program keeps its settings file.
    const std::string data =
        QDir::cleanPath(QString::fromStdString(rig.brandController->GetDataFolder())).toStdString();
    ASSERT_FALSE(data.empty());
    const std::vector<std::pair<std::string, std::string>> asked = {
        {"open", data}, {"open", data}, {"save", folder}, {"open", folder}};
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(chooser->questions[i].kind, asked[i].first) << i;
        EXPECT_EQ(chooser->questions[i].proposed, asked[i].second) << i;
    }
    EXPECT_NE(chooser->questions[0].filter.find("90_V1"), std::string::npos);
    EXPECT_NE(chooser->questions[2].filter.find("91_V1"), std::string::npos);
    EXPECT_EQ(rig.brandController->GetSettingsFileFolder(), folder);
    EXPECT_TRUE(rig.presenter->boxes.empty()) << "without a model nothing is loaded or saved";
}

} // namespace
} // namespace brand
