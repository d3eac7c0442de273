#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <fstream>

namespace quenlark::foundation::testing {

// The largest receive buffer the system grants a socket that may not pass the cap.
inline int systemReceiveBufferCap() {
    int bytes = 0;
    std::ifstream("/proc/sys/net/core/rmem_max") >> bytes;
    return bytes;
}

// Takes the right to administer the network (which lets a socket pass the receive buffer
// cap) from the calling thread for as long as the object lives, as for an ordinary user.
class WithoutNetworkAdministration {
  public:
    WithoutNetworkAdministration() {
        read(saved);
        auto reduced = saved;
        reduced[0].effective &= ~(1u << CAP_NET_ADMIN);
        write(reduced);
    }
    ~WithoutNetworkAdministration() { write(saved); }
    WithoutNetworkAdministration(const WithoutNetworkAdministration&) = delete;
    WithoutNetworkAdministration& operator=(const WithoutNetworkAdministration&) = delete;

    // Whether the calling thread holds that right now.
    static bool held() {
        Capabilities current;
        read(current);
        return (current[0].effective & (1u << CAP_NET_ADMIN)) != 0;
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

} // namespace quenlark::foundation::testing
