#include "kestu/CCryptConfig.h"

namespace kestu {

bool CCryptConfig::load(Configuration& config, const std::string& path) {
    return config.load(path);
}

}  // namespace kestu
