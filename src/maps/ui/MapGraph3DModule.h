#pragma once

#include "TMapGraph3D.h"

#include <QString>

#include <memory>
#include <string>

/// The file name of the 3D graph's module, looked for beside the program.
inline constexpr const char* kMapGraph3DModuleName = "libzemo_map3d.so";

/// Loads the module (once; a later call after a failure tries again): false, with the reason
/// in the program's language in `error`, when it cannot be loaded.
[[nodiscard]] bool LoadMapGraph3DModule(std::string& error);

/// A new 3D graph from the module (loaded on the first call and kept loaded), held by a
/// child widget of `parent`, axis labels in `locale`'s number format. Null when the module
/// cannot be loaded, with the loader's reason in `error`; a later call tries again.
[[nodiscard]] std::unique_ptr<TMapGraph3D> MakeMapGraph3D(const QLocale& locale, QWidget* parent,
                                                          std::string& error);

/// Where the module is looked for: the given file alone (tests); empty: beside the program,
/// then in the build tree.
void SetMapGraph3DModulePath(const QString& path);
