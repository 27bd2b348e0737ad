#pragma once
#include <map>
#include <string>
#include <vector>

// A configuration file: one member-name-to-text map per element of its JSON array, in file order.
using ConfigItem = std::map<std::string, std::string>;
using ConfigItemList = std::vector<ConfigItem>;
