#pragma once
// Kit backend for real adapters, on libusb-1.0.

#include "usbkit/kit.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

struct libusb_device;

namespace usbkit {

// One kit thread runs libusb's event handling and does all opening, claiming
// and reporting; the hotplug callback only queues what it saw, because libusb
// forbids I/O inside it. Where the platform has no hotplug support the thread
// compares the device list every 500 ms instead.
//
// Match entries: a vendor or product id of 0 matches any.
// stop() ends the session without onDetach: ids handed out before it are
// simply no longer valid (transfers on them return NoDevice).
class LibusbKit final : public Kit {
public:
    LibusbKit() = default;
    ~LibusbKit() override;
    LibusbKit(const LibusbKit&) = delete;
    LibusbKit& operator=(const LibusbKit&) = delete;

    Status start(const std::vector<MatchEntry>& match, Listener& listener) override;
    void stop() override;

    Status checkDevice(DeviceId id) override;

    Result bulkWrite(DeviceId id, uint8_t pipe, std::span<const uint8_t> data,
                     std::chrono::milliseconds timeout) override;
    Result bulkRead(DeviceId id, uint8_t pipe, std::span<uint8_t> data,
                    std::chrono::milliseconds timeout) override;
    Result controlRead(DeviceId id, const SetupPacket& setup, std::span<uint8_t> data,
                       std::chrono::milliseconds timeout) override;

    std::string statusText(Status status) const override;

private:
    struct Context;
    struct Device;
    struct Event {
        libusb_device* device; // holds one reference
        bool arrived;
    };
    friend struct HotplugBridge;

    void run();
    void queueEvent(libusb_device* device, bool arrived);
    void drainQueue();
    void pollDeviceList();
    void deviceArrived(libusb_device* device);
    void deviceLeft(libusb_device* device);
    std::shared_ptr<Device> openDevice(libusb_device* device);
    void reportUnusable(const std::string& what, Status status, uint16_t vendorId,
                        uint16_t productId, const std::string& location);
    bool matches(uint16_t vendorId, uint16_t productId) const;
    std::shared_ptr<Device> find(DeviceId id);
    void dropQueued();

    std::mutex lifeMutex_; // serialises start() and stop()
    std::shared_ptr<Context> context_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    Listener* listener_ = nullptr;
    std::vector<MatchEntry> match_;
    bool hotplug_ = false;
    std::vector<int> hotplugHandles_;

    // Filled by the hotplug callback on whatever thread handles events.
    std::mutex queueMutex_;
    std::condition_variable wake_;
    std::deque<Event> queue_;

    // Kit thread only: every matching device seen, with a reference held so
    // its address cannot be reused; null for devices that could not be used
    // or were refused.
    std::map<libusb_device*, std::shared_ptr<Device>> seen_;

    // Attached and accepted devices, read by transfers on any thread.
    std::mutex devicesMutex_;
    std::map<DeviceId, std::shared_ptr<Device>> devices_;
};

std::unique_ptr<Kit> makeLibusbKit();

} // namespace usbkit
