#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <initializer_list>

namespace quenlark::foundation::testing {

// The largest receive buffer the system grants a socket that may not pass the cap.
inline int systemReceiveBufferCap() {
    int bytes = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> bytes;
    return bytes;
}

// Takes rights (capabilities) from the calling thread, and from the threads it starts, for
// as long as the object lives.
class WithoutCapabilities {
  public:
    explicit WithoutCapabilities(std::initializer_list<unsigned> capabilities) {
        read(saved);
        auto reduced = saved;
        for (const auto capability : capabilities)
            reduced[capability / 32].effective &= ~(1u << (capability % 32));
        write(reduced);
    }
    ~WithoutCapabilities() { write(saved); }
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

    // Whether the calling thread holds the right now.
    static bool held(unsigned capability) {
        Capabilities current;
        read(current);
        return (current[capability / 32].effective & (1u << (capability % 32))) != 0;
    }

  private:
    using Capabilities = std::array<__user_cap_data_struct, 2>;

    static void read(Capabilities& data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capget, &header, data.data());
    }
    static void write(Capabilities& data) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        syscall(SYS_capset, &header, data.data());
    }

    Capabilities saved{};
};

// Without the right to administer the network (which lets a socket pass the receive
// buffer cap), as for an ordinary user.
class WithoutNetworkAdministration : public WithoutCapabilities {
  public:
    WithoutNetworkAdministration() : WithoutCapabilities({CAP_NET_ADMIN}) {}
    static bool held() { return WithoutCapabilities::held(CAP_NET_ADMIN); }
};

// Without the rights an ordinary user lacks that bear on receiving: passing the receive
// buffer cap and real-time scheduling (which root's zero real-time limit does not grant
// either once the right is gone).
class AsOrdinaryUser : public WithoutCapabilities {
  public:
    AsOrdinaryUser() : WithoutCapabilities({CAP_NET_ADMIN, CAP_SYS_NICE}) {}
    static bool held() {
        return WithoutCapabilities::held(CAP_NET_ADMIN) || WithoutCapabilities::held(CAP_SYS_NICE);
    }
};

} // namespace quenlark::foundation::testing
