#pragma once

#include <string>
#include <vector>

// How long each icon navigation takes through one page of the program's browser, one after the
// other as one worker makes them (Navigate, then Wait with its 100 ms polls). Throws when the
// browser cannot be started or a navigation does not complete.
std::vector<double> NavigationSeconds(const std::vector<std::string>& urls);

// The value below which the fraction of the values lie.
double Percentile(std::vector<double> values, double fraction);
