// Start-up of the application controller: the language file it cannot run without, the
// single-instance guard, a start-up failure, and the program's version; and the lock-file
// guard on its own.

#include "ApplicationRig.h"
#include "Exception.h"
#include "TVark_v2.h"
#include "TVirtVarkLangTranslator.h"
#include "Version.h"

#include <QFile>

#include <sys/wait.h>
#include <unistd.h>

namespace application {
namespace {

TEST(StartUp, RunsWithTheOfflineModelBoundToEveryWindow) {
    ApplicationRig rig(Time::Fake);
    const TStartResult result = rig.Start();

    EXPECT_FALSE(result.endNow);
    EXPECT_EQ(rig.brand->Count("OnStarted"), 1);
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    ASSERT_NE(rig.app->GetModel(), nullptr);
    EXPECT_FALSE(rig.app->GetModel()->IsConnected());
    EXPECT_EQ(rig.brand->boundModel, rig.app->GetModel());
    EXPECT_EQ(rig.app->GetModel()->GetLanguageFile(), rig.brand->defaultLanguageFile);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

TEST(StartUpEnds, WithoutTheLanguageFileAfterOneBoxInBothLanguages) {
    ApplicationRig rig(Time::Fake);
    const TStartResult result = rig.app->StartAplikacji();

    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(result.exitCode, 0);
    const std::string& name = rig.brand->defaultLanguageFile;
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, "File '" + name +
                                                "' not found. Reinstall program!\n \nNieznaleziono pliku '" +
                                                name + "'. Zainstaluj program ponownie!");
    EXPECT_EQ(rig.presenter->boxes[0].caption, "Zemo - Error / Błąd") << "a caption of its own, untranslated";
    EXPECT_EQ(rig.brand->Count("Start"), 0);
    EXPECT_EQ(rig.brand->Count("OnStarted"), 0);
    EXPECT_EQ(rig.app->GetModel(), nullptr);
}

TEST(StartUpEnds, WhenAnotherInstanceHoldsTheNameAfterMessage840) {
    ApplicationRig rig(Time::Fake);
    TLockFileInstanceGuard running(rig.LockFolder());
    ASSERT_TRUE(running.TryAcquire("Zemo Gas program"));

    const TStartResult result = rig.Start();
    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"840"});
    EXPECT_EQ(rig.brand->Count("OnStarted"), 0);
    EXPECT_FALSE(rig.app->IsProcessingTimerEnabled());
}

TEST(StartUpEnds, WhenItFailsWithTheFailureShown) {
    ApplicationRig rig(Time::Fake);
    rig.brand->onStart = [] { throw Exception("no settings file"); };

    const TStartResult result = rig.Start();
    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(result.exitCode, 0);
    ASSERT_EQ(rig.presenter->boxes.size(), 1u);
    EXPECT_EQ(rig.presenter->boxes[0].text, "TKontrolerAplikacji::StartAplikacji() - no settings file");
    EXPECT_EQ(rig.brand->Count("OnStarted"), 0);
}

TEST(LockFileInstanceGuard, HoldsItsNameAgainstALiveOwnerAndTakesOverADeadOnesLock) {
    QTemporaryDir folder;
    const std::string name = "Zemo Gas program";
    {
        TLockFileInstanceGuard first(folder.path().toStdString());
        TLockFileInstanceGuard second(folder.path().toStdString());
        ASSERT_TRUE(first.TryAcquire(name));
        EXPECT_TRUE(first.TryAcquire(name)) << "asking again keeps it";
        EXPECT_FALSE(second.TryAcquire(name));
        EXPECT_TRUE(second.TryAcquire("Other Gas program")) << "another brand runs beside it";
    }
    // A lock left behind by a process that has ended.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    (void)waitpid(child, &status, 0);
    char host[256] = {};
    (void)gethostname(host, sizeof(host) - 1);
    QFile stale(folder.filePath(QString::fromStdString(name)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(child) + "\nzemo\n" + QByteArray(host) + "\n");
    stale.close();
    TLockFileInstanceGuard next(folder.path().toStdString());
    EXPECT_TRUE(next.TryAcquire(name));
}

struct VersionCase {
    const char* version;
    int major;
    int minor;
};

class VersionNumbers : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionNumbers, AreTheFirstTwoNumbersOrTheHighestGenerationAndZero) {
    ApplicationRig rig(Time::Fake, ModelFactoryTable(), GetParam().version);
    int major = -1;
    int minor = -1;
    rig.app->GetVersionMajorMinor(major, minor);
    EXPECT_EQ(major, GetParam().major);
    EXPECT_EQ(minor, GetParam().minor);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionNumbers,
                         testing::Values(VersionCase{"3.12.0.7", 3, 12}, VersionCase{"3", 10, 0},
                                         VersionCase{"3.x.0.7", 10, 0}, VersionCase{"1.0", 1, 0}));

TEST(ProgramFile, TellsTheBuildsVersionAndItsDescription) {
    ApplicationRig rig(Time::Fake);
    EXPECT_EQ(rig.app->GetFileVersion(), ZEMO_VERSION_TEXT);
    EXPECT_EQ(rig.app->GetFileDescription(), "Zemo");
}

TEST(LanguageFiles, HoldEveryMessageOfTheApplicationController) {
    for (const char* file : {"English.lng", "Polish.lng"}) {
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const char* key : {"800", "801", "802_V1", "802_V2", "807", "808", "809", "835", "840"}) {
            const std::string text = translator.Translate(key);
            EXPECT_EQ(text.find(" -Err in transl."), std::string::npos) << file << " lacks " << key;
        }
    }
}

} // namespace
} // namespace application
