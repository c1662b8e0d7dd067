#include "job/write_back_failure_text.h"

#include <cstring>

std::string WriteBackFailureText(const std::string& shortcutPath, int error) {
    return "お気に入り（" + shortcutPath + "）にアイコンを書き込めませんでした（" +
           std::strerror(error) + "）。";
}
