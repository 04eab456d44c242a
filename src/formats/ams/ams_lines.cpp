#include "formats/ams/ams_lines.h"

namespace qmc::ams {
namespace {

struct SectionKeyword {
    std::string_view lower;
    Section section;
};

constexpr std::array<SectionKeyword, 8> kSections{{
    {"bonename", Section::BoneName},
    {"boneweight", Section::BoneWeight},
    {"material", Section::Material},
    {"normalvertex", Section::NormalVertex},
    {"positionvertex", Section::PositionVertex},
    {"texturetriangle", Section::TextureTriangle},
    {"texturevertex", Section::TextureVertex},
    {"triangle", Section::Triangle},
}};

}  // namespace

Section sectionOf(std::string_view word) {
    // Most lines are entries that start with a digit or a brace: no keyword.
    if (word.size() < 8 || word.size() > 15 || (word[0] >= '0' && word[0] <= '9')) return Section::None;
    for (const auto& s : kSections)
        if (equalsLower(word, s.lower)) return s.section;
    return Section::None;
}

}  // namespace qmc::ams
