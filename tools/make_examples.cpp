// Writes the sample files of examples/:
//   character.ams, character.wms   the sample character in both game forms
//   character_edit.obj + .mtl      the same character as a modder's 3D editor
//                                  saves it after an edit (the hat moved up),
//                                  quads and one hexagon, blank-named materials,
//                                  textures in a subfolder
//   make_examples <folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "formats/ams/ams_writer.h"
#include "model/number_text.h"
#include "support/mesh_generator.h"
#include "support/wms_writer.h"

namespace {

using namespace qmc;

// 1-based OBJ corner "p/t/n" for vertex v (the generator numbers all three alike).
std::string corner(int32_t v) {
    const std::string n = intText(v + 1);
    return n + "/" + n + "/" + n;
}

void writeEditedObj(const MeshRecord& mesh, const std::string& folder) {
    constexpr std::size_t kHatVertices = 6, kHatTriangles = 4;
    const std::size_t hatStart = mesh.positionVertices.size() - kHatVertices;
    std::ofstream obj(folder + "/character_edit.obj", std::ios::binary);
    obj << "# Sample character, edited: the hat sits a little higher\r\n"
        << "mtllib character_edit.mtl\r\n"
        << "o Character\r\n";
    for (std::size_t i = 0; i < mesh.positionVertices.size(); ++i) {
        const Vector3& v = mesh.positionVertices[i];
        const float y = i >= hatStart ? v.y + 0.25f : v.y;
        obj << "v " << floatText(v.x) << " " << floatText(y) << " " << floatText(v.z) << "\r\n";
    }
    for (const TextureVertex& t : mesh.textureVertexArrays[0].entries)
        obj << "vt " << floatText(t.u) << " " << floatText(-t.v) << "\r\n";
    for (const Vector3& n : mesh.normalVertices)
        obj << "vn " << floatText(n.x) << " " << floatText(n.y) << " " << floatText(n.z) << "\r\n";

    // Faces in the mesh's own order, so that its second UV set still fits:
    // each pair of triangles (c, d, b), (c, b, a) is the quad c d b a.
    int32_t material = -1;
    const std::size_t quadTriangles = mesh.triangles.size() - kHatTriangles;
    auto useMaterial = [&](int32_t m) {
        if (m == material) return;
        material = m;
        obj << "g " << (m == 1 ? "Clothes" : "Body") << "\r\nusemtl " << mesh.materials[static_cast<std::size_t>(m)].name
            << "\r\ns 1\r\n";
    };
    for (std::size_t j = 0; j < quadTriangles; j += 2) {
        const auto& first = mesh.triangles[j].positionVertexNr;
        const auto& second = mesh.triangles[j + 1].positionVertexNr;
        useMaterial(mesh.triangles[j].materialNr);
        obj << "f " << corner(first[0]) << " " << corner(first[1]) << " " << corner(first[2]) << " " << corner(second[2])
            << "\r\n";
    }
    useMaterial(mesh.triangles[quadTriangles].materialNr);
    obj << "f";
    for (std::size_t k = 0; k < kHatVertices; ++k) obj << " " << corner(static_cast<int32_t>(hatStart + k));
    obj << "\r\n";

    std::ofstream mtl(folder + "/character_edit.mtl", std::ios::binary);
    mtl << "# 3 materials\r\n";
    const char* const maps[] = {"textures/skin.png", "textures/cloth.png", "textures/boots.png"};
    for (std::size_t m = 0; m < mesh.materials.size(); ++m) {
        const Material& mat = mesh.materials[m];
        auto rgb = [](const Colour& c) { return floatText(c[0]) + " " + floatText(c[1]) + " " + floatText(c[2]); };
        mtl << "newmtl " << mat.name << "\r\n"
            << "Ns " << floatText(mat.power) << "\r\n"
            << "Ka " << rgb(mat.ambient) << "\r\n"
            << "Kd " << rgb(mat.diffuse) << "\r\n"
            << "Ks " << rgb(mat.specular) << "\r\n"
            << "d 1\r\n"
            << "illum 2\r\n"
            << "map_Kd " << maps[m] << "\r\n\r\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    test::GeneratorOptions options;
    options.hat = true;
    const MeshRecord mesh = test::generateCharacter(options);
    SilentFeedback quiet;
    writeAMS(folder + "/character.ams", mesh, quiet);
    test::writeWMSFile(folder + "/character.wms", mesh);
    writeEditedObj(mesh, folder);
    std::printf("%s: character.ams, character.wms, character_edit.obj, character_edit.mtl written\n", folder.c_str());
    return 0;
}
