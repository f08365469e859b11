// Start-up of the application controller: the language file it cannot run without, the
// single-instance guard, a start-up failure, and the program's version; and the lock-file
// guard on its own, with the folders it keeps its lock in.

#include "ApplicationRig.h"
#include "Exception.h"
#include "TVark_v2.h"
#include "TVirtVarkLangTranslator.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace application {
namespace {

// Start() writes the language file before it calls StartAplikacji(), so this run gets past the
// check that ends the next test.
TEST(StartUp, RunsWithTheOfflineModelBoundToEveryWindow) {
    ApplicationRig rig(Time::Fake);
    const TStartResult result = rig.Start();

    EXPECT_FALSE(result.endNow);
    EXPECT_EQ(rig.brand->Count("OnStarted"), 1);
    EXPECT_TRUE(rig.app->IsProcessingTimerEnabled());
    ASSERT_NE(rig.app->GetModel(), nullptr);
    EXPECT_FALSE(rig.app->GetModel()->IsConnected());
    EXPECT_EQ(rig.brand->boundModel, rig.app->GetModel());
    // The whole list is compared, so a second binding during start-up would fail here as well as a
    // wrong reason.
    EXPECT_EQ(rig.brand->bindReasons, std::vector<TBindReason>{TBindReason::Controller}) << "the first model";
    EXPECT_EQ(rig.app->GetModel()->GetLanguageFile(), rig.brand->defaultLanguageFile);
    EXPECT_EQ(rig.app->GetState(), TKontrolerAplikacji::kStateNormal);
    EXPECT_TRUE(rig.presenter->boxes.empty());
}

TEST(StartUpEnds, WithoutTheLanguageFileAfterOneBoxInBothLanguages) {
    ApplicationRig rig(Time::Fake);
    // StartAplikacji() is called directly, not through rig.Start(), which would first write the
    // missing language file into the rig's folder.
    const TStartResult result = rig.app->StartAplikacji();

    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(result.exitCode, 0);
    const std::string& name = rig.brand->defaultLanguageFile;
    // An ASSERT, because the lines below index boxes[0], which must not be touched when no box was
    // shown.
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
    // Stands in for the other copy: it takes the same name in the same folder as the rig's own
    // guard, and must stay alive until Start() has returned.
    TLockFileInstanceGuard running(rig.LockFolder());
    ASSERT_TRUE(running.TryAcquire("Zemo Gas program"));

    const TStartResult result = rig.Start();
    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"840"});
    EXPECT_EQ(rig.brand->Count("OnStarted"), 0);
    EXPECT_FALSE(rig.app->IsProcessingTimerEnabled());
}

// A lock folder that others may write to is no lock: the program ends, saying why, and never
// that another copy runs.
TEST(StartUpEnds, WithoutAPrivateLockFolderAfterMessage840_1) {
    ApplicationRig rig(Time::Fake);
    // The folder has to exist before its mode can be changed. Mode 01777 lets everyone create
    // files in it; the sticky bit only limits who may delete or rename them.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(rig.LockFolder())));
    ASSERT_EQ(::chmod(rig.LockFolder().c_str(), 01777), 0);

    const TStartResult result = rig.Start();
    EXPECT_TRUE(result.endNow);
    EXPECT_EQ(rig.BoxKeys(), std::vector<std::string>{"840_1"});
    EXPECT_EQ(rig.brand->Count("OnStarted"), 0);
}

TEST(StartUpEnds, WhenItFailsWithTheFailureShown) {
    ApplicationRig rig(Time::Fake);
    // The hook throws from inside the controller's start-up, which catches the exception and puts
    // its own method name before the text, as the box below shows.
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
        // Two guards in one process compete like two programs. The block ends both before a stale
        // lock is written under the same name.
        TLockFileInstanceGuard first(folder.path().toStdString());
        TLockFileInstanceGuard second(folder.path().toStdString());
        ASSERT_TRUE(first.TryAcquire(name));
        EXPECT_TRUE(first.TryAcquire(name)) << "asking again keeps it";
        EXPECT_FALSE(second.TryAcquire(name));
        EXPECT_TRUE(second.TryAcquire("Other Gas program")) << "another brand runs beside it";
    }
    // A lock left behind by a process that has ended.
    const pid_t child = fork();
    // _exit() leaves without running destructors or exit handlers, so the child neither removes
    // the shared temporary folder nor flushes the test output a second time.
    if (child == 0) {
        _exit(0);
    }
    // The child must be reaped: until then it is a zombie whose process number still counts as
    // existing, and its lock would not look abandoned.
    int status = 0;
    (void)waitpid(child, &status, 0);
    // gethostname() need not terminate a name it cuts short; the zeroed buffer and the size less
    // one keep the last byte as terminator.
    char host[256] = {};
    (void)gethostname(host, sizeof(host) - 1);
    QFile stale(folder.filePath(QString::fromStdString(name)));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The lines are process number, program name and host name. A process number means something
    // only on its own machine, so this host is named for the owner to be looked up here.
    stale.write(QByteArray::number(child) + "\nzemo\n" + QByteArray(host) + "\n");
    stale.close();
    TLockFileInstanceGuard next(folder.path().toStdString());
    EXPECT_TRUE(next.TryAcquire(name));
}

/// An environment variable set (or removed) for one test, restored afterwards.
class ScopedVariable {
public:
    // The old value is saved before Set() overwrites it. An unset variable is kept as nullopt,
    // apart from one set to empty text, so that it is removed again afterwards.
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : name_(name), old_(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt) {
        Set(value);
    }
    // Nested objects on one variable unwind in reverse order, each giving back what it found.
    // Copying is deleted because a copy would restore a second time.
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void Set(const std::optional<QString>& value) {
        if (value) {
            qputenv(name_, value->toLocal8Bit());
        } else {
            qunsetenv(name_);
        }
    }
    // Not owned: the text must outlive the object, as the string literals used here do.
    const char* name_;
    std::optional<QString> old_;
};

/// A folder of the given mode whoever's mask says otherwise.
QString MakeFolder(const QTemporaryDir& root, const char* name, mode_t mode) {
    const QString path = root.filePath(name);
    EXPECT_EQ(::mkdir(path.toLocal8Bit().constData(), 0700), 0);
    // chmod ignores the mask, mkdir does not: under a mask of 022, mkdir with 01777 would drop the
    // write bits for group and others, and the folder would not be shared at all.
    EXPECT_EQ(::chmod(path.toLocal8Bit().constData(), mode), 0);
    return path;
}

/// A folder another user owns: one made and given away when the tests run as root, else the
/// root folder.
QString OthersFolder(const QTemporaryDir& root) {
    if (::geteuid() != 0) {
        return QStringLiteral("/");
    }
    // Mode 0700 leaves the foreign owner as the only ground for refusal. Giving a folder away
    // needs root, hence the branch above.
    const QString path = MakeFolder(root, "others", 0700);
    EXPECT_EQ(::chown(path.toLocal8Bit().constData(), 65534, 65534), 0);
    return path;
}

TEST(LockFileInstanceGuard, KeepsItsLockOnlyInAFolderOfThisUsersOwn) {
    QTemporaryDir root;
    // With no mask to help, a folder the guard makes is private only if the guard sees to it. The
    // mask belongs to the whole process, so the loop uses only EXPECT checks, which let the test
    // reach the line restoring it.
    const mode_t oldMask = ::umask(0);
    struct Case {
        QString folder;
        bool taken;
    };
    const Case cases[] = {
        {MakeFolder(root, "own", 0700), true},
        {MakeFolder(root, "own readable by all", 0755), true},
        // Missing: made for this user alone, whatever the file-creation mask.
        {root.filePath("made/on the way"), true},
        // Shared like /tmp: anyone could make the lock first.
        {MakeFolder(root, "shared", 01777), false},
        {MakeFolder(root, "group", 0770), false},
        {OthersFolder(root), false},
        {QStringLiteral("/tmp"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        TLockFileInstanceGuard guard(c.folder.toStdString());
        EXPECT_EQ(guard.TryAcquire("Zemo Gas program"), c.taken);
        // Checked while the guard still lives: a taken lock has its file in the folder, and a
        // refused one leaves nothing behind.
        EXPECT_EQ(QFile::exists(QDir(c.folder).filePath("Zemo Gas program")), c.taken);
        if (c.taken) {
            // Only the write bits matter: 0755 passes, as reading by others does no harm to a
            // lock, while 0770 would not.
            EXPECT_EQ((QFile::permissions(c.folder) & (QFile::WriteGroup | QFile::WriteOther)).toInt(), 0);
        }
    }
    ::umask(oldMask);
}

TEST(LockFileInstanceGuard, WithoutAPrivateRuntimeFolderTakesTheUsersCacheThenDataFolderNeverAShared) {
    // In Qt's test mode the standard paths ignore the XDG variables that this test steers by.
    QStandardPaths::setTestModeEnabled(false);
    QTemporaryDir root;
    const QString shared = MakeFolder(root, "shared", 01777);
    const QString cache = root.filePath("cache");
    const QString data = root.filePath("data");
    ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
    ScopedVariable dataHome("XDG_DATA_HOME", data);
    {
        ScopedVariable runtime("XDG_RUNTIME_DIR", std::nullopt);
        EXPECT_EQ(TLockFileInstanceGuard().GetFolder(), cache.toStdString());
    }
    {
        const QString own = MakeFolder(root, "runtime", 0700);
        // A private runtime folder wins although the cache and data folders are usable too.
        ScopedVariable runtime("XDG_RUNTIME_DIR", own);
        EXPECT_EQ(TLockFileInstanceGuard().GetFolder(), own.toStdString());
    }
    ScopedVariable runtime("XDG_RUNTIME_DIR", shared);
    {
        // Shared for this block only: runtime and cache are now both refused, which leaves the
        // data folder.
        ScopedVariable sharedCache("XDG_CACHE_HOME", shared);
        EXPECT_EQ(TLockFileInstanceGuard().GetFolder(), data.toStdString());
    }
    ScopedVariable sharedCache("XDG_CACHE_HOME", shared);
    ScopedVariable sharedData("XDG_DATA_HOME", shared);
    // All three candidates are shared from here on, so the guard has nowhere to keep a lock and
    // must refuse every name.
    TLockFileInstanceGuard nowhere;
    EXPECT_EQ(nowhere.GetFolder(), "");
    EXPECT_FALSE(nowhere.TryAcquire("Zemo Gas program")) << "a lock in a shared folder is no lock";
    EXPECT_FALSE(QFile::exists(QDir(shared).filePath("Zemo Gas program")));
}

struct VersionCase {
    const char* version;
    int major;
    int minor;
};

class VersionNumbers : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionNumbers, AreTheFirstTwoNumbersOrTheHighestGenerationAndZero) {
    ApplicationRig rig(Time::Fake, ModelFactoryTable(), GetParam().version);
    // No case expects -1, so a number the call leaves unset fails the test.
    int major = -1;
    int minor = -1;
    rig.app->GetVersionMajorMinor(major, minor);
    EXPECT_EQ(major, GetParam().major);
    EXPECT_EQ(minor, GetParam().minor);
}

// A text without two leading numbers is dropped whole: "3.x.0.7" gives 10 and 0, not 3 and 0. The
// 10 is the highest generation, so a newer one in the model table changes these rows.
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
        // Reads the language files of the source tree, not the rig's, which holds message 801
        // alone.
        TVirtVarkLangTranslator translator(std::string(ZEMO_SOURCE_DIR) + "/Lang/" + file);
        for (const char* key : {"800", "801", "802_V1", "802_V2", "807", "808", "809", "835", "840", "840_1"}) {
            const std::string text = translator.Translate(key);
            // The translator marks a missing key inside the text it returns, so the marker
            // searched for here must match the translator's own wording.
            EXPECT_EQ(text.find(" -Err in transl."), std::string::npos) << file << " lacks " << key;
        }
    }
}

} // namespace
} // namespace application
