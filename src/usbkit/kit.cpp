/*
 * Turns a kit status into the text the backends share. A value outside the enum gets its raw
 * number in uppercase hex.
 */
#include "usbkit/kit.h"

namespace usbkit {

std::string defaultStatusText(Status status)
{
    switch (status) {
    case Status::Ok: return "Success";
    case Status::Timeout: return "Transfer timed out";
    case Status::NoDevice: return "Device not connected";
    case Status::Stall: return "Endpoint stalled";
    case Status::Overflow: return "Device sent more data than expected";
    case Status::Io: return "Input/output error";
    case Status::Access: return "Access denied (insufficient permissions)";
    case Status::Busy: return "Device or interface busy";
    case Status::NotFound: return "Entity not found";
    case Status::InvalidParam: return "Invalid parameter";
    case Status::NoMemory: return "Insufficient memory";
    case Status::NotSupported: return "Operation not supported";
    case Status::Other: return "Unknown USB error";
    }
    // A value from outside the enum (for example read back from a log).
    return "Unrecognised status 0x" + [](uint32_t v) {
        static const char digits[] = "0123456789ABCDEF";
        std::string s;
        do {
            s.insert(s.begin(), digits[v & 0xF]);
            v >>= 4;
        } while (v != 0);
        return s;
    }(static_cast<uint32_t>(status));
}

} // namespace usbkit
