#include "res/single_instance.h"

#include "tarn/platform/staging_folder.h"

#include <ctime>

std::string LockUnavailableText(std::string_view lockFile, std::string_view reason) {
    return "二重起動を確かめるためのロックファイルを使用できないため、終了します。\n" +
           std::string(lockFile) + "\n" + std::string(reason);
}

std::optional<InstanceRefusal> TakeSingleInstanceGuard(tarn::NamedMutex& guard) {
    switch (guard.TryLock()) {
    case tarn::NamedMutex::LockResult::Taken: {
        // What a killed instance left behind is no other live writer's only while the guard is
        // held: no other run of this user can be naming a file there now.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        tarn::RemoveStagingLeftovers(now);
        return std::nullopt;
    }
    case tarn::NamedMutex::LockResult::HeldElsewhere:
        return InstanceRefusal{true, std::string(SECOND_INSTANCE_REFUSED)};
    case tarn::NamedMutex::LockResult::Unavailable:
        break;
    }
    return InstanceRefusal{false, LockUnavailableText(guard.Path().string(), guard.Problem())};
}
