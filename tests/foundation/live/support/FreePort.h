#pragma once

#include <unistd.h>

// Tries ports from a per-process starting point until bind succeeds; returns the port,
// or -1. Tests run in parallel, so none of them uses a fixed port.
template <typename Bind>
int bindFreePort(Bind&& bind) {
    const int first = 40000 + static_cast<int>(getpid() % 200) * 50;
    for (int port = first; port < first + 2000; ++port)
        if (bind(port))
            return port;
    return -1;
}
