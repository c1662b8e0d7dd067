#pragma once

#include "tarn/http/address_reach.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// An icon larger than this is taken for a response that never ends, which would fill the disk.
inline constexpr std::size_t ICON_DOWNLOAD_CAP = 32 * 1024 * 1024;

// Fetches an http or https icon URL. An icon is a non-empty body of a successful response whose
// start shows no HTML page or GIF picture (a scalable picture passes); when saveToFolder is
// non-zero it is stored in the output folder under IconFileName. True when an icon arrived whole
// (and, when saving, was stored); false on any failure, an abort included, which leaves the file
// stored before as it was. Raising abort cuts the download short. The download connects only
// where reach allows: a page's icons as its analysis says, a URL the user gave anywhere on its
// first hop. Never throws.
bool DownloadFavicon(const std::string& iconUrl, std::int32_t saveToFolder,
                     const std::string& outputFolder, const std::atomic<bool>* abort = nullptr,
                     tarn::AddressReach reach = tarn::AddressReach::DecidedByFirstHop);

// The stored icon's path: the output folder (a missing closing "/" is added; an empty folder
// stands for the current one), the host without port, "@", and the path with its query with
// every "/" made "." and the leading one dropped.
std::string IconFileName(const std::string& outputFolder, const std::string& host,
                         const std::string& pathWithQuery);

// Where the icon of an http or https URL is stored in the folder; nullopt for any other URL.
std::optional<std::string> StoredIconPath(const std::string& outputFolder,
                                          const std::string& iconUrl);
