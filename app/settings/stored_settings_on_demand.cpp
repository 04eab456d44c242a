// The stored percentages for the command-line tool: the settings module is
// loaded from beside the program only when a command needs a stored value, so
// that the commands which never do (info, check, to-ams, to-wms, edit,
// anything given --scale) start without Qt.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "stored_settings.h"
#include "stored_settings_module.h"

namespace qmc::settings {
namespace {

// Where the build and the installation put the module, relative to the
// program's own folder; never from the environment, so that nothing outside
// decides what code the program loads.
std::string modulePath() {
    std::string exe(4096, '\0');
    const ssize_t size = readlink("/proc/self/exe", exe.data(), exe.size());
    if (size <= 0)
        throw std::runtime_error(std::string("cannot find the program's own folder: ") + std::strerror(errno));
    if (static_cast<std::size_t>(size) >= exe.size())
        throw std::runtime_error("cannot find the program's own folder: its path is too long");
    exe.resize(static_cast<std::size_t>(size));
    return exe.substr(0, exe.rfind('/') + 1) + QMC_SETTINGS_MODULE_DIR + "/" + kSettingsModuleFile;
}

// Kept loaded for the rest of the process: Qt does not expect to be unloaded.
void* moduleSymbol(const char* name) {
    const std::string path = modulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load the settings module: ") + dlerror());
    void* symbol = dlsym(module, name);
    if (!symbol) throw std::runtime_error(path + " lacks " + name);
    return symbol;
}

}  // namespace

std::string readScale(const char* key) {
    const auto read = reinterpret_cast<decltype(&qmc_settings_read_scale)>(moduleSymbol(kReadScaleSymbol));
    std::string value;
    const auto take = [](void* context, const char* text, std::size_t size) {
        static_cast<std::string*>(context)->assign(text, size);
    };
    if (!read(key, take, &value)) throw std::runtime_error(std::string("cannot read the stored setting ") + key);
    return value;
}

void writeScale(const char* key, const std::string& value) {
    const auto write = reinterpret_cast<decltype(&qmc_settings_write_scale)>(moduleSymbol(kWriteScaleSymbol));
    if (!write(key, value.c_str())) throw std::runtime_error(std::string("cannot store the setting ") + key);
}

bool available() { return true; }

}  // namespace qmc::settings
