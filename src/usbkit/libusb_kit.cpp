/*
 * Implements the kit on libusb. start creates a context, registers hotplug callbacks where the
 * platform has them, and starts the kit thread. run then either polls the device list every 500 ms
 * or handles libusb events, and drains the queue that the hotplug callback fills. Arrivals pass
 * through deviceArrived and openDevice, which claims the first interface, records bulk packet
 * sizes and offers the device to the listener. seen_ holds the matching devices the kit thread
 * knows, and devices_ holds the attached ones that transfers look up by id. Devices are shared
 * pointers, so a running transfer keeps its handle and the context open past a detach or stop.
 */
#include "usbkit/libusb_kit.h"

#include <libusb.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

namespace usbkit {

namespace {

// Process-wide, so an id is never handed out twice, not even after a restart.
std::atomic<DeviceId> nextDeviceId{1};

// Any non-negative code, such as a byte count, maps to Ok; a libusb error not listed here,
// LIBUSB_ERROR_INTERRUPTED among them, becomes Other.
Status fromLibusb(int code)
{
    if (code >= 0)
        return Status::Ok;
    switch (code) {
    case LIBUSB_ERROR_IO: return Status::Io;
    case LIBUSB_ERROR_INVALID_PARAM: return Status::InvalidParam;
    case LIBUSB_ERROR_ACCESS: return Status::Access;
    case LIBUSB_ERROR_NO_DEVICE: return Status::NoDevice;
    case LIBUSB_ERROR_NOT_FOUND: return Status::NotFound;
    case LIBUSB_ERROR_BUSY: return Status::Busy;
    case LIBUSB_ERROR_TIMEOUT: return Status::Timeout;
    case LIBUSB_ERROR_OVERFLOW: return Status::Overflow;
    case LIBUSB_ERROR_PIPE: return Status::Stall;
    case LIBUSB_ERROR_NO_MEM: return Status::NoMemory;
    case LIBUSB_ERROR_NOT_SUPPORTED: return Status::NotSupported;
    default: return Status::Other;
    }
}

// libusb reads 0 as "wait for ever"; a transfer must always end.
unsigned int toLibusbTimeout(std::chrono::milliseconds timeout)
{
    // Example: 0 ms or a negative timeout becomes 1 ms, and anything above UINT_MAX is clamped to
    // UINT_MAX.
    const auto ms = timeout.count();
    if (ms < 1)
        return 1;
    if (static_cast<unsigned long long>(ms) > UINT_MAX)
        return UINT_MAX;
    return static_cast<unsigned int>(ms);
}

// Formats a 16-bit id as "0x" followed by four uppercase digits; for example, 255 gives 0x00FF.
std::string hex4(uint16_t v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%04X", v);
    return buf;
}

// Builds "bus-port.port...", for example bus 1 with ports 2 and 3 gives "1-2.3"; without a port
// path it falls back to "bus-address".
std::string locationOf(libusb_device* device)
{
    std::array<uint8_t, 8> ports{};
    const int n = libusb_get_port_numbers(device, ports.data(), int(ports.size()));
    std::string s = std::to_string(libusb_get_bus_number(device));
    if (n <= 0)
        return s + "-" + std::to_string(libusb_get_device_address(device));
    // Appended in place: `"." + std::to_string(...)` draws a false
    // -Wrestrict from GCC 12.
    for (int i = 0; i < n; ++i) {
        s += i == 0 ? '-' : '.';
        s += std::to_string(ports[size_t(i)]);
    }
    return s;
}

// Packet size for a bulk read when neither the endpoint nor the interface supplied one.
constexpr uint16_t defaultPacketSize = 64;

} // namespace

// Owns the libusb context; the kit and every Device share it, so libusb_exit runs only after the
// last of them is gone.
struct LibusbKit::Context {
    libusb_context* ctx = nullptr;
    explicit Context(libusb_context* c) : ctx(c) {}
    ~Context() { libusb_exit(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// One opened adapter: a reference to the libusb device, its open handle and the interface claim,
// which the destructor gives back in reverse order.
struct LibusbKit::Device {
    // Declared first so it goes last: libusb_exit only after the handle is closed.
    std::shared_ptr<Context> context;
    libusb_device* device = nullptr; // referenced
    libusb_device_handle* handle = nullptr;
    bool claimed = false;
    DeviceId id = 0;
    DeviceInfo info;
    std::array<uint16_t, 16> maxPacketIn{}; // by endpoint number, 0 = unknown
    // Set on detach or stop; find refuses the device from then on, even while a transfer still
    // holds the pointer.
    std::atomic<bool> gone{false};

    // Takes its own reference on d, which the destructor releases.
    Device(std::shared_ptr<Context> c, libusb_device* d)
        : context(std::move(c)), device(libusb_ref_device(d))
    {
    }
    ~Device()
    {
        if (handle) {
            if (claimed)
                libusb_release_interface(handle, info.interfaceNumber);
            libusb_close(handle);
        }
        libusb_unref_device(device);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

// Adapts libusb's C callback to the kit; userData is the LibusbKit passed when the callback was
// registered.
struct HotplugBridge {
    static int LIBUSB_CALL callback(libusb_context*, libusb_device* device,
                                    libusb_hotplug_event event, void* userData)
    {
        // Only note it: no I/O is allowed here, and this may run on any
        // thread that happens to handle libusb events.
        static_cast<LibusbKit*>(userData)->queueEvent(
            device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
        return 0; // stay registered
    }
};

LibusbKit::~LibusbKit()
{
    stop();
}

Status LibusbKit::start(const std::vector<MatchEntry>& match, Listener& listener)
{
    std::lock_guard life(lifeMutex_);
    // A second start while a context exists returns Busy and changes nothing.
    if (context_)
        return Status::Busy;

    libusb_context* raw = nullptr;
    const int rc = libusb_init(&raw);
    if (rc < 0)
        return fromLibusb(rc);
    auto context = std::make_shared<Context>(raw);

    listener_ = &listener;
    match_ = match;
    stopping_ = false;
    context_ = context;
    // Without hotplug support no callback is registered, and run polls the device list instead.
    hotplug_ = libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0;

    if (hotplug_) {
        // A range of product ids is registered for any product of its vendor;
        // deviceArrived keeps what the range holds.
        std::set<std::pair<int, int>> registered;
        for (const MatchEntry& m : match_) {
            const int vendor = m.vendorId ? m.vendorId : LIBUSB_HOTPLUG_MATCH_ANY;
            const int product = m.productId && !m.isRange() ? m.productId : LIBUSB_HOTPLUG_MATCH_ANY;
            // Entries that map to the same vendor and product pair register only once; for
            // example, two product ranges of one vendor both become (vendor, any).
            if (!registered.insert({vendor, product}).second)
                continue;
            libusb_hotplug_callback_handle handle = 0;
            // ENUMERATE reports devices already present right here, on this
            // thread; the callback only queues them for the kit thread.
            const int r = libusb_hotplug_register_callback(
                raw,
                libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED
                                     | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
                LIBUSB_HOTPLUG_ENUMERATE,
                vendor, product, LIBUSB_HOTPLUG_MATCH_ANY, &HotplugBridge::callback, this, &handle);
            // On a failed registration, the callbacks already added are removed and the events
            // their enumeration queued are released; with the context reset, a later start may try
            // again.
            if (r < 0) {
                for (int h : hotplugHandles_)
                    libusb_hotplug_deregister_callback(raw, h);
                hotplugHandles_.clear();
                dropQueued();
                listener_ = nullptr;
                context_.reset();
                return fromLibusb(r);
            }
            hotplugHandles_.push_back(handle);
        }
    }

    // The thread starts last, after enumeration has queued the devices already present.
    thread_ = std::thread(&LibusbKit::run, this);
    return Status::Ok;
}

void LibusbKit::stop()
{
    std::lock_guard life(lifeMutex_);
    if (!context_)
        return;
    libusb_context* ctx = context_->ctx;

    // Set before the wake-ups below, so run and drainQueue see it as soon as they return.
    stopping_ = true;
    // Deregistering waits for a callback that is running right now.
    for (int h : hotplugHandles_)
        libusb_hotplug_deregister_callback(ctx, h);
    hotplugHandles_.clear();
    // Makes an event handler that is currently blocking in run return early.
    libusb_interrupt_event_handler(ctx);
    {
        // Notifying under the queue lock means run cannot miss the wake between checking its
        // predicate and starting to wait.
        std::lock_guard lock(queueMutex_);
        wake_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();

    // After the join, neither a callback nor the kit thread touches the queue or seen_, so these
    // can be released without the thread.
    dropQueued();
    for (auto& [device, entry] : seen_)
        libusb_unref_device(device);
    seen_.clear();
    {
        std::lock_guard lock(devicesMutex_);
        for (auto& [id, device] : devices_)
            device->gone = true;
        devices_.clear();
    }
    // No onDetach is sent for the devices dropped here.
    listener_ = nullptr;
    // A transfer still running elsewhere keeps its device, and with it the
    // context, until it returns.
    context_.reset();
}

// Loop of the kit thread. It polls every 500 ms when there is no hotplug, handles queued arrivals
// and departures, and spends up to 100 ms in libusb's event handler, which also runs the hotplug
// callbacks.
void LibusbKit::run()
{
    libusb_context* ctx = context_->ctx;
    auto nextPoll = std::chrono::steady_clock::now();
    while (!stopping_) {
        if (!hotplug_ && std::chrono::steady_clock::now() >= nextPoll) {
            pollDeviceList();
            nextPoll = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        }
        drainQueue();
        if (stopping_)
            break;

        timeval tv{0, 100 * 1000};
        const int r = libusb_handle_events_timeout_completed(ctx, &tv, nullptr);
        // LIBUSB_ERROR_INTERRUPTED is the wake from stop and is not treated as a failure.
        if (r < 0 && r != LIBUSB_ERROR_INTERRUPTED) {
            // Do not spin on a broken event loop; stop() still wakes us.
            std::unique_lock lock(queueMutex_);
            wake_.wait_for(lock, std::chrono::milliseconds(100),
                           [this] { return stopping_.load() || !queue_.empty(); });
        }
    }
}

// Takes a reference, so the device stays valid until drainQueue or dropQueued releases it.
void LibusbKit::queueEvent(libusb_device* device, bool arrived)
{
    std::lock_guard lock(queueMutex_);
    queue_.push_back(Event{libusb_ref_device(device), arrived});
    wake_.notify_all();
}

// Swaps the queue out under the lock and releases the references outside it.
void LibusbKit::dropQueued()
{
    std::deque<Event> events;
    {
        std::lock_guard lock(queueMutex_);
        events.swap(queue_);
    }
    for (const Event& e : events)
        libusb_unref_device(e.device);
}

// Pops one event at a time and handles it without the queue lock, so a callback can queue more in
// the meantime; once a stop is asked, the remaining events are only released.
void LibusbKit::drainQueue()
{
    for (;;) {
        Event e{};
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty())
                return;
            e = queue_.front();
            queue_.pop_front();
        }
        if (stopping_) {
            libusb_unref_device(e.device);
            continue;
        }
        if (e.arrived)
            deviceArrived(e.device);
        else
            deviceLeft(e.device);
        libusb_unref_device(e.device);
    }
}

bool LibusbKit::matches(uint16_t vendorId, uint16_t productId) const
{
    return std::any_of(match_.begin(), match_.end(),
                       [&](const MatchEntry& m) { return m.matches(vendorId, productId); });
}

// Compares the current list with seen_: matching devices no longer present leave, and new ones
// arrive.
void LibusbKit::pollDeviceList()
{
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(context_->ctx, &list);
    if (n < 0)
        return;
    std::set<libusb_device*> present;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(list[i], &desc) == 0
            && matches(desc.idVendor, desc.idProduct))
            present.insert(list[i]);
    }
    // Seen devices keep their reference, so a new device never shares an
    // address with one that left.
    std::vector<libusb_device*> left;
    // Collected first, because deviceLeft erases from seen_ and would invalidate this loop.
    for (const auto& [device, entry] : seen_)
        if (!present.count(device))
            left.push_back(device);
    for (libusb_device* device : left)
        deviceLeft(device);
    for (libusb_device* device : present)
        if (!stopping_ && !seen_.count(device))
            deviceArrived(device);
    // Freeing with 1 drops the list's own references; seen devices keep the references
    // deviceArrived took.
    libusb_free_device_list(list, 1);
}

void LibusbKit::deviceArrived(libusb_device* device)
{
    if (seen_.count(device))
        return; // ENUMERATE and a pending hotplug event may both report it
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(device, &desc) != 0 || !matches(desc.idVendor, desc.idProduct))
        return; // registered wider than the match (product ranges)
    // The device enters seen_ with a null entry before openDevice runs, so a device that fails to
    // open or is refused stays seen and is not tried again until it leaves.
    seen_.emplace(libusb_ref_device(device), nullptr);
    seen_[device] = openDevice(device);
}

void LibusbKit::deviceLeft(libusb_device* device)
{
    const auto it = seen_.find(device);
    if (it == seen_.end())
        return; // never ours
    std::shared_ptr<Device> dev = std::move(it->second);
    // Releases the reference taken when the device entered seen_.
    libusb_unref_device(it->first);
    seen_.erase(it);
    if (!dev)
        return; // it was never attached, so there is nothing to detach
    dev->gone = true;
    {
        std::lock_guard lock(devicesMutex_);
        devices_.erase(dev->id);
    }
    // Reached only for a device that was attached, so each attached id gets at most one onDetach
    // from here.
    listener_->onDetach(dev->id);
    // The handle closes when the last transfer that holds it returns.
}

// Access and Busy get their own advice; any other status gets its code in hex and its text, for
// example Timeout gives "error 0x1 Transfer timed out".
void LibusbKit::reportUnusable(const std::string& what, Status status, uint16_t vendorId,
                               uint16_t productId, const std::string& location)
{
    std::string text = "Cannot " + what + " the USB adapter (vendor " + hex4(vendorId)
                     + ", product " + hex4(productId) + ") at " + location + ": ";
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", unsigned(status));
    switch (status) {
    case Status::Access:
        text += "permission denied. Install the udev rule: sudo cp packaging/99-prestan.rules "
                "/etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger, "
                "then plug the adapter in again.";
        break;
    case Status::Busy:
        text += "it is in use by another program or driver. Close that program, then plug the "
                "adapter in again.";
        break;
    default:
        text += "error " + std::string(code) + " " + defaultStatusText(status)
              + ". Plug the adapter in again.";
        break;
    }
    listener_->onError(text);
}

// Opens the device, reads the active configuration, takes the first interface's first alternate
// setting, claims it and offers it to the listener. Each failure is reported and returns null, and
// the Device's destructor then closes whatever had been opened.
std::shared_ptr<LibusbKit::Device> LibusbKit::openDevice(libusb_device* device)
{
    libusb_device_descriptor desc{};
    libusb_get_device_descriptor(device, &desc); // cached by libusb; cannot fail on Linux
    const std::string location = locationOf(device);

    auto dev = std::make_shared<Device>(context_, device);
    dev->info.vendorId = desc.idVendor;
    dev->info.productId = desc.idProduct;
    dev->info.location = location;

    int r = libusb_open(device, &dev->handle);
    if (r < 0) {
        // Cleared so the destructor does not close a handle that was never opened.
        dev->handle = nullptr;
        reportUnusable("open", fromLibusb(r), desc.idVendor, desc.idProduct, location);
        return nullptr;
    }
    // Not every platform can detach kernel drivers; claiming tells us if it matters.
    libusb_set_auto_detach_kernel_driver(dev->handle, 1);

    libusb_config_descriptor* config = nullptr;
    r = libusb_get_active_config_descriptor(device, &config);
    // A configuration with no interface, or an interface with no alternate setting, is reported as
    // NotFound.
    if (r < 0 || config->bNumInterfaces == 0 || config->interface[0].num_altsetting == 0) {
        if (config)
            libusb_free_config_descriptor(config);
        reportUnusable("read the configuration of", r < 0 ? fromLibusb(r) : Status::NotFound,
                       desc.idVendor, desc.idProduct, location);
        return nullptr;
    }
    const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
    dev->info.interfaceNumber = alt.bInterfaceNumber;
    dev->info.alternateSetting = 0;
    bool firstIn = true;
    bool firstOut = true;
    for (int i = 0; i < alt.bNumEndpoints; ++i) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[i];
        if ((ep.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK)
            continue;
        // The low 11 bits hold the packet size, since the upper bits of wMaxPacketSize carry extra
        // transactions; for example, 0x0200 gives 512.
        const uint16_t size = ep.wMaxPacketSize & 0x07FF;
        if (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) {
            // Indexed by endpoint number; for example, endpoint 0x82 fills slot 2.
            dev->maxPacketIn[ep.bEndpointAddress & 0x0F] = size;
            // The first bulk endpoint with a non-zero size in each direction sets DeviceInfo;
            // otherwise the default of 64 stays.
            if (firstIn && size) {
                dev->info.maxPacketIn = size;
                firstIn = false;
            }
        } else if (firstOut && size) {
            dev->info.maxPacketOut = size;
            firstOut = false;
        }
    }
    libusb_free_config_descriptor(config);

    r = libusb_claim_interface(dev->handle, dev->info.interfaceNumber);
    if (r < 0) {
        reportUnusable("claim", fromLibusb(r), desc.idVendor, desc.idProduct, location);
        return nullptr;
    }
    // Marks the claim so the destructor releases the interface.
    dev->claimed = true;
    dev->id = nextDeviceId.fetch_add(1);

    {
        // Added before onAttach, so the listener can already transfer on the device from inside
        // onAttach.
        std::lock_guard lock(devicesMutex_);
        devices_.emplace(dev->id, dev);
    }
    // A refused device is removed again; the null returned here goes into seen_, so the device is
    // not offered again until it leaves.
    if (!listener_->onAttach(dev->id, dev->info)) {
        std::lock_guard lock(devicesMutex_);
        devices_.erase(dev->id);
        return nullptr; // released and closed with the last reference
    }
    return dev;
}

// Hands out a shared pointer, so a transfer keeps the device and context alive even if a detach
// happens during it.
std::shared_ptr<LibusbKit::Device> LibusbKit::find(DeviceId id)
{
    std::lock_guard lock(devicesMutex_);
    const auto it = devices_.find(id);
    if (it == devices_.end() || it->second->gone)
        return nullptr;
    return it->second;
}

Status LibusbKit::checkDevice(DeviceId id)
{
    return find(id) ? Status::Ok : Status::NoDevice;
}

Result LibusbKit::bulkWrite(DeviceId id, uint8_t pipe, std::span<const uint8_t> data,
                            std::chrono::milliseconds timeout)
{
    const auto dev = find(id);
    if (!dev)
        return {Status::NoDevice, 0};
    // libusb takes the direction from the address: an IN pipe would write into our data.
    if ((pipe & LIBUSB_ENDPOINT_IN) || data.size() > size_t(INT_MAX))
        return {Status::InvalidParam, 0};
    int done = 0;
    // libusb only reads an OUT buffer; the cast is for its C signature.
    const int r = libusb_bulk_transfer(dev->handle, pipe, const_cast<uint8_t*>(data.data()),
                                       int(data.size()), &done, toLibusbTimeout(timeout));
    // A negative count is clamped to 0; a partial count can come back together with an error
    // status.
    return {fromLibusb(r), size_t(std::max(done, 0))};
}

Result LibusbKit::bulkRead(DeviceId id, uint8_t pipe, std::span<uint8_t> data,
                           std::chrono::milliseconds timeout)
{
    const auto dev = find(id);
    if (!dev)
        return {Status::NoDevice, 0};
    if (!(pipe & LIBUSB_ENDPOINT_IN))
        return {Status::InvalidParam, 0};
    if (data.empty())
        return {Status::Ok, 0};

    // Packet size: the endpoint's own, else the interface's first IN size, else 64.
    size_t packet = dev->maxPacketIn[pipe & 0x0F];
    if (packet == 0)
        packet = dev->info.maxPacketIn ? dev->info.maxPacketIn : defaultPacketSize;
    // Whole packets, so a device that sends a full last packet cannot overflow us.
    const size_t rounded = (data.size() + packet - 1) / packet * packet;
    if (rounded > size_t(INT_MAX))
        return {Status::InvalidParam, 0};
    std::vector<uint8_t> bounce(rounded);
    int done = 0;
    const int r = libusb_bulk_transfer(dev->handle, pipe, bounce.data(), int(rounded), &done,
                                       toLibusbTimeout(timeout));
    // Bytes beyond data.size() stay in the bounce buffer and are dropped.
    const size_t n = std::min(size_t(std::max(done, 0)), data.size());
    if (n > 0)
        std::memcpy(data.data(), bounce.data(), n);
    return {fromLibusb(r), n};
}

Result LibusbKit::controlRead(DeviceId id, const SetupPacket& setup, std::span<uint8_t> data,
                              std::chrono::milliseconds timeout)
{
    const auto dev = find(id);
    if (!dev)
        return {Status::NoDevice, 0};
    // A host-to-device request would send our buffer instead of filling it.
    if (!(setup.bmRequestType & LIBUSB_ENDPOINT_IN))
        return {Status::InvalidParam, 0};
    // The device may answer up to wLength bytes, whatever the caller's buffer holds.
    std::vector<uint8_t> bounce(setup.wLength);
    const int r = libusb_control_transfer(dev->handle, setup.bmRequestType, setup.bRequest,
                                          setup.wValue, setup.wIndex, bounce.data(),
                                          setup.wLength, toLibusbTimeout(timeout));
    if (r < 0)
        return {fromLibusb(r), 0};
    // Example: with wLength 18 and an 8-byte buffer, up to 18 bytes are answered but only 8 are
    // copied.
    const size_t n = std::min(size_t(r), data.size());
    if (n > 0)
        std::memcpy(data.data(), bounce.data(), n);
    return {Status::Ok, n};
}

std::string LibusbKit::statusText(Status status) const
{
    return defaultStatusText(status);
}

// The libusb backend behind the Kit interface; nothing starts until start is called.
std::unique_ptr<Kit> makeLibusbKit()
{
    return std::make_unique<LibusbKit>();
}

} // namespace usbkit
