#include "TQtChoicePresenter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(QtChoicePresenterTest, FileDialogsAskForWhatTheCallerProposes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string proposed = QDir(folder.path()).filePath("settings.ust").toStdString();

    const auto open = TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptOpen, "Open", "Settings (*.ust)",
                                                          "", folder.path().toStdString());
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->windowTitle(), "Open");
    EXPECT_EQ(open->nameFilters(), QStringList{"Settings (*.ust)"});
    EXPECT_EQ(QFileInfo(open->directory().absolutePath()), QFileInfo(folder.path()));

    const auto save = TQtChoicePresenter::BuildFileDialog(QFileDialog::AcceptSave, "Save", "Settings (*.ust)",
                                                          "ust", proposed);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(save->defaultSuffix(), "ust");
    EXPECT_EQ(QFileInfo(save->directory().absolutePath()), QFileInfo(folder.path()));
}

} // namespace
