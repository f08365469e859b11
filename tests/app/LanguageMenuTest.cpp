// The language menu over a program folder of its own: entries under each language's own
// name, the current one checked, the warning about files of another program version, the
// limit of 20 files, the Polish-only controller variant, the fallback when the current
// language is not listed, and a choice switching the language.

#include "RecordingDialogPresenter.h"
#include "TGuiLanguageMenu.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerAplikacjiMarkiZemo.h"
#include "TKontrolerVark_v2.h"
#include "TLockFileInstanceGuard.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A generation-2 logic of a chosen hardware variant.
class VariantLogic final : public TKontrolerVark_v2 {
public:
    explicit VariantLogic(std::uint8_t variant) : variant_(variant) {}
    std::uint8_t GetHardwareVariant() override { return variant_; }

private:
    std::uint8_t variant_;
};

// Each test gets its own temporary program folder and a real application controller working on it;
// just the dialogs are replaced, by a recorder. A test writes language files, picks the current
// one with SetLanguageFile and then calls SetVirtualVark, which lists the folder anew, so files
// written after that call do not show in the menu until the next one.
class LanguageMenu : public testing::Test {
protected:
    void SetUp() override {
        // HOME must point to the temporary folder before the application controller is built, so
        // that paths derived from it stay out of the real user's files.
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        QDir(folder.path()).mkpath("Lang");
        TApplicationParts parts;
        parts.instanceGuard = std::make_unique<TLockFileInstanceGuard>(folder.filePath("run").toStdString());
        parts.programFolder = folder.path().toStdString();
        parts.fileVersion = "2.3.0.7";
        app = std::make_unique<TKontrolerAplikacji>(std::move(parts));
        auto owned = std::make_unique<RecordingDialogPresenter>();
        // The plain pointer is taken before ownership moves into the brand controller; it may be
        // used until TearDown destroys the application.
        presenter = owned.get();
        app->SetBrandController(std::make_unique<TKontrolerAplikacjiMarkiZemo>(std::move(owned)));
        languages.SetMenu(&menu);
    }
    void TearDown() override {
        // The application goes first, while HOME is still the temporary one. The two hooks after
        // it are global to the process and would otherwise carry over into the next test.
        app.reset();
        SetTranslateHook({});
        SetKontrolerVark_v2Creator({});
        qputenv("HOME", oldHome);
    }

    // Opening for writing truncates, so a second call with the same name replaces the file. A null
    // version leaves the FileVersion entry out altogether. A failed open ends this helper but not
    // the calling test.
    void Write(const QString& name, const QString& language, const QString& version) {
        QFile file(folder.filePath("Lang/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Text 841 is the warning's pattern; the file names take the place of %s, their leading
        // space included.
        QByteArray text = "Language=" + language.toUtf8() + "\n841=Other version:%s\n";
        if (!version.isNull()) {
            text += "FileVersion=" + version.toUtf8() + "\n";
        }
        file.write(text);
    }
    [[nodiscard]] std::string Path(const char* name) const {
        return folder.filePath(QString("Lang/") + name).toStdString();
    }
    // The files of the folder in the order the file system gives them.
    [[nodiscard]] QStringList Enumerated() const {
        return QDir(folder.filePath("Lang")).entryList({"*.lng"}, QDir::Files, QDir::Unsorted);
    }
    [[nodiscard]] std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (const QAction* item : menu.actions()) {
            captions.push_back(item->text().toStdString());
        }
        return captions;
    }
    [[nodiscard]] std::vector<std::string> Checked() const {
        std::vector<std::string> checked;
        for (const QAction* item : menu.actions()) {
            if (item->isChecked()) {
                checked.push_back(item->text().toStdString());
            }
        }
        return checked;
    }
    // An offline model whose logic reports the hardware variant.
    std::shared_ptr<TVark_v2> ModelOfVariant(std::uint8_t variant, bool bootloader = false) {
        // The creator has to be in place before the model is initialised. It stays installed after
        // this call returns, hence the capture by value; the next call replaces it.
        SetKontrolerVark_v2Creator([variant] { return std::make_unique<VariantLogic>(variant); });
        auto model = std::make_shared<TVark_v2>(nullptr, "");
        model->Initialize(nullptr);
        // The mode is set on the logic, which exists once the model is initialised.
        model->GetControllerLogic()->SetBootloaderMode(bootloader);
        return model;
    }

    // Read while the fixture is constructed, before SetUp changes the variable.
    QByteArray oldHome = qgetenv("HOME");
    QTemporaryDir home;
    QTemporaryDir folder;
    std::unique_ptr<TKontrolerAplikacji> app;
    RecordingDialogPresenter* presenter = nullptr;
    // Declared before the language menu that works on it, so it is destroyed after it.
    QMenu menu;
    TGuiLanguageMenu languages;
};

TEST_F(LanguageMenu, ListsEachLanguageUnderItsOwnNameAndChecksTheCurrentOne) {
    Write("English.lng", "English", "2.3");
    Write("Polish.lng", "Polski", " 2.3 ");
    // In a menu text a single ampersand marks an accelerator, so a name containing one must be
    // doubled to show as written: "&Deutsch" becomes "&&Deutsch".
    Write("Deutsch.lng", "&Deutsch", "2.3");
    app->SetLanguageFile(Path("Deutsch.lng"));
    languages.SetVirtualVark(nullptr);

    std::vector<std::string> captions = Captions();
    // The menu follows the file system's order, which is not fixed, so the captions are sorted
    // before comparing.
    std::sort(captions.begin(), captions.end());
    EXPECT_EQ(captions, (std::vector<std::string>{"&&Deutsch", "English", "Polski"}));
    EXPECT_EQ(Checked(), (std::vector<std::string>{"&&Deutsch"}));
    EXPECT_TRUE(presenter->boxes.empty()) << "every file is of this version";
    const std::map<std::string, const char*> fileOf = {
        {"&&Deutsch", "Deutsch.lng"}, {"English", "English.lng"}, {"Polski", "Polish.lng"}};
    for (const QAction* item : menu.actions()) {
        // An entry's data is its index into GetFiles, which ties a caption to its file whatever
        // the order.
        EXPECT_EQ(languages.GetFiles().at(static_cast<std::size_t>(item->data().toInt())),
                  Path(fileOf.at(item->text().toStdString())));
    }
}

TEST_F(LanguageMenu, MarkingIgnoresTheFirstAccelerator) {
    Write("Polish.lng", "Polski", "2.3");
    languages.SetVirtualVark(nullptr);
    menu.actions().front()->setText("&Polski");
    // One ampersand is dropped from the caption and none from the name: "&Polski" is compared as
    // "Polski". In the same way "&&Deutsch" yields the name "&Deutsch".
    languages.MarkCurrentLanguage("Polski");
    EXPECT_EQ(Checked(), (std::vector<std::string>{"&Polski"}));
    languages.MarkCurrentLanguage("&Polski");
    // A name that matches no entry also clears the mark set before.
    EXPECT_TRUE(Checked().empty());
}

TEST_F(LanguageMenu, FilesOfAnotherVersionAreNamedInOneWarning) {
    struct Case {
        QString version; // null: no entry
        bool matches;
    };
    // Surrounding blanks are ignored, but the rest is compared as text, neither as a number nor as
    // a prefix: "2.30" and "2.3.0" both differ from "2.3".
    const Case cases[] = {{"2.3", true},  {"  2.3\t", true}, {"2.30", false},
                          {"2.4", false}, {{}, false},       {"2.3.0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        // The recorder collects boxes across calls, so those of the previous case have to go.
        presenter->boxes.clear();
        Write("Polish.lng", "Polski", "2.3");
        Write("English.lng", "English", c.version);
        app->SetLanguageFile(Path("Polish.lng"));
        languages.SetVirtualVark(nullptr);
        if (c.matches) {
            EXPECT_TRUE(presenter->boxes.empty());
        } else {
            ASSERT_EQ(presenter->boxes.size(), 1u);
            // Each listed name brings its own separator, which leaves the trailing comma and
            // space.
            EXPECT_EQ(presenter->boxes[0].text, "Other version: English.lng, ");
        }
    }
}

TEST_F(LanguageMenu, AtMostTwentyFilesInEnumerationOrderAreListedAndChecked) {
    for (int i = 0; i < 25; ++i) {
        Write(QString("Lang%1.lng").arg(i, 2, 10, QChar('0')), QString("Language %1").arg(i), "2.3");
    }
    const QStringList enumerated = Enumerated();
    ASSERT_EQ(enumerated.size(), 25);
    // The five left over are of another version: no warning names them.
    for (int i = 20; i < 25; ++i) {
        Write(enumerated[i], "Ignored", "9.9");
    }
    // Rewriting the files must not have changed their order, or the five of another version might
    // be among the first twenty.
    ASSERT_EQ(Enumerated(), enumerated);
    languages.SetVirtualVark(nullptr);

    ASSERT_EQ(languages.GetFiles().size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(languages.GetFiles()[static_cast<std::size_t>(i)],
                  Path(enumerated[i].toUtf8().constData()));
    }
    EXPECT_TRUE(presenter->boxes.empty());
}

TEST_F(LanguageMenu, PolishOnlyVariantListsExactlyPolishAndSwitchesToIt) {
    Write("English.lng", "English", "2.3");
    // Differs from the real one in letter case alone, so the test needs a file system that tells
    // them apart; the restricted menu must pick the exact name.
    Write("polish.lng", "polski", "2.3");
    Write("Polish.lng", "Polski", "2.3");
    app->SetLanguageFile(Path("English.lng"));
    languages.SetVirtualVark(ModelOfVariant(5));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Polski"}));
    // English was current but is not offered to this variant, so the language itself changes, not
    // just the mark.
    EXPECT_EQ(app->GetLanguageFile(), Path("Polish.lng"));
    EXPECT_EQ(Checked(), (std::vector<std::string>{"Polski"}));
    EXPECT_NE(app->GetState(), TKontrolerAplikacji::kStateDisconnect);

    // In its update mode the same controller gets every language.
    languages.SetVirtualVark(ModelOfVariant(5, true));
    EXPECT_EQ(Captions().size(), 3u);
    // Another variant is not restricted.
    languages.SetVirtualVark(ModelOfVariant(4));
    EXPECT_EQ(Captions().size(), 3u);
}

TEST_F(LanguageMenu, PolishOnlyVariantWithoutPolishDisconnects) {
    Write("English.lng", "English", "2.3");
    app->SetLanguageFile(Path("English.lng"));
    languages.SetVirtualVark(ModelOfVariant(5));
    // English is there and current, yet it is no substitute: the menu stays empty and the program
    // goes to its disconnect state.
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(app->GetState(), TKontrolerAplikacji::kStateDisconnect);
}

TEST_F(LanguageMenu, AnUnlistedLanguageFallsBackToAnExistingFile) {
    struct Case {
        const char* what;
        bool englishThere;
        std::string current;
        std::string after;
    };
    Write("Polish.lng", "Polski", "2.3");
    const std::string english = Path("English.lng");
    const std::string polish = Path("Polish.lng");
    // English is preferred as the fallback, and Polish is taken when it is missing. The last case
    // keeps Polish with English present, so the fallback applies just to an unlisted file.
    const Case cases[] = {
        {"a path in other letter case", true, folder.filePath("Lang/POLISH.LNG").toStdString(), english},
        {"a file that is gone", true, Path("Greek.lng"), english},
        {"no English file", false, Path("Greek.lng"), polish},
        {"a listed file stays", true, polish, polish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one folder, so the English file of the previous case is removed first; a
        // missing file does no harm here.
        QFile::remove(QString::fromStdString(english));
        if (c.englishThere) {
            Write("English.lng", "English", "2.3");
        }
        app->SetLanguageFile(c.current);
        languages.SetVirtualVark(nullptr);
        EXPECT_EQ(app->GetLanguageFile(), c.after);
    }
    // A controller in its update mode keeps whatever language there is.
    app->SetLanguageFile(Path("Greek.lng"));
    languages.SetVirtualVark(ModelOfVariant(1, true));
    EXPECT_EQ(app->GetLanguageFile(), Path("Greek.lng"));
}

TEST_F(LanguageMenu, ChoosingAnEntrySwitchesTheLanguageAndResumesProcessing) {
    Write("English.lng", "English", "2.3");
    Write("Polish.lng", "Polski", "2.3");
    app->SetLanguageFile(Path("Polish.lng"));
    languages.SetVirtualVark(nullptr);
    QAction* englishItem = nullptr;
    for (QAction* item : menu.actions()) {
        englishItem = item->text() == "English" ? item : englishItem;
    }
    ASSERT_NE(englishItem, nullptr);
    englishItem->trigger();
    EXPECT_EQ(app->GetLanguageFile(), Path("English.lng"));
    // The translated text comes from the chosen file's Language entry, which proves that the file
    // was loaded and not just its path stored.
    EXPECT_EQ(Translate("Language"), "English");
    EXPECT_TRUE(app->IsProcessingTimerEnabled());
}

} // namespace
