#include "tarn/desktop/custom_icon.h"

#include <gio/gio.h>
#include <memory>

namespace tarn {

namespace {

constexpr const char* CUSTOM_ICON_ATTRIBUTE = "metadata::custom-icon";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct StringFree {
    void operator()(gchar* text) const { g_free(text); }
};

using File = std::unique_ptr<GFile, ObjectUnref>;

} // namespace

bool SetCustomIcon(const std::filesystem::path& file, const std::filesystem::path& icon) {
    const File target(g_file_new_for_path(file.c_str()));
    const File iconFile(g_file_new_for_path(icon.c_str()));
    const std::unique_ptr<gchar, StringFree> iconUri(g_file_get_uri(iconFile.get()));
    return g_file_set_attribute_string(target.get(), CUSTOM_ICON_ATTRIBUTE, iconUri.get(),
                                       G_FILE_QUERY_INFO_NONE, nullptr, nullptr) != FALSE;
}

} // namespace tarn
