#include "session_files.h"

#include <QFileInfo>

namespace qmc::gui {

Replaced SessionFiles::replacing(std::initializer_list<QString> paths) const {
    for (const QString& path : paths) {
        // A file that is not there has no canonical path, and nothing to keep.
        const QString key = QFileInfo(path).canonicalFilePath();
        if (!key.isEmpty() && !written_.contains(key)) return Replaced::keepAsBackup;
    }
    return Replaced::discard;
}

void SessionFiles::written(const QString& path) {
    const QString key = QFileInfo(path).canonicalFilePath();
    if (!key.isEmpty()) written_.insert(key);
}

}  // namespace qmc::gui
