#include "foundation/live/osc/HostLookup.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quenlark::foundation::live {

// Shared by the object and its lookups; the last of them frees it.
struct HostLookup::Answer {
    std::mutex mutex;
    std::uint64_t latestRequest = 0;
    std::optional<HostLookupResult> result;
    // Set with the result, so that asking for it costs the frame no lock while none came.
    std::atomic<bool> ready{false};
};

HostLookup::HostLookup(Resolver hostResolver)
    : resolver(std::move(hostResolver)), answer(std::make_shared<Answer>()) {}

void HostLookup::lookUp(const std::string& host) {
    if (underWay && host == hostUnderWay)
        return;
    const std::uint64_t request = ++requests;
    {
        const std::lock_guard lock(answer->mutex);
        answer->latestRequest = request;
        answer->result.reset();
        answer->ready = false;
    }
    hostUnderWay = host;
    underWay = true;
    try {
        std::thread(resolve, answer, resolver, host, request).detach();
    } catch (const std::system_error&) {
        // The system has no thread to spare: the name counts as not found this time.
        deliver(*answer, request, {host, ""});
    }
}

std::optional<HostLookupResult> HostLookup::takeResult() {
    if (!answer->ready.load())
        return std::nullopt;
    const std::lock_guard lock(answer->mutex);
    answer->ready = false;
    underWay = false;
    return std::exchange(answer->result, std::nullopt);
}

void HostLookup::resolve(const std::shared_ptr<Answer>& answer, const Resolver& resolver,
                         const std::string& host, std::uint64_t request) {
    deliver(*answer, request, {host, resolver(host)});
}

void HostLookup::deliver(Answer& answer, std::uint64_t request, HostLookupResult result) {
    const std::lock_guard lock(answer.mutex);
    if (request != answer.latestRequest)
        return; // superseded by a later request
    answer.result = std::move(result);
    answer.ready = true;
}

} // namespace quenlark::foundation::live
