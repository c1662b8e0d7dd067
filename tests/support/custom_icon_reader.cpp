/*
 * Reads a file's custom icon and turns file URIs into paths through GIO, with unique_ptr deleters
 * releasing each GIO object and string. A file whose info cannot be queried, or that has no such
 * attribute, gives an empty string. A URI that GLib cannot convert gives an empty path.
 */
#include "support/custom_icon_reader.h"

#include <gio/gio.h>
#include <memory>

namespace test {

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct StringFree {
    void operator()(gchar* text) const { g_free(text); }
};

} // namespace

std::string ReadCustomIcon(const std::filesystem::path& file) {
    const std::unique_ptr<GFile, ObjectUnref> target(g_file_new_for_path(file.c_str()));
    const std::unique_ptr<GFileInfo, ObjectUnref> info(g_file_query_info(
        target.get(), "metadata::custom-icon", G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    if (!info) {
        return {};
    }
    const char* value = g_file_info_get_attribute_string(info.get(), "metadata::custom-icon");
    return value != nullptr ? value : "";
}

std::filesystem::path PathOfUri(const std::string& uri) {
    const std::unique_ptr<gchar, StringFree> path(
        g_filename_from_uri(uri.c_str(), nullptr, nullptr));
    return path ? std::filesystem::path(path.get()) : std::filesystem::path();
}

} // namespace test
