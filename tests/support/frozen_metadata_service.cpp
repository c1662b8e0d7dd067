/*
 * Freezes the desktop metadata service. It asks the session bus to start the service by name, then
 * asks the bus which process owns that name. The constructor stops that process with SIGSTOP, and
 * the destructor resumes it with SIGCONT. Every bus call goes through AskTheBus, which throws with
 * the method name and the bus's error message.
 */
#include "support/frozen_metadata_service.h"

#include <gio/gio.h>
#include <memory>
#include <signal.h>
#include <stdexcept>
#include <string>

namespace test {

namespace {

constexpr const char* METADATA_SERVICE = "org.gtk.vfs.Metadata";

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct VariantUnref {
    void operator()(GVariant* value) const { g_variant_unref(value); }
};

using Reply = std::unique_ptr<GVariant, VariantUnref>;

// A call to the bus itself, which answers whatever becomes of the services on it.
Reply AskTheBus(GDBusConnection* bus, const char* method, GVariant* parameters) {
    GError* error = nullptr;
    Reply reply(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", method, parameters, nullptr,
                                            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error));
    if (!reply) {
        const std::string message = std::string(method) + ": " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    return reply;
}

pid_t StartedServicePid() {
    const std::unique_ptr<GDBusConnection, ObjectUnref> bus(
        g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!bus) {
        throw std::runtime_error("no session bus");
    }
    // Whether the service was already running or is started now, the name then has an owner whose
    // process ID can be asked for. The start reply itself is not used.
    AskTheBus(bus.get(), "StartServiceByName", g_variant_new("(su)", METADATA_SERVICE, 0u));
    const Reply pid =
        AskTheBus(bus.get(), "GetConnectionUnixProcessID", g_variant_new("(s)", METADATA_SERVICE));
    guint32 value = 0;
    g_variant_get(pid.get(), "(u)", &value);
    return static_cast<pid_t>(value);
}

} // namespace

// When SIGSTOP fails the constructor throws, so the destructor never sends SIGCONT.
FrozenMetadataService::FrozenMetadataService() : m_pid(StartedServicePid()) {
    if (::kill(m_pid, SIGSTOP) != 0) {
        throw std::runtime_error("the metadata service could not be stopped");
    }
}

FrozenMetadataService::~FrozenMetadataService() {
    ::kill(m_pid, SIGCONT);
}

} // namespace test
