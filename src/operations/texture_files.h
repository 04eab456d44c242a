// The pictures an imported file brought with it (model/texture_image.h)
// going into the game's texture folder beside the game mesh written from
// it: "..\texture\NAME.png" from the ".ams", that is the folder "texture"
// beside the folder of the ".ams" (found in any letter case, as the game on
// Windows finds it; made when it is missing).
//
// A file there is never replaced. When another picture has the name, the
// image goes to NAME_2.png (or the next free name), its materials name that
// instead, and a warning says so; a file with the very same bytes is the
// image already and is only named. Only images a material still names are
// written (a material edited since the load may name another texture).
//
// The pictures are written through AtomicFile and put in place before the
// mesh is written; when the mesh cannot be, they are taken back (and the
// folder, when it was made for them), so that a failed import leaves no
// picture behind.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/texture_image.h"

namespace qmc {

class TextureFiles {
public:
    // Chooses the file of each image that materials name and writes the new
    // ones under temporary names. Nothing is done (no folder made) when no
    // material names one of images. Throws MeshError naming the folder or
    // the file that cannot be made or written.
    TextureFiles(const std::string& meshPath, const TextureImages& images, const std::vector<Material>& materials,
                 Feedback& feedback);
    // Takes back the files commit() put in place, unless keep() came first.
    ~TextureFiles();
    TextureFiles(const TextureFiles&) = delete;
    TextureFiles& operator=(const TextureFiles&) = delete;

    // Whether a material has to name another file than it does.
    bool renames() const { return !renamed_.empty(); }
    // The textures of materials renamed to the files their images went to.
    void rename(std::vector<Material>& materials) const;
    // Puts every new file in place, or none.
    void commit();
    // The mesh is written: the files stay, and lines say what became of them.
    void keep();

private:
    void findFolder(const std::string& meshPath);
    void place(const std::vector<const TextureImage*>& wanted, Feedback& feedback);
    void takeBack();

    Feedback& feedback_;
    std::filesystem::path folder_;
    bool madeFolder_ = false;
    std::map<std::string, std::string> renamed_;  // texture name -> the name of its file
    std::vector<std::unique_ptr<AtomicFile>> pending_;
    std::vector<std::string> placed_;  // files commit() put in place
    std::vector<std::string> lines_;   // what keep() tells
    std::vector<std::string> warnings_;
    bool kept_ = false;
};

}  // namespace qmc
