// libFuzzer target: see fuzz_inputs.h for what one input is and what is
// checked. The streamed reading takes a path, so the input also goes through
// a real file in a private folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_inputs.h"
#include "private_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const qmc::fuzz::PrivateFolder folder("gltf");
    const std::string problem =
        qmc::fuzz::gltfInput(std::string_view(reinterpret_cast<const char*>(data), size), folder.path());
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
