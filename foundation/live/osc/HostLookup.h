#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quenlark::foundation::live {

// What a lookup found: the name looked up and its IPv4 address as dotted text, "" when
// the name did not resolve.
struct HostLookupResult {
    std::string host;
    std::string address;
};

// Looks host names up on threads of their own, so that a resolver that takes seconds (a
// ".local" name that no responder answers, a DNS server out of reach) never holds up the
// thread that asks, which draws the frames. Only the latest request is answered: a lookup
// still under way when another name is asked for goes on alone and its answer is dropped,
// while asking again for the name under way waits for that lookup. Nothing ever waits for a
// lookup: one still under way when the object goes ends on its own later, touching only its
// own copy of the resolver and the answer it shares with the object. Used from one thread.
class HostLookup {
  public:
    using Resolver = std::function<std::string(const std::string& host)>;

    explicit HostLookup(Resolver resolver);

    // Starts looking the host up, unless that name is being looked up already.
    void lookUp(const std::string& host);
    // The answer to the latest request, once, as soon as it has come.
    std::optional<HostLookupResult> takeResult();
    // Whether the latest request is waiting for its answer, or its answer is not taken yet.
    bool isLookingUp() const { return underWay; }

  private:
    struct Answer;

    static void resolve(const std::shared_ptr<Answer>& answer, const Resolver& resolver,
                        const std::string& host, std::uint64_t request);
    static void deliver(Answer& answer, std::uint64_t request, HostLookupResult result);

    Resolver resolver;
    std::shared_ptr<Answer> answer;
    std::uint64_t requests = 0;
    std::string hostUnderWay;
    bool underWay = false;
};

} // namespace quenlark::foundation::live
