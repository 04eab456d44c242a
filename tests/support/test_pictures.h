// Pictures for the tests of embedded textures: small PNG and JPEG files
// made here, pictures decoded back, and a .glb of one triangle whose
// materials show images kept inside it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qmc::test {

struct Picture {
    int width = 0, height = 0, channels = 0;  // width 0: the bytes are no picture
    std::vector<unsigned char> pixels;
};

// A width x height picture of colour ramps, RGB.
Picture rampPicture(int width, int height);

std::string encodePng(const Picture& picture);
std::string encodeJpeg(const Picture& picture, int quality = 95);
Picture decodePicture(const std::string& bytes);

// The largest difference of any channel of any pixel (pictures of one size).
int largestDifference(const Picture& a, const Picture& b);

// Material i of the .glb is named materialNames[i] (none when empty) and
// shows images[i]; each image's JSON is as given, and when bytes are given
// they go into a buffer view of their own that the image names.
struct ShownImage {
    std::string materialName;
    nlohmann::json image;
    std::string bytes;
};
std::string glbShowing(const std::vector<ShownImage>& images);

}  // namespace qmc::test
