/*
 * Points a package reader at its key files and "Firmware/" folders, has it read the packages, and
 * turns the outcome into dialog boxes. Nothing is kept here: the key files set on the reader are
 * read back from it to fill the missing-key box. A file picked by hand is first opened on its own,
 * then the caller's `reload` runs, and the reader's state after that decides which box appears.
 */
#include "TPackageFolders.h"

#include "TCzytnikAktualizacjiZDysku.h"
#include "TDialogBox.h"
#include "TPackageKey.h"
#include "Translate.h"

#include <QFileInfo>

namespace {

void ShowError(const std::string& key) {
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        (void)box->Show(TDialogBox::Error, Translate(key), 0);
    }
}

} // namespace

void LoadPackageFolders(TCzytnikAktualizacjiZDysku& reader, const std::string& dataFolder,
                        const std::string& programFolder, TAVirtualVark* model) {
    // Without its folders (no application yet) only the files picked before are read.
    if (!dataFolder.empty() || !programFolder.empty()) {
        reader.SetPackageKeyFiles(PackageKeyFiles(dataFolder, programFolder));
        reader.SetFileMask("*.fpg");
        reader.ScanDirectory(programFolder + "Firmware/");
        reader.ScanDirectory(dataFolder + "Firmware/");
    }
    (void)reader.LoadAll(model);
}

bool CheckPackageKeyNow(TCzytnikAktualizacjiZDysku& reader, const std::string& dataFolder,
                        const std::string& programFolder) {
    // With both folders empty the reader keeps the key files it had, and the check uses those.
    if (!dataFolder.empty() || !programFolder.empty()) {
        reader.SetPackageKeyFiles(PackageKeyFiles(dataFolder, programFolder));
    }
    reader.CheckPackageKey();
    return ReportMissingPackageKey(reader);
}

bool ReportMissingPackageKey(const TCzytnikAktualizacjiZDysku& reader) {
    if (reader.HasPackageKey()) {
        return true;
    }
    const std::vector<std::string>& keys = reader.GetPackageKeyFiles();
    // The order of the list matters: the first path fills %DATAKEY%, the second %PROGRAMKEY%. A
    // list of one leaves %PROGRAMKEY% empty. Both must be set before `ShowError` shows the box.
    if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
        box->AddTextArg("%DATAKEY%", keys.empty() ? std::string() : keys.front());
        box->AddTextArg("%PROGRAMKEY%", keys.size() < 2 ? std::string() : keys[1]);
    }
    ShowError("1030_3");
    return false;
}

bool OpenPickedPackage(TCzytnikAktualizacjiZDysku& reader, const std::string& path, const char* unreadableKey,
                       const std::function<void()>& reload) {
    // A file that does not open returns before `reload`, so the caller's lists are not read again.
    // A missing key is told in preference to `unreadableKey`.
    if (!reader.OpenArchive(path)) {
        if (!reader.HasPackageKey()) {
            (void)ReportMissingPackageKey(reader);
        } else {
            ShowError(unreadableKey);
        }
        return false;
    }
    reload();
    // Taken after `reload`, since the questions below concern the new reading. The canonical path
    // has links and ".." resolved; Qt gives an empty one when the file no longer exists.
    const std::string canonical = QFileInfo(QString::fromStdString(path)).canonicalFilePath().toStdString();
    const std::optional<unsigned> images = reader.GetImagesFrom(canonical);
    const auto tell = [&path](unsigned char type, const char* key) {
        if (const std::shared_ptr<TDialogBox> box = GetDialogBox()) {
            box->AddTextArg("%FILE%", path);
            (void)box->Show(type, Translate(key), 0);
        }
    };
    if (!reader.HasPackageKey()) {
        // The key went while the packages were read again.
        (void)ReportMissingPackageKey(reader);
    } else if (reader.IsLockedOut(canonical)) {
        tell(TDialogBox::Error, "Upd_KeyDoesNotOpen");
    } else if (!images) {
        // The key opened it, yet a member did not read whole: its checksum failed, or it
        // ended before the size it gave.
        tell(TDialogBox::Error, "Upd_PackageDamaged");
    } else if (*images == 0) {
        tell(TDialogBox::Information, "Upd_NoImageForDevice");
    }
    // True even after an error box above: it says that the packages were read again, not that this
    // one can be used.
    return true;
}
