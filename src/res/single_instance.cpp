#include "res/single_instance.h"

std::string LockUnavailableText(std::string_view lockFile, std::string_view reason) {
    return "二重起動を確かめるためのロックファイルを使用できないため、終了します。\n" +
           std::string(lockFile) + "\n" + std::string(reason);
}

std::optional<InstanceRefusal> TakeSingleInstanceGuard(tarn::NamedMutex& guard) {
    switch (guard.TryLock()) {
    case tarn::NamedMutex::LockResult::Taken:
        return std::nullopt;
    case tarn::NamedMutex::LockResult::HeldElsewhere:
        return InstanceRefusal{true, std::string(SECOND_INSTANCE_REFUSED)};
    case tarn::NamedMutex::LockResult::Unavailable:
        break;
    }
    return InstanceRefusal{false, LockUnavailableText(guard.Path().string(), guard.Problem())};
}
