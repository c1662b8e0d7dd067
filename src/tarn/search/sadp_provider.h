#pragma once

#include <cstdint>
#include <vector>

namespace tarn {

// Receives the notifications of a provider it is registered with.
class NSadpSink {
public:
    virtual ~NSadpSink() = default;
    // false asks the provider to end the dispatch of this notification.
    virtual bool OnNotify(std::uint32_t code, void* data) = 0;
};

// Dispatches notifications to the sinks registered with it, in registration order.
class NSadpProvider {
public:
    NSadpProvider() = default;
    virtual ~NSadpProvider() = default;
    // Sinks are observers of one provider, so a copy would not know whom to notify.
    NSadpProvider(const NSadpProvider&) = delete;
    NSadpProvider& operator=(const NSadpProvider&) = delete;

    // The sink is not owned and must outlive its registration.
    void AddSink(NSadpSink& sink);

    // Calls every sink with (code, data) until one returns false; a sink that throws is skipped,
    // so that an observer's fault never ends a search. true when no sink said false.
    bool Notify(std::uint32_t code, void* data);

private:
    std::vector<NSadpSink*> sinks;
};

} // namespace tarn
