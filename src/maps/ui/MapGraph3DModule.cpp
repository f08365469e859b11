#include "MapGraph3DModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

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
#ifdef ZEMO_MAP3D_BUILD_DIR
    // Programs of the build tree (the tests) find it where it was built.
    places << QDir(QStringLiteral(ZEMO_MAP3D_BUILD_DIR)).filePath(QLatin1String(kMapGraph3DModuleName));
#endif
    // The program of the build tree is built beside its module: one place, named once in a
    // failure.
    for (QString& place : places) {
        place = QDir::cleanPath(place);
    }
    places.removeDuplicates();
    return places;
}

} // namespace

void SetMapGraph3DModulePath(const QString& path) {
    ModulePath() = path;
    LoadedMaker() = nullptr;
}

std::unique_ptr<TMapGraph3D> MakeMapGraph3D(const QLocale& locale, QWidget* parent, std::string& error) {
    if (LoadedMaker() == nullptr) {
        QString reasons;
        for (const QString& file : Candidates()) {
            if (!QFileInfo::exists(file)) {
                reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + file +
                           QStringLiteral(": not found");
                continue;
            }
            // Kept loaded for the rest of the run: the graphs it made live in its code.
            QLibrary module(file);
            auto maker = reinterpret_cast<TMakeMapGraph3D>(module.resolve(kMakeMapGraph3DSymbol));
            if (maker != nullptr) {
                LoadedMaker() = maker;
                break;
            }
            reasons += (reasons.isEmpty() ? QString() : QStringLiteral("; ")) + module.errorString();
        }
        if (LoadedMaker() == nullptr) {
            error = (reasons.isEmpty() ? QStringLiteral("no place to look in") : reasons).toStdString();
            return nullptr;
        }
    }
    return std::unique_ptr<TMapGraph3D>(LoadedMaker()(locale, parent));
}
