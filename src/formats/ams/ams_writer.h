// Writes a game mesh in the game's exact text layout (".ams"): tabs for
// indentation, CR LF line ends, entries numbered from 0.
#pragma once

#include <string>

#include "formats/common/atomic_file.h"
#include "formats/common/format_in_order.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Writes mesh to path (replacing it only once the new file is complete),
// then sends the message "<path> written". Throws MeshError on failure,
// leaving an existing file at path unchanged.
// split: how big runs of lines are formatted on two threads (tests vary it).
void writeAMS(const std::string& path, const MeshRecord& mesh, Feedback& feedback,
              Replaced replaced = Replaced::discard, const FormatSplit& split = {});

}  // namespace qmc
