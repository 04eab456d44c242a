// The preview's views, in one table: what each is, its caption in the view
// chooser, the key that selects it in the view, and what the fragment shader
// draws for it (its uMode, mesh_shaders.h). The chooser's rows, the keys and
// the shader's modes are all read from here, so a view added or moved is one
// row.
#pragma once

#include <QtCore/qnamespace.h>
#include <array>

namespace qmc::gui {

enum class PreviewMode { textured, flat, uvSet2, boneWeights, takeOver };

struct PreviewView {
    PreviewMode mode;
    const char* label;
    Qt::Key key;
    int shaderMode;
};

// In the order of the chooser's rows.
inline constexpr std::array<PreviewView, 5> kPreviewViews{{
    {PreviewMode::textured, "Textured", Qt::Key_1, 0},
    {PreviewMode::flat, "Material colours", Qt::Key_2, 1},
    {PreviewMode::uvSet2, "UV set 2", Qt::Key_3, 2},
    {PreviewMode::boneWeights, "Bone weights", Qt::Key_4, 3},
    {PreviewMode::takeOver, "Take-over result", Qt::Key_5, 4},
}};

constexpr const PreviewView& previewView(PreviewMode mode) {
    for (const PreviewView& view : kPreviewViews)
        if (view.mode == mode) return view;
    return kPreviewViews.front();
}

// The view that key selects; nullptr for any other key.
constexpr const PreviewView* previewViewOfKey(int key) {
    for (const PreviewView& view : kPreviewViews)
        if (view.key == key) return &view;
    return nullptr;
}

}  // namespace qmc::gui
