#include "Tools/Data/PathHelper.h"

std::string PathHelper::getBasePath() { return "./"; }
std::string PathHelper::getConfPath() { return getBasePath() + "conf"; }
std::string PathHelper::getLibPath() { return getBasePath() + "lib"; }
