#include "tarn/desktop/custom_icon.h"

#include <future>
#include <gio/gio.h>
#include <memory>
#include <thread>

namespace tarn {

namespace {

constexpr const char* CUSTOM_ICON_ATTRIBUTE = "metadata::custom-icon";
// How soon an abort ends the wait: the flag is a plain atomic that nobody signals.
constexpr std::chrono::milliseconds ABORT_POLL{50};

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct StringFree {
    void operator()(gchar* text) const { g_free(text); }
};

using File = std::unique_ptr<GFile, ObjectUnref>;

bool AskMetadataStore(const std::filesystem::path& file, const std::filesystem::path& icon) {
    const File target(g_file_new_for_path(file.c_str()));
    const File iconFile(g_file_new_for_path(icon.c_str()));
    const std::unique_ptr<gchar, StringFree> iconUri(g_file_get_uri(iconFile.get()));
    return g_file_set_attribute_string(target.get(), CUSTOM_ICON_ATTRIBUTE, iconUri.get(),
                                       G_FILE_QUERY_INFO_NONE, nullptr, nullptr) != FALSE;
}

} // namespace

bool SetCustomIcon(const std::filesystem::path& file, const std::filesystem::path& icon,
                   const std::atomic<bool>* abort) {
    // GIO hands a local file's metadata to the service without any cancellable, so a call to a
    // frozen service cannot be cut short. It runs on a thread of its own, which is left to end
    // with the bus's own time limit once this wait is over.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    std::thread([file, icon, answer] { answer->set_value(AskMetadataStore(file, icon)); }).detach();
    const auto deadline = std::chrono::steady_clock::now() + CUSTOM_ICON_TIME_LIMIT;
    while (answered.wait_for(ABORT_POLL) != std::future_status::ready) {
        if ((abort != nullptr && abort->load()) || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
    return answered.get();
}

} // namespace tarn
