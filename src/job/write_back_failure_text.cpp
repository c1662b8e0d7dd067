#include "job/write_back_failure_text.h"

#include <cerrno>
#include <cstring>

namespace {

// The file is left alone because it is no longer the one that was read; the system's own text
// for this code speaks of network file handles.
constexpr const char* CHANGED_SINCE_READ = "読み込んだ後に置き換えられたか変更されました";

} // namespace

std::string WriteBackFailureText(const std::string& shortcutPath, int error) {
    return "お気に入り（" + shortcutPath + "）にアイコンを書き込めませんでした（" +
           (error == ESTALE ? CHANGED_SINCE_READ : std::strerror(error)) + "）。";
}
