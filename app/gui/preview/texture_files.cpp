// Texture files of the preview (texture_files.h).
#include "texture_files.h"

#include <QDir>
#include <QFileInfo>

#include "formats/common/input_file.h"
#include "mesh_text.h"
#include "model/mesh_error.h"
#include "model/texture_path.h"

namespace qmc::gui {

namespace {

// The entry of folder named name in any letter case; the exact spelling
// first, since a folder may hold both "Skin.png" and "skin.png".
QString entryIgnoringCase(const QDir& folder, const QString& name, QDir::Filters kind) {
    if (QFileInfo(folder.filePath(name)).exists()) return folder.filePath(name);
    const QStringList entries = folder.entryList(kind | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return folder.filePath(entry);
    return {};
}

QString textureIn(const QDir& parent, const QString& fileName) {
    const QString folder = entryIgnoringCase(parent, QStringLiteral("texture"), QDir::Dirs);
    if (folder.isEmpty()) return {};
    const QString file = entryIgnoringCase(QDir(folder), fileName, QDir::Files);
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}

// Far beyond any texture the game loads, and the most Qt decodes by default.
constexpr std::size_t kLargestTexture = std::size_t{256} << 20;

}  // namespace

QString textureName(std::string_view texture) {
    if (const auto wrapped = wrappedTextureName(texture)) return meshText(*wrapped);
    if (!isGameTexturePath(texture)) return meshText(texture);
    return meshText(mapFileTextureName(texture));
}

QString findTextureFile(const QString& meshPath, const QString& name) {
    if (name.isEmpty() || meshPath.isEmpty()) return {};
    const QString fileName = name + QStringLiteral(".png");
    // A name with a folder in it would leave the texture folder.
    if (fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))) return {};
    const QDir meshFolder = QFileInfo(meshPath).absoluteDir();
    QDir gameFolder = meshFolder;
    if (gameFolder.cdUp()) {
        const QString found = textureIn(gameFolder, fileName);
        if (!found.isEmpty()) return found;
    }
    return textureIn(meshFolder, fileName);
}

QImage readTextureImage(const QString& file) {
    try {
        qmc::InputFile in(pathBytes(file));
        if (in.size() > kLargestTexture) return {};
        QByteArray bytes(static_cast<qsizetype>(in.size()), Qt::Uninitialized);
        bytes.resize(static_cast<qsizetype>(in.read(bytes.data(), in.size())));
        return QImage::fromData(bytes);
    } catch (const qmc::MeshError&) {
        return {};
    }
}

}  // namespace qmc::gui
