/*
 * Fills the language menu from the .lng files in the program's Lang folder and switches the
 * program's language when an entry is chosen. Binding a model rebuilds the menu, because the
 * hardware variant decides which files are offered, then makes sure the language in use is one of
 * them and ticks its entry. files_ and the menu entries are built together: each entry carries the
 * index of its path, so the two must change together. A choice sets the file and binds the same
 * model again, so that the windows take the new words.
 */
#include "TGuiLanguageMenu.h"

#include "TDialogBox.h"
#include "TKontrolerAplikacji.h"
#include "TKontrolerVark_v2.h"
#include "TScopeGuard.h"
#include "TVark_v2.h"
#include "Translate.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <exception>

namespace {

const char* const kClassName = "TGuiLanguageMenu";
// The hardware variant that works in Polish only.
constexpr std::uint8_t kPolishOnlyVariant = 5;
const char* const kPolish = "Polish.lng";
const char* const kEnglish = "English.lng";

std::string ProgramFolder() {
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        return application->GetProgramFolder();
    }
    return QCoreApplication::applicationDirPath().toStdString();
}

// Paths are compared as plain strings with the application's language file, so they have to be put
// together the same way everywhere.
std::string LanguagePath(const std::string& name) {
    return ProgramFolder() + "/Lang/" + name;
}

// Major and minor of a version "a.b.c.d"; empty when the version has fewer than three parts.
std::string MajorMinor(std::string version) {
    for (int cut = 0; cut < 2; ++cut) {
        const std::size_t dot = version.rfind('.');
        if (dot == std::string::npos) {
            return {};
        }
        version.erase(dot);
    }
    return version;
}

// A caption shows an ampersand of the language's name as it is, not as an accelerator.
QString Caption(const std::string& name) {
    return QString::fromStdString(name).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

TGuiLanguageMenu::TGuiLanguageMenu() {
    RegisterProgramWindow(kClassName, this);
}

TGuiLanguageMenu::~TGuiLanguageMenu() {
    UnregisterProgramWindow(kClassName, this);
}

// Without a model or its logic the answer is no, so SetVirtualVark still checks the language file
// then.
bool TGuiLanguageMenu::IsBootloaderMode() const {
    TAKontrolerVark_v2* logic = model_ ? model_->GetControllerLogic() : nullptr;
    return logic != nullptr && logic->IsBootloaderMode();
}

// False as well without a model or a TKontrolerVark_v2 logic, so all languages are offered then,
// up to the limit.
bool TGuiLanguageMenu::IsRestricted() const {
    auto* logic = model_ ? LogicAs<TKontrolerVark_v2>(model_->GetControllerLogic()) : nullptr;
    return logic != nullptr && logic->GetHardwareVariant() == kPolishOnlyVariant &&
           !logic->IsBootloaderMode();
}

void TGuiLanguageMenu::RebuildMenu() {
    files_.clear();
    if (menu_ != nullptr) {
        // An entry may be the one whose choice is running this: it goes once that is over.
        for (QAction* action : menu_->actions()) {
            // actions() returns a list of its own, so removing entries does not disturb the loop.
            // Removal takes effect at once, before the new entries are added; only the deletion
            // waits.
            menu_->removeAction(action);
            action->deleteLater();
        }
    }
    const bool restricted = IsRestricted();
    std::string version;
    if (const TKontrolerAplikacji* application = GetKontrolerAplikacji()) {
        version = MajorMinor(application->GetFileVersion());
    }
    std::string mismatched = " ";
    bool anyMismatch = false;
    const QDir folder(QString::fromStdString(ProgramFolder() + "/Lang"));
    const QStringList names = folder.entryList({QStringLiteral("*.lng")},
                                               QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& qname : names) {
        const std::string name = qname.toStdString();
        if (restricted && name != kPolish) {
            continue;
        }
        // Files skipped as restricted do not count. Past the limit, a file gets neither an entry
        // nor a version check.
        if (files_.size() >= kMaxLanguages) {
            break;
        }
        const std::string path = LanguagePath(name);
        // Pointed at each file in turn, so that "Language" and "FileVersion" below are read from
        // that file.
        translator_.SetLanguageFileName(path);
        if (menu_ != nullptr) {
            QAction* item = menu_->addAction(Caption(translator_.Translate("Language")));
            item->setCheckable(true);
            // The size before the push below is the index this path will get: the first entry
            // carries 0 while files_ is still empty.
            item->setData(static_cast<int>(files_.size()));
            QObject::connect(item, &QAction::triggered, menu_, [this, item] { OnItemClick(item); });
        }
        // Stored even without a menu, since SetVirtualVark searches this list either way.
        files_.push_back(path);
        if (!version.empty() && QString::fromStdString(translator_.Translate("FileVersion")).trimmed() !=
                                    QString::fromStdString(version)) {
            mismatched += name + ", ";
            anyMismatch = true;
        }
    }
    if (anyMismatch) {
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            box->AddTextArg("%s", mismatched);
            (void)box->Show(TDialogBox::Warning, ::Translate("841"), 0);
        }
    }
}

void TGuiLanguageMenu::SetVirtualVark(const std::shared_ptr<TAVirtualVark>& model, TBindReason /*reason*/) {
    // A model of another class becomes null here and counts as none. This comes before
    // RebuildMenu, which reads model_ through IsRestricted.
    model_ = std::dynamic_pointer_cast<TVark_v2>(model);
    RebuildMenu();
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    if (application == nullptr) {
        return;
    }
    const std::string polish = LanguagePath(kPolish);
    // The restricted variant is put on Polish whatever was chosen before; if that file is missing,
    // the connection is ended.
    if (IsRestricted()) {
        if (QFileInfo(QString::fromStdString(polish)).isFile()) {
            application->SetLanguageFile(polish);
        } else {
            application->Disconnect();
        }
    }
    // In bootloader mode the language file stays as it is, even when it is not in the list.
    if (!IsBootloaderMode() &&
        std::find(files_.begin(), files_.end(), application->GetLanguageFile()) == files_.end()) {
        // Never a language file that is not there: English when it is, else the default.
        const std::string english = LanguagePath(kEnglish);
        application->SetLanguageFile(QFileInfo(QString::fromStdString(english)).isFile() ? english : polish);
    }
    MarkCurrentLanguage(::Translate("Language"));
}

void TGuiLanguageMenu::OnItemClick(QAction* item) {
    if (item == nullptr) {
        return;
    }
    // Triggering a checkable entry toggles it, so choosing the current language would otherwise
    // untick it.
    item->setChecked(true);
    TKontrolerAplikacji* application = GetKontrolerAplikacji();
    bool ok = false;
    const int index = item->data().toInt(&ok);
    if (application == nullptr || !ok || index < 0 || static_cast<std::size_t>(index) >= files_.size()) {
        return;
    }
    // A copy, because a rebuild of the menu during the binding below clears files_.
    const std::string file = files_[static_cast<std::size_t>(index)];
    application->SuspendProcessing();
    // Declared outside the try block, so processing resumes on success and on failure alike, and
    // only after the error box has been dealt with.
    const TScopeGuard resume([application] { application->ResumeProcessing(); });
    try {
        application->SetLanguageFile(file);
        // The same model again: every window keeps what it shows, in the new words.
        application->BindModel(TBindReason::SameModel);
        application->RefreshViews();
    } catch (const std::exception& failure) {
        // A menu command is an edge: what failed is shown, the program runs on.
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            (void)box->Show(TDialogBox::Error, failure.what(), 0);
        }
    }
}

void TGuiLanguageMenu::MarkCurrentLanguage(const std::string& name) {
    if (menu_ == nullptr) {
        return;
    }
    const QString wanted = QString::fromStdString(name);
    // Entries are matched by the name shown, not by path. Removing one ampersand undoes the
    // doubling done by Caption: "A && B" is compared as "A & B".
    for (QAction* item : menu_->actions()) {
        item->setChecked(false);
        QString caption = item->text();
        const qsizetype marker = caption.indexOf(QLatin1Char('&'));
        if (marker >= 0) {
            caption.remove(marker, 1);
        }
        if (caption == wanted) {
            item->setChecked(true);
        }
    }
}
