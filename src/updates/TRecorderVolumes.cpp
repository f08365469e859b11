/*
 * Lists the mounted volumes that Qt reports as both valid and ready, with root path, name and
 * device converted to UTF-8 strings.
 */
#include "TRecorderVolumes.h"

#include <QStorageInfo>

std::vector<TRecorderVolume> TSystemRecorderVolumes::List() const {
    std::vector<TRecorderVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) {
            continue;
        }
        volumes.push_back(
            {storage.rootPath().toStdString(), storage.name().toStdString(), storage.device().toStdString()});
    }
    return volumes;
}
