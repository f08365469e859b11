#pragma once

#include <functional>
#include <string>

class TAVirtualVark;
class TCzytnikAktualizacjiZDysku;

// What the three update windows do alike with their package reader: where the packages and
// the key are looked for, the key reported missing, and a package picked by hand.

/// Reads every package of the program's and the data folder's "Firmware/" and every file
/// picked before, for the model (may be null). Both folders end with a separator.
void LoadPackageFolders(TCzytnikAktualizacjiZDysku& reader, const std::string& dataFolder,
                        const std::string& programFolder, TAVirtualVark* model);
/// Shows "1030_3" naming both key files when the last read found no valid package key;
/// true when it found one.
bool ReportMissingPackageKey(const TCzytnikAktualizacjiZDysku& reader);
/// Looks for the package key now and, when there is no valid one, says so as
/// `ReportMissingPackageKey` does; true when there is one.
bool CheckPackageKeyNow(TCzytnikAktualizacjiZDysku& reader, const std::string& dataFolder,
                        const std::string& programFolder);
/// Opens a package picked by hand and, when it opens, reads the packages again (`reload`):
/// "1030_3" without a key, `unreadableKey` for a file that does not open,
/// "Upd_KeyDoesNotOpen" for one made with another key, "Upd_PackageDamaged" for one the key
/// opens but whose members do not read whole, "Upd_NoImageForDevice" for one without an
/// image for the device. True when it was read.
bool OpenPickedPackage(TCzytnikAktualizacjiZDysku& reader, const std::string& path, const char* unreadableKey,
                       const std::function<void()>& reload);
