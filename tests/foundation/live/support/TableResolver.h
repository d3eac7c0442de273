#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace quenlark::foundation::testing {

// A resolver of host names for ConnectionConfig::resolveHost that answers from a table of
// its own ("" for a name not in it), and holds the lookups of a name until the test lets
// them go, as a lookup waiting for a DNS server out of reach does (so that a failing test
// does not hang, a held lookup gives up after ten seconds). Its copies share the table, which
// lives as long as the last of them: a lookup still under way may end after the test.
class TableResolver {
  public:
    void answer(const std::string& host, const std::string& address) {
        const std::lock_guard lock(state->mutex);
        state->addresses[host] = address;
    }

    // Lookups of the name wait from now on, until the name is released.
    void hold(const std::string& host) {
        const std::lock_guard lock(state->mutex);
        state->held.insert(host);
    }
    void release(const std::string& host) {
        {
            const std::lock_guard lock(state->mutex);
            state->held.erase(host);
        }
        state->changed.notify_all();
    }

    // Waits, for up to ten seconds, until a lookup of the name waits on its hold.
    bool waitUntilHeld(const std::string& host) {
        std::unique_lock lock(state->mutex);
        return state->changed.wait_for(lock, std::chrono::seconds(10),
                                       [&] { return state->waiting.count(host) > 0; });
    }
    bool isHeld(const std::string& host) {
        const std::lock_guard lock(state->mutex);
        return state->waiting.count(host) > 0;
    }

    std::function<std::string(const std::string&)> function() const {
        return [state = state](const std::string& host) { return state->lookUp(host); };
    }
    // Expires when the resolver and every copy of its function are gone.
    std::weak_ptr<const void> lifetime() const { return state; }

  private:
    struct State {
        std::string lookUp(const std::string& host) {
            std::unique_lock lock(mutex);
            waiting.insert(host);
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.count(host) == 0; });
            waiting.erase(waiting.find(host));
            const auto found = addresses.find(host);
            return found != addresses.end() ? found->second : std::string();
        }

        std::mutex mutex;
        std::condition_variable changed;
        std::map<std::string, std::string> addresses;
        std::set<std::string> held;
        std::multiset<std::string> waiting;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

} // namespace quenlark::foundation::testing
