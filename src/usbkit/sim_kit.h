#pragma once
// The Sim backend of the kit: simulated adapters are plugged and unplugged
// by code, attach and detach are delivered on the kit's own thread like the
// real kit does, and transfers run synchronously on the caller's thread
// against the simulated device, through the same whole-packet read buffer
// as the libusb backend.

#include "usbkit/kit.h"
#include "sim/sim_device.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace usbkit {

class SimKit : public Kit {
public:
    SimKit();
    ~SimKit() override;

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

    // Plugs a device in; its attach is delivered on the kit thread (after
    // start() when the kit is not running yet). Returns the device's new id.
    DeviceId plug(std::shared_ptr<sim::SimDevice> device, DeviceInfo info);
    // Pulls the device; transfers fail with NoDevice at once, the detach
    // follows on the kit thread. Unknown or already unplugged ids are ignored.
    void unplug(DeviceId id);
    // Pulls the device after `transfers` more transfers of any kind (0 = now).
    void unplugAfterTransfers(DeviceId id, size_t transfers);
    // The next checkDevice of this id answers `status` (one-shot).
    void failCheck(DeviceId id, Status status);
    // Waits until every queued attach and detach has been delivered. Returns
    // at once when the kit is not running or when called from a callback.
    void drain();

    bool running() const;

private:
    struct Device {
        std::shared_ptr<sim::SimDevice> device;
        DeviceInfo info;
        bool present = true;
        bool accepted = false;            // the listener took it (detach owed)
        bool refused = false;             // the listener turned it down
        std::optional<size_t> transfersLeft;
        std::optional<Status> checkFailure;
    };
    struct Event {
        bool attach = true;
        DeviceId id = 0;
    };

    bool matches(const DeviceInfo& info) const;
    void run();
    // Finds a present, accepted device and counts the transfer against an
    // armed unplug. Sets `lastTransfer` when the device goes after this one.
    std::shared_ptr<sim::SimDevice> beginTransfer(DeviceId id, DeviceInfo* info, bool& lastTransfer);
    void unplugLocked(DeviceId id);

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // the kit thread: events or stop
    std::condition_variable idle_;      // drain(): queue empty
    std::map<DeviceId, Device> devices_;
    std::deque<Event> events_;
    bool delivering_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::vector<MatchEntry> match_;
    Listener* listener_ = nullptr;
    std::thread thread_;
    std::thread::id threadId_;
    DeviceId nextId_ = 1;
};

} // namespace usbkit
