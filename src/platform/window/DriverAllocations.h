// What SDL and the GL driver allocate inside their calls (a desktop-bus connection, driver
// tables, per-frame state) they keep or free on their own terms, some only when the process ends;
// none of it is ours to free. Around those calls the leak checker of the sanitizer build is told
// to leave their allocations out; elsewhere this does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace brix::window {

struct DriverAllocations {
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocations() {
        __lsan_disable();
    }
    ~DriverAllocations() {
        __lsan_enable();
    }
#else
    DriverAllocations() {}
    ~DriverAllocations() {}
#endif
    DriverAllocations(const DriverAllocations&) = delete;
    DriverAllocations& operator=(const DriverAllocations&) = delete;
};

} // namespace brix::window
