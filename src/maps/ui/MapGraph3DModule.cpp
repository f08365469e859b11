#include "MapGraph3DModule.h"

#include "Translate.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>
#include <QtDebug>

namespace {

QString& ModulePath() {
    static QString path;
    return path;
}

TMakeMapGraph3D& LoadedMaker() {
    static TMakeMapGraph3D maker = nullptr;
    return maker;
}

QStringList Candidates() {
    if (!ModulePath().isEmpty()) {
        return {ModulePath()};
    }
    QStringList places;
    if (QCoreApplication::instance() != nullptr) {
        places << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(kMapGraph3DModuleName));
    }
#if defined(ZEMO_MAP3D_BUILD_DIR) && defined(ZEMO_BUILD_ROOT)
    // Programs of the build tree (the tests) find it where it was built. A program anywhere
    // else never looks there: the build tree may be gone, or be someone else's folder now.
    if (QCoreApplication::instance() != nullptr) {
        const QString root = QFileInfo(QStringLiteral(ZEMO_BUILD_ROOT)).canonicalFilePath();
        const QString program = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
        if (!root.isEmpty() && (program == root || program.startsWith(root + QLatin1Char('/')))) {
            places << QDir(QStringLiteral(ZEMO_MAP3D_BUILD_DIR)).filePath(QLatin1String(kMapGraph3DModuleName));
        }
    }
#endif
    // The program of the build tree is built beside its module: one place, named once in a
    // failure.
    for (QString& place : places) {
        place = QDir::cleanPath(place);
    }
    places.removeDuplicates();
    return places;
}

/// The first bytes of an ELF file: its magic, class, byte order and (at 18) machine.
QByteArray ElfHeadOf(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.read(20) : QByteArray();
}

/// Whether the file is a shared library of the program's own kind: an ELF file of the same
/// class, byte order and machine as the program. Anything else (a damaged copy, a file cut
/// short, one built for another system) is no library the program can load.
bool IsLibraryOfThisSystem(const QString& file) {
    static const QByteArray own = ElfHeadOf(QStringLiteral("/proc/self/exe"));
    const QByteArray head = ElfHeadOf(file);
    if (head.size() < 20 || !head.startsWith("\177ELF")) {
        return false;
    }
    if (own.size() < 20) {
        return true; // nothing to compare with: the loader decides
    }
    return head[4] == own[4] && head[5] == own[5] && head.mid(18, 2) == own.mid(18, 2);
}

} // namespace

void SetMapGraph3DModulePath(const QString& path) {
    ModulePath() = path;
    LoadedMaker() = nullptr;
}

bool LoadMapGraph3DModule(std::string& error) {
    if (LoadedMaker() != nullptr) {
        return true;
    }
    QString reasons;
    const auto note = [&reasons](const QString& file, const char* reasonKey) {
        reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + file + QStringLiteral(": ") +
                   QString::fromStdString(::Translate(reasonKey));
    };
    for (const QString& file : Candidates()) {
        const QFileInfo info(file);
        if (!info.exists()) {
            note(file, "Map3D_NotFound");
            continue;
        }
        // The loader reads whatever it is given: a pipe or a device would hold it for ever.
        if (!info.isFile()) {
            note(file, "Map3D_NotAFile");
            continue;
        }
        // The loader's own words are English ("file too short"): they go to the log, and the
        // technician is told the cause in the program's language.
        if (!IsLibraryOfThisSystem(file)) {
            note(file, "Map3D_NotALibrary");
            continue;
        }
        // Kept loaded for the rest of the run: the graphs it made live in its code.
        QLibrary module(file);
        if (!module.load()) {
            qWarning("%s", qUtf8Printable(module.errorString()));
            note(file, "Map3D_NotLoaded");
            continue;
        }
        auto maker = reinterpret_cast<TMakeMapGraph3D>(module.resolve(kMakeMapGraph3DSymbol));
        if (maker != nullptr) {
            LoadedMaker() = maker;
            return true;
        }
        qWarning("%s", qUtf8Printable(module.errorString()));
        (void)module.unload();
        note(file, "Map3D_NotTheModule");
    }
    error = reasons.isEmpty() ? ::Translate("Map3D_NoPlace") : reasons.toStdString();
    return false;
}

std::unique_ptr<TMapGraph3D> MakeMapGraph3D(const QLocale& locale, QWidget* parent, std::string& error) {
    if (!LoadMapGraph3DModule(error)) {
        return nullptr;
    }
    return std::unique_ptr<TMapGraph3D>(LoadedMaker()(locale, parent));
}
