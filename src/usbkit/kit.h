#pragma once
// Our USB kit: what the link needs of a USB library, and nothing more.
// No Qt here. Two backends implement it: libusb (real adapters) and Sim
// (simulated adapters, for tests and for trying the programs without hardware).

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace usbkit {

// Kit status codes. Shown to the user in hex together with statusText().
enum class Status : uint32_t {
    Ok = 0,
    Timeout = 1,
    NoDevice = 2,      // the device has gone
    Stall = 3,         // endpoint stalled or not served
    Overflow = 4,
    Io = 5,
    Access = 6,        // no permission to open the device
    Busy = 7,
    NotFound = 8,
    InvalidParam = 9,
    NoMemory = 10,
    NotSupported = 11,
    Other = 12,
};

// Opaque handle of an attached device; never 0, never reused within a process.
using DeviceId = uint64_t;

// Which devices the kit reports: a vendor (0 = any) and a product id, or a
// range of product ids from productId to productIdLast.
struct MatchEntry {
    uint16_t vendorId = 0;
    uint16_t productId = 0;     // 0 = any
    uint16_t productIdLast = 0; // 0 = productId alone

    bool isRange() const { return productIdLast > productId; }
    bool matches(uint16_t vendor, uint16_t product) const
    {
        if (vendorId != 0 && vendorId != vendor)
            return false;
        if (productId == 0)
            return true;
        return product >= productId && product <= (isRange() ? productIdLast : productId);
    }
};

struct DeviceInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t interfaceNumber = 0;   // first interface, active alternate setting
    uint8_t alternateSetting = 0;  // always 0
    uint16_t maxPacketIn = 64;
    uint16_t maxPacketOut = 64;
    std::string location;          // diagnostics only
};

struct SetupPacket {
    uint8_t bmRequestType = 0;
    uint8_t bRequest = 0;
    uint16_t wValue = 0;
    uint16_t wIndex = 0;
    uint16_t wLength = 0;

    // The 8 bytes as they travel on the wire (little-endian words).
    static SetupPacket fromBytes(std::span<const uint8_t, 8> b)
    {
        SetupPacket s;
        s.bmRequestType = b[0];
        s.bRequest = b[1];
        s.wValue = uint16_t(b[2] | (b[3] << 8));
        s.wIndex = uint16_t(b[4] | (b[5] << 8));
        s.wLength = uint16_t(b[6] | (b[7] << 8));
        return s;
    }
};

struct Result {
    Status status = Status::Ok;
    size_t transferred = 0;
};

// Implemented by the link. Both calls run on the kit's own thread, never
// concurrently with each other.
class Listener {
public:
    // false = refused; the kit releases the device again.
    virtual bool onAttach(DeviceId id, const DeviceInfo& info) = 0;
    // Only for ids that were accepted, exactly once each.
    virtual void onDetach(DeviceId id) = 0;
    // A matching device could not be used (for example no permission).
    virtual void onError(const std::string& text) = 0;

protected:
    ~Listener() = default;
};

class Kit {
public:
    virtual ~Kit() = default;

    // Starts the kit thread. onAttach for devices already present arrives on
    // that thread, possibly before start() returns.
    virtual Status start(const std::vector<MatchEntry>& match, Listener& listener) = 0;
    // Idempotent. On return no callback runs or will run.
    virtual void stop() = 0;

    // Status::Ok while the device is still there.
    virtual Status checkDevice(DeviceId id) = 0;

    // Synchronous transfers, callable from any thread. pipe is the endpoint
    // address (0x02/0x03 OUT, 0x82/0x83 IN).
    virtual Result bulkWrite(DeviceId id, uint8_t pipe, std::span<const uint8_t> data,
                             std::chrono::milliseconds timeout) = 0;
    // Reads through a buffer of whole packets: never writes more than
    // data.size() bytes, whatever the device sends; extra bytes of the last
    // packet are dropped.
    virtual Result bulkRead(DeviceId id, uint8_t pipe, std::span<uint8_t> data,
                            std::chrono::milliseconds timeout) = 0;
    virtual Result controlRead(DeviceId id, const SetupPacket& setup, std::span<uint8_t> data,
                               std::chrono::milliseconds timeout) = 0;

    virtual std::string statusText(Status status) const = 0;
};

// Text for a status; the backends share it.
std::string defaultStatusText(Status status);

} // namespace usbkit
