// What a command writes, known before it reads anything: so that two inputs
// that would write the same file (x.ams and x.wms both give x.obj) stop the
// whole command before the second replaces the first's output, and so that
// every replaced file is kept unless the user said otherwise.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "formats/common/atomic_file.h"

namespace qmc::cli {

// The files the command writes for file (none for info and check, and none
// for a name it will refuse anyway).
std::vector<std::string> outputsOf(const CommandLine& line, const std::string& file);

// When two of the command's files would write the same file, says which on
// stderr and returns false; nothing has been written then.
bool outputsAreDistinct(const CommandLine& line);

// A replaced file is kept as NAME.bak unless --no-backup.
Replaced replacedOf(const CommandLine& line);

}  // namespace qmc::cli
