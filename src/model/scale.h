// The percentage positions are scaled by, read once where the user gives it
// (the scaling dialog, --scale, the stored setting) and passed on as a value.
// It keeps the text as typed, since every message quotes that, not a number
// made from it: "1e3" stays "1e3", a text that is no number stays itself
// (and reads as 0, as the number-parsing rules read it).
#pragma once

#include <string>
#include <string_view>

#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

class Scale {
public:
    // Exactly "100": no scaling at all.
    Scale() = default;
    explicit Scale(std::string_view percentText);

    // What the user typed.
    const std::string& text() const { return text_; }
    // The percentage as a number (infinite or NaN when the text overflows a double).
    double percent() const { return percent_; }
    // What every coordinate is multiplied by (Float32 arithmetic).
    float factor() const { return factor_; }
    // Only the text "100" leaves positions untouched; "100.0" multiplies
    // by 1 like any other percentage.
    bool leavesPositions() const { return leaves_; }

private:
    std::string text_ = "100";
    double percent_ = 100;
    float factor_ = 1;
    bool leaves_ = true;
};

// Multiplies every position by the scale's factor, unless it leaves positions.
void scalePositions(MeshRecord& mesh, const Scale& scale);

// Before scalePositions: throws MeshError naming path when the percentage is
// not a finite number or would make a coordinate of mesh too large for
// Float32, as any number too large for its field does; warns through
// feedback when it puts every position at 0 (a percentage that is not a
// number reads as 0).
void checkScale(const MeshRecord& mesh, const Scale& scale, const std::string& path, Feedback& feedback);

}  // namespace qmc
