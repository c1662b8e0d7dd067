#pragma once

#include "tarn/browser/browser_failure.h"

#include <string>

// What the user is told, once in a run, when the browser cannot be started: why, and that the
// icons are collected without it.
std::string BrowserMissingText(tarn::BrowserFailure failure);
