/*
 * Walks the folders of a search set, reporting matches through the provider's sink notifications
 * and optionally queuing their paths. Search turns each folder's pattern-list text into separate
 * patterns and calls SearchFolder. SearchFolder starts a set of visited directory identities for
 * that one root. SearchTree then runs every pattern over a folder before it descends into the
 * subfolders, passing the same set down. A sink ends the walk only by setting stop on the
 * notification; the value Notify returns is ignored.
 */
#include "tarn/search/file_find.h"

#include "tarn/search/folder_enumerator.h"
#include "tarn/search/notify_found_file.h"

#include <optional>
#include <sys/stat.h>

namespace tarn {

namespace {

// Device and inode of the directory the path leads to, links followed.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FolderIdentity(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    return std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

} // namespace

bool NFileFind::Search(const NFindPathSet& pathSet) {
    NFindPathSet normalized = pathSet;
    normalized.Normalize();
    if (!normalized.IsValid()) {
        return false;
    }
    Notify(FIND_NOTIFY_BEGIN, nullptr);
    for (std::size_t i = 0; i < normalized.folders.size(); ++i) {
        const NFindFolder& folder = normalized.folders[i];
        SearchFolder(folder.path, NFindFnameSet(normalized.specs[i]), folder.recursive);
    }
    Notify(FIND_NOTIFY_END, nullptr);
    return matchCount != 0;
}

void NFileFind::SearchFolder(const std::string& folder, const NFindFnameSet& patterns,
                             bool recursive) {
    VisitedFolders visited;
    if (const auto identity = FolderIdentity(folder)) {
        visited.insert(*identity);
    }
    SearchTree(folder, patterns, recursive, visited);
}

bool NFileFind::SearchTree(const std::string& folder, const NFindFnameSet& patterns, bool recursive,
                           VisitedFolders& visited) {
    NFolderEnumerator enumerator;
    NNotifyFoundFile notification;
    notification.finder = &enumerator;
    // A folder that cannot be listed simply has no entries.
    enumerator.Open(folder);

    for (const std::string& pattern : patterns) {
        if (!enumerator.FindFile(pattern)) {
            continue;
        }
        while (enumerator.FindNextFile()) {
            // Each pattern is its own pass, so an entry matching two patterns of the list is
            // counted, collected and reported twice.
            ++matchCount;
            if (collect) {
                std::string path = enumerator.GetFilePath();
                if (enumerator.IsDirectory()) {
                    path += '/';
                }
                found.push_back(std::move(path));
            }
            Notify(FIND_NOTIFY_FOUND, &notification);
            // The notification is created anew for each folder, so stop starts false in every
            // folder.
            if (notification.stop) {
                aborted = true;
                return true;
            }
        }
    }

    if (!recursive || !enumerator.FindFile("*.*")) {
        return false;
    }
    while (enumerator.FindNextFile()) {
        if (enumerator.IsDots() || !enumerator.IsDirectory()) {
            continue;
        }
        const std::string subfolder = enumerator.GetFilePath() + '/';
        // stat follows links, so a link and its target share one identity; a subfolder that cannot
        // be stat'ed is not entered.
        const auto identity = FolderIdentity(subfolder);
        if (!identity || !visited.insert(*identity).second) {
            continue;
        }
        Notify(FIND_NOTIFY_ENTER_FOLDER, &notification);
        if (notification.stop) {
            aborted = true;
            return true;
        }
        // A stop deeper down is passed straight up, ending every outer loop.
        if (SearchTree(subfolder, patterns, recursive, visited)) {
            return true;
        }
    }
    return false;
}

} // namespace tarn
