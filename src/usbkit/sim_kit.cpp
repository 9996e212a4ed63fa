/*
 * Simulated kit backend: code plugs and unplugs devices, and those changes become attach and
 * detach events in one queue guarded by a single mutex. A kit thread started by start() delivers
 * the events to the listener with the lock released. The accepted and refused flags record the
 * listener's answer, and they decide whether a detach is owed and whether transfers reach the
 * device. Transfers run on the caller's thread: beginTransfer looks the device up and counts down
 * any armed unplug, the simulated device runs unlocked, and the unplug follows the transfer that
 * used up the count.
 */
#include "usbkit/sim_kit.h"

#include <algorithm>
#include <array>

namespace usbkit {

namespace {

// Any outcome outside the four listed cases falls through the switch to Status::Other.
Status toStatus(sim::Outcome outcome)
{
    switch (outcome) {
    case sim::Outcome::Ok: return Status::Ok;
    case sim::Outcome::Timeout: return Status::Timeout;
    case sim::Outcome::Stall: return Status::Stall;
    case sim::Outcome::Io: return Status::Io;
    }
    return Status::Other;
}

} // namespace

SimKit::SimKit() = default;

SimKit::~SimKit()
{
    stop();
}

bool SimKit::matches(const DeviceInfo& info) const
{
    return std::any_of(match_.begin(), match_.end(), [&](const MatchEntry& m) {
        return m.vendorId == info.vendorId && m.matches(info.vendorId, info.productId);
    });
}

Status SimKit::start(const std::vector<MatchEntry>& match, Listener& listener)
{
    std::unique_lock lock(mutex_);
    // A thread that is still joinable means an earlier stop() was called from a callback and never
    // joined, so the kit reports Busy until that thread is reaped.
    if (running_ || thread_.joinable())
        return Status::Busy;
    match_ = match;
    listener_ = &listener;
    // Events left from an earlier session are dropped, and accepted and refused are reset, so
    // every present device is offered to the new listener again.
    events_.clear();
    // Devices already plugged in are reported first, in the order they came.
    for (auto& [id, dev] : devices_) {
        dev.accepted = false;
        dev.refused = false;
        if (dev.present)
            events_.push_back({true, id});
    }
    running_ = true;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    threadId_ = thread_.get_id();
    return Status::Ok;
}

void SimKit::stop()
{
    std::unique_lock lock(mutex_);
    if (!thread_.joinable())
        return;
    stopping_ = true;
    wake_.notify_all();
    idle_.notify_all();
    // From inside a callback the thread cannot join itself; it ends after the
    // callback returns and the next stop() or the destructor joins it.
    if (std::this_thread::get_id() == threadId_)
        return;
    lock.unlock();
    thread_.join();
    lock.lock();
    // The flags and queue are reset only after the join, because run() reads them until it exits.
    running_ = false;
    stopping_ = false;
    events_.clear();
    listener_ = nullptr;
    threadId_ = {};
    for (auto& [id, dev] : devices_)
        dev.accepted = false;
    idle_.notify_all();
}

bool SimKit::running() const
{
    std::lock_guard lock(mutex_);
    return running_ && !stopping_;
}

void SimKit::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // When stopping_ is set, the loop breaks before handling anything still queued, so pending
        // events are never delivered.
        wake_.wait(lock, [this] { return stopping_ || !events_.empty(); });
        if (stopping_)
            break;
        const Event event = events_.front();
        events_.pop_front();
        auto it = devices_.find(event.id);
        Listener* listener = listener_;
        if (it != devices_.end() && listener) {
            // delivering_ keeps drain() waiting while a callback runs, even though the queue may
            // already be empty.
            delivering_ = true;
            // If the device was unplugged before its attach came up, no attach is delivered. Its
            // detach then finds accepted false and is also skipped.
            if (event.attach && it->second.present && matches(it->second.info)) {
                const DeviceInfo info = it->second.info;
                // The lock is released around listener calls, so a callback can call plug, unplug,
                // checkDevice or transfers without deadlocking.
                lock.unlock();
                const bool accepted = listener->onAttach(event.id, info);
                lock.lock();
                it = devices_.find(event.id);
                if (it != devices_.end()) {
                    it->second.accepted = accepted;
                    it->second.refused = !accepted;
                }
            } else if (!event.attach && it->second.accepted) {
                it->second.accepted = false;
                lock.unlock();
                listener->onDetach(event.id);
                lock.lock();
            }
            delivering_ = false;
        }
        if (events_.empty())
            idle_.notify_all();
    }
    delivering_ = false;
    idle_.notify_all();
}

void SimKit::drain()
{
    std::unique_lock lock(mutex_);
    // From a callback on the kit thread, waiting would deadlock, because that thread is the one
    // that empties the queue.
    if (std::this_thread::get_id() == threadId_)
        return;
    idle_.wait(lock, [this] { return !running_ || stopping_ || (events_.empty() && !delivering_); });
}

DeviceId SimKit::plug(std::shared_ptr<sim::SimDevice> device, DeviceInfo info)
{
    std::lock_guard lock(mutex_);
    const DeviceId id = nextId_++;
    Device d;
    d.device = std::move(device);
    d.info = std::move(info);
    devices_.emplace(id, std::move(d));
    // Before start(), or while stopping, the device is only recorded. start() later queues its
    // attach.
    if (running_ && !stopping_) {
        events_.push_back({true, id});
        wake_.notify_all();
    }
    return id;
}

void SimKit::unplugLocked(DeviceId id)
{
    auto it = devices_.find(id);
    if (it == devices_.end() || !it->second.present)
        return;
    it->second.present = false;
    // Dropping the device reference here makes beginTransfer fail at once with NoDevice. A
    // transfer already holding the shared_ptr still finishes.
    it->second.device.reset();
    it->second.transfersLeft.reset();
    if (running_ && !stopping_) {
        events_.push_back({false, id});
        wake_.notify_all();
    }
}

void SimKit::unplug(DeviceId id)
{
    std::lock_guard lock(mutex_);
    unplugLocked(id);
}

void SimKit::unplugAfterTransfers(DeviceId id, size_t transfers)
{
    std::lock_guard lock(mutex_);
    // transfers = 0 means unplug now. For example, a count of 3 lets the third later transfer run
    // and then pulls the device.
    if (transfers == 0) {
        unplugLocked(id);
        return;
    }
    auto it = devices_.find(id);
    if (it != devices_.end() && it->second.present)
        it->second.transfersLeft = transfers;
}

void SimKit::failCheck(DeviceId id, Status status)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(id);
    if (it != devices_.end())
        it->second.checkFailure = status;
}

Status SimKit::checkDevice(DeviceId id)
{
    std::lock_guard lock(mutex_);
    auto it = devices_.find(id);
    if (it == devices_.end() || !it->second.present || it->second.refused)
        return Status::NoDevice;
    if (it->second.checkFailure) {
        const Status s = *it->second.checkFailure;
        // The failure is consumed, so only the next check returns it.
        it->second.checkFailure.reset();
        return s;
    }
    return Status::Ok;
}

std::shared_ptr<sim::SimDevice> SimKit::beginTransfer(DeviceId id, DeviceInfo* info, bool& lastTransfer)
{
    std::lock_guard lock(mutex_);
    lastTransfer = false;
    auto it = devices_.find(id);
    if (it == devices_.end() || !it->second.present || it->second.refused)
        return nullptr;
    Device& dev = it->second;
    // When the count reaches zero, lastTransfer tells the caller to unplug after the transfer,
    // outside this lock.
    if (dev.transfersLeft && --*dev.transfersLeft == 0) {
        dev.transfersLeft.reset();
        lastTransfer = true;
    }
    if (info)
        *info = dev.info;
    return dev.device;
}

Result SimKit::bulkWrite(DeviceId id, uint8_t pipe, std::span<const uint8_t> data, std::chrono::milliseconds)
{
    bool last = false;
    auto device = beginTransfer(id, nullptr, last);
    if (!device)
        return {Status::NoDevice, 0};
    const sim::Transfer t = device->bulkOut(pipe, data);
    if (last)
        unplug(id);
    return {toStatus(t.outcome), std::min(t.count, data.size())};
}

Result SimKit::bulkRead(DeviceId id, uint8_t pipe, std::span<uint8_t> data, std::chrono::milliseconds)
{
    bool last = false;
    DeviceInfo info;
    auto device = beginTransfer(id, &info, last);
    if (!device)
        return {Status::NoDevice, 0};
    // Whole packets, so the device can never overrun the caller's buffer.
    const size_t packet = info.maxPacketIn ? info.maxPacketIn : 64;
    std::vector<uint8_t> bounce((data.size() + packet - 1) / packet * packet);
    const sim::Transfer t = device->bulkIn(pipe, bounce);
    if (last)
        unplug(id);
    const size_t n = std::min({t.count, data.size(), bounce.size()});
    std::copy_n(bounce.begin(), n, data.begin());
    return {toStatus(t.outcome), n};
}

Result SimKit::controlRead(DeviceId id, const SetupPacket& setup, std::span<uint8_t> data,
                           std::chrono::milliseconds)
{
    bool last = false;
    auto device = beginTransfer(id, nullptr, last);
    if (!device)
        return {Status::NoDevice, 0};
    // The setup fields are laid out in order, with each 16-bit value written low byte first.
    const std::array<uint8_t, 8> bytes{setup.bmRequestType, setup.bRequest,
                                       uint8_t(setup.wValue), uint8_t(setup.wValue >> 8),
                                       uint8_t(setup.wIndex), uint8_t(setup.wIndex >> 8),
                                       uint8_t(setup.wLength), uint8_t(setup.wLength >> 8)};
    // The data stage is limited to the smaller of the caller's buffer and wLength. For example, a
    // 255-byte buffer with wLength 18 gives 18 bytes.
    std::vector<uint8_t> buffer(std::min<size_t>(data.size(), setup.wLength));
    const sim::Transfer t = device->controlIn(bytes, buffer);
    if (last)
        unplug(id);
    const size_t n = std::min(t.count, buffer.size());
    std::copy_n(buffer.begin(), n, data.begin());
    return {toStatus(t.outcome), n};
}

std::string SimKit::statusText(Status status) const
{
    return defaultStatusText(status);
}

} // namespace usbkit
