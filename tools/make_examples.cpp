// Writes the sample character mesh into a folder, in both game forms:
//   make_examples <folder>   ->  <folder>/character.ams, <folder>/character.wms
#include <cstdio>
#include <string>

#include "formats/ams/ams_writer.h"
#include "support/mesh_generator.h"
#include "support/wms_writer.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const qmc::MeshRecord mesh = qmc::test::generateCharacter({});
    qmc::SilentFeedback quiet;
    qmc::writeAMS(folder + "/character.ams", mesh, quiet);
    qmc::test::writeWMSFile(folder + "/character.wms", mesh);
    std::printf("%s/character.ams and %s/character.wms written\n", folder.c_str(), folder.c_str());
    return 0;
}
