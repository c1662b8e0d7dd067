#include "tarn/search/sadp_provider.h"

namespace tarn {

void NSadpProvider::AddSink(NSadpSink& sink) {
    sinks.push_back(&sink);
}

bool NSadpProvider::Notify(std::uint32_t code, void* data) {
    for (NSadpSink* sink : sinks) {
        try {
            if (!sink->OnNotify(code, data)) {
                return false;
            }
        } catch (...) {
            // An observer's failure is its own; the remaining sinks still hear of the event.
        }
    }
    return true;
}

} // namespace tarn
