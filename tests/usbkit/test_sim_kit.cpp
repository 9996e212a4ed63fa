// The Sim backend of the kit: attach and detach on its own thread, in
// order; unplugging in the middle of an operation; stop with events still
// queued; transfers through whole-packet buffers.

#include "sim/sim_i2c_adapter.h"
#include "usbkit/sim_kit.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace usbkit;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kVendor = 0x18E4;

// Listener that logs each callback as one text line, plus the calling thread for attach and
// detach, all under one mutex because the kit calls it from its own thread while the test thread
// calls take(). duringAttach runs before the lock is taken, so a hook that blocks never holds the
// mutex against take().
struct Recorder : Listener {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<DeviceId> refuse;
    std::function<void(DeviceId)> duringAttach;

    // Returning false refuses the device: refusedDevice shows it then answers NoDevice to
    // transfers and checks, and its unplug logs no detach.
    bool onAttach(DeviceId id, const DeviceInfo& info) override
    {
        if (duringAttach)
            duringAttach(id);
        std::lock_guard lock(mutex);
        events.push_back("attach " + std::to_string(id) + " " + std::to_string(info.productId));
        threads.push_back(std::this_thread::get_id());
        // True unless the id is listed in refuse.
        return std::find(refuse.begin(), refuse.end(), id) == refuse.end();
    }
    void onDetach(DeviceId id) override
    {
        std::lock_guard lock(mutex);
        events.push_back("detach " + std::to_string(id));
        threads.push_back(std::this_thread::get_id());
    }
    // No thread id is pushed here, so threads holds entries for attach and detach only.
    void onError(const std::string& text) override
    {
        std::lock_guard lock(mutex);
        events.push_back("error " + text);
    }
    // Swaps the log out under the lock, so each call returns only the events since the previous
    // take and leaves the log empty.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(events, {});
    }
};

// Builds a DeviceInfo with kVendor and the given product id; every other field keeps its default.
DeviceInfo info(uint16_t pid)
{
    DeviceInfo i;
    i.vendorId = kVendor;
    i.productId = pid;
    return i;
}

// A running kit with one adapter plugged in and reported.
struct OneAdapter {
    // Declared before adapter because adapter's initializer is built from it, and members
    // initialize in declaration order.
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    std::shared_ptr<sim::SimI2cAdapter> adapter = std::make_shared<sim::SimI2cAdapter>(clock);
    // Stays 0 until the constructor plugs the adapter.
    DeviceId id = 0;

    // start comes before plug, so the attach goes through the running kit's thread; drain returns
    // after it was delivered, leaving exactly one attach line in rec.
    OneAdapter()
    {
        kit.start({{kVendor, 0x1000}}, rec);
        id = kit.plug(adapter, info(0x1000));
        kit.drain();
    }
};

// Formats an expected line exactly as Recorder does; a negative pid, the default, leaves out the
// product part, as detach lines carry none. Example: ev("attach", 3, 0x1000) gives "attach 3
// 4096".
std::string ev(const char* what, DeviceId id, int pid = -1)
{
    return std::string(what) + " " + std::to_string(id) + (pid >= 0 ? " " + std::to_string(pid) : "");
}

} // namespace

// Each private slot is one test function, run by QTEST_GUILESS_MAIN without a GUI.
class TestSimKit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void attachDetachOnKitThread();
    void refusedDevice();
    void unplugInTheMiddle();
    void stopWithEventsPending();
    void restartReportsPresentDevices();
    void transfersThroughPackets();
    void outcomesAndChecks();
    void unplugWhileAnotherThreadTransfers();
};

void TestSimKit::attachDetachOnKitThread()
{
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    // Plugged before start: reported after it.
    const DeviceId a = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock, 0x1000), info(0x1000));
    // Product 0x4242 matches no filter given to start, so this device is never attached and,
    // below, never detached.
    const DeviceId stranger = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock, 0x1000), info(0x4242));
    kit.drain(); // not running: returns at once
    QVERIFY(rec.take().empty());
    QCOMPARE(kit.start({{kVendor, 0x1000}, {kVendor, 0x200C}}, rec), Status::Ok);
    // A second start while running answers Busy.
    QCOMPARE(kit.start({{kVendor, 0x1000}}, rec), Status::Busy);
    kit.drain();
    // Product 0x200C is accepted only because the first start listed it.
    const DeviceId b = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock, 0x200C), info(0x200C));
    kit.drain();
    kit.unplug(a);
    kit.unplug(stranger); // never reported: no detach either
    kit.unplug(a);        // twice: ignored
    const auto again = std::make_shared<sim::SimI2cAdapter>(clock, 0x1000);
    // A re-plug of the same kind gets a fresh id; ids are not reused, as the next check asserts.
    const DeviceId a2 = kit.plug(again, info(0x1000));
    kit.drain();
    QVERIFY(a2 != a && a2 != b && b != a);
    // Only a of the pre-start devices is reported, then b, then one detach for a despite two
    // unplugs, then a2.
    QCOMPARE(rec.take(), (std::vector<std::string>{ev("attach", a, 0x1000), ev("attach", b, 0x200C),
                                                    ev("detach", a), ev("attach", a2, 0x1000)}));
    // Every attach and detach ran off the test thread.
    for (const auto& t : rec.threads)
        QVERIFY(t != std::this_thread::get_id());
    QCOMPARE(kit.checkDevice(a), Status::NoDevice);
    QCOMPARE(kit.checkDevice(b), Status::Ok);
    kit.stop();
    kit.stop(); // idempotent
    // After stop an unplug raises no callback, so the log stays empty.
    kit.unplug(b);
    QVERIFY(rec.take().empty());
}

void TestSimKit::refusedDevice()
{
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    // A fresh kit numbers plugs from 1, as asserted below, so this refuses the first device
    // plugged.
    rec.refuse = {1};
    const DeviceId id = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock), info(0x1000));
    QCOMPARE(id, DeviceId(1));
    kit.start({{kVendor, 0x1000}}, rec);
    kit.drain();
    const uint8_t cmd[] = {0x01, 0xF7};
    QCOMPARE(kit.bulkWrite(id, 0x02, cmd, 4000ms).status, Status::NoDevice);
    QCOMPARE(kit.checkDevice(id), Status::NoDevice);
    kit.unplug(id);
    kit.drain();
    // Only the refused attach is logged; its unplug brings no detach.
    QCOMPARE(rec.take(), std::vector<std::string>{ev("attach", id, 0x1000)});
}

void TestSimKit::unplugInTheMiddle()
{
    OneAdapter f;
    // Binds OneAdapter's members in declaration order; the order here must match the struct.
    auto& [clock, kit, rec, adapter, id] = f;
    // Drops the attach OneAdapter logged, so only the detach remains to compare.
    rec.take();
    // The device goes away once three transfers have passed: the third still completes, the fourth
    // gets NoDevice with nothing transferred.
    kit.unplugAfterTransfers(id, 3);
    const uint8_t status[] = {0x01, 0xF7};
    uint8_t reply[5] = {};
    QCOMPARE(kit.bulkWrite(id, 0x02, status, 4000ms).status, Status::Ok);
    QCOMPARE(kit.bulkRead(id, 0x82, reply, 4000ms).transferred, size_t(5));
    const Result last = kit.bulkWrite(id, 0x02, status, 4000ms); // the third still reaches the device
    QCOMPARE(last.status, Status::Ok);
    const Result gone = kit.bulkRead(id, 0x82, reply, 4000ms);
    QCOMPARE(gone.status, Status::NoDevice);
    QCOMPARE(gone.transferred, size_t(0));
    QCOMPARE(kit.checkDevice(id), Status::NoDevice);
    kit.drain();
    QCOMPARE(rec.take(), std::vector<std::string>{ev("detach", id)});
    // Only the two writes reached the adapter as sent packets; the refused fourth transfer added
    // nothing.
    QCOMPARE(adapter->sentPackets().size(), size_t(2));
    kit.stop();
}

void TestSimKit::stopWithEventsPending()
{
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    std::atomic<bool> entered{false};
    // Only device 1 blocks: the hook spins until running() turns false, which happens only once
    // stop() has begun on the test thread.
    rec.duringAttach = [&](DeviceId id) {
        if (id != 1)
            return;
        entered = true;
        // Hold the kit thread inside the callback until stop() has begun.
        while (kit.running())
            std::this_thread::yield();
    };
    // Three devices plugged before start get ids 1 to 3 and wait to be attached once the kit runs.
    for (int i = 0; i < 3; ++i)
        kit.plug(std::make_shared<sim::SimI2cAdapter>(clock), info(0x1000));
    kit.start({{kVendor, 0x1000}}, rec);
    // Waits until the kit thread is inside the first attach, so devices 2 and 3 are still queued
    // when stop is called.
    while (!entered)
        std::this_thread::yield();
    kit.stop();
    // The callback that was running finished; the queued ones never came.
    QCOMPARE(rec.take(), std::vector<std::string>{ev("attach", 1, 0x1000)});
    // With the kit stopped, plug, unplug and drain raise no callbacks; drain returns at once.
    kit.plug(std::make_shared<sim::SimI2cAdapter>(clock), info(0x1000));
    kit.unplug(2);
    kit.drain();
    QVERIFY(rec.take().empty());
}

void TestSimKit::restartReportsPresentDevices()
{
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    kit.start({{kVendor, 0x1000}}, rec);
    const DeviceId a = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock), info(0x1000));
    const DeviceId b = kit.plug(std::make_shared<sim::SimI2cAdapter>(clock), info(0x1000));
    kit.drain();
    kit.stop();
    // b is still plugged, so the restart below reports it again while a, gone, is not.
    kit.unplug(a); // while stopped: no detach, and not reported again
    rec.take();
    kit.start({{kVendor, 0x1000}}, rec);
    kit.drain();
    QCOMPARE(rec.take(), std::vector<std::string>{ev("attach", b, 0x1000)});
}

void TestSimKit::transfersThroughPackets()
{
    sim::VirtualClock clock;
    SimKit kit;
    Recorder rec;
    // Built with product 0x2003 and the serial "AB12" that the descriptor read below gets back.
    auto adapter = std::make_shared<sim::SimI2cAdapter>(clock, 0x2003, "AB12");
    kit.start({{kVendor, 0x2003}}, rec);
    const DeviceId id = kit.plug(adapter, info(0x2003));
    kit.drain();

    // A 257-byte reply: asking 300 reads it whole.
    const uint8_t slaveRead[] = {0x01, 0x59, 0x01, 0x01};
    // The 0xEE fill marks untouched bytes: big[257] still 0xEE proves exactly 257 bytes were
    // written.
    std::vector<uint8_t> big(300, 0xEE);
    // This product takes commands on endpoint 0x03 and replies on 0x83; outcomesAndChecks shows
    // the 0x1000 adapter stalls on these.
    QCOMPARE(kit.bulkWrite(id, 0x03, slaveRead, 4000ms).transferred, size_t(4));
    Result r = kit.bulkRead(id, 0x83, big, 4000ms);
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.transferred, size_t(257));
    QCOMPARE(big[257], uint8_t(0xEE));

    // Asking 100 of it: two packets are taken, 100 bytes copied, the rest of
    // the second packet is dropped and the remaining packets wait.
    kit.bulkWrite(id, 0x03, slaveRead, 4000ms);
    std::vector<uint8_t> part(100, 0xEE);
    r = kit.bulkRead(id, 0x83, part, 4000ms);
    QCOMPARE(r.transferred, size_t(100));
    // Two packets account for 128 bytes, so 257 - 128 = 129 bytes stay queued.
    QCOMPARE(adapter->pendingReplyBytes(), size_t(257 - 128));
    // Drops the rest so the next exchange starts with no queued reply.
    adapter->clearReplies();

    // One byte of a two-byte reply: nothing stale is left for the next read.
    const uint8_t firmware[] = {0x01, 0xF0};
    kit.bulkWrite(id, 0x03, firmware, 4000ms);
    uint8_t one[1] = {};
    r = kit.bulkRead(id, 0x83, one, 4000ms);
    QCOMPARE(r.transferred, size_t(1));
    // The reply's second byte went with its packet, so the next read finds nothing and times out.
    QCOMPARE(one[0], uint8_t(0x23));
    QCOMPARE(kit.bulkRead(id, 0x83, one, 4000ms).status, Status::Timeout);

    // Serial string descriptor through a SetupPacket.
    const std::array<uint8_t, 8> setup = sim::kSerialDescriptorSetup;
    std::array<uint8_t, 10> serial{};
    r = kit.controlRead(id, SetupPacket::fromBytes(setup), serial, 10000ms);
    QCOMPARE(r.status, Status::Ok);
    QCOMPARE(r.transferred, size_t(10));
    // A USB string descriptor: total length 10, descriptor type 3, then each character of "AB12"
    // as a little-endian 16-bit unit.
    QCOMPARE(serial, (std::array<uint8_t, 10>{0x0A, 0x03, 'A', 0, 'B', 0, '1', 0, '2', 0}));
    // The adapter logged no malformed traffic during all the exchanges above.
    QCOMPARE(adapter->protocolErrors(), std::vector<std::string>{});
    kit.stop();
}

void TestSimKit::outcomesAndChecks()
{
    OneAdapter f;
    auto& [clock, kit, rec, adapter, id] = f;
    const uint8_t cmd[] = {0x01, 0xF7};
    uint8_t buf[8] = {};
    // The 0x1000 adapter stalls on the 0x03/0x83 endpoints in both directions.
    QCOMPARE(kit.bulkWrite(id, 0x03, cmd, 4000ms).status, Status::Stall);
    QCOMPARE(kit.bulkRead(id, 0x83, buf, 4000ms).status, Status::Stall);
    adapter->injectFault(sim::SimI2cAdapter::Fault::FailSend);
    QCOMPARE(kit.bulkWrite(id, 0x02, cmd, 4000ms).status, Status::Io);
    // A short send with 1 byte shows up as Timeout carrying the count that did go out, and the
    // following read gets no reply and times out.
    adapter->injectFault(sim::SimI2cAdapter::Fault::ShortSend, 1);
    const Result shortSend = kit.bulkWrite(id, 0x02, cmd, 4000ms);
    QCOMPARE(shortSend.status, Status::Timeout);
    QCOMPARE(shortSend.transferred, size_t(1));
    QCOMPARE(kit.bulkRead(id, 0x82, buf, 4000ms).status, Status::Timeout);
    // A setup packet the adapter does not answer ends in Stall.
    const uint8_t wrongSetup[8] = {0x80, 0x06, 0x41, 0x03, 0x09, 0x04, 0x0A, 0x00};
    QCOMPARE(kit.controlRead(id, SetupPacket::fromBytes(wrongSetup), buf, 10000ms).status, Status::Stall);

    // failCheck affects only the next checkDevice, as the following two checks show.
    kit.failCheck(id, Status::Io);
    QCOMPARE(kit.checkDevice(id), Status::Io);
    QCOMPARE(kit.checkDevice(id), Status::Ok); // one-shot
    // An id never handed out answers NoDevice to checks and transfers alike.
    QCOMPARE(kit.checkDevice(9999), Status::NoDevice);
    QCOMPARE(kit.bulkWrite(9999, 0x02, cmd, 4000ms).status, Status::NoDevice);
    QVERIFY(!kit.statusText(Status::Timeout).empty());
    kit.stop();
}

void TestSimKit::unplugWhileAnotherThreadTransfers()
{
    OneAdapter f;
    auto& [clock, kit, rec, adapter, id] = f;
    std::atomic<int> rounds{0};
    std::atomic<bool> mismatch{false};
    // Loops write then read until either fails: any failed write ends it, a read only on NoDevice;
    // any other short or failed read sets mismatch, so unplugging must only ever surface as
    // NoDevice.
    std::thread worker([&] {
        const uint8_t cmd[] = {0x01, 0xF0};
        for (;;) {
            uint8_t reply[2] = {};
            if (kit.bulkWrite(id, 0x02, cmd, 4000ms).status != Status::Ok)
                break;
            const Result r = kit.bulkRead(id, 0x82, reply, 4000ms);
            if (r.status == Status::NoDevice)
                break;
            if (r.transferred != 2 || reply[0] != 0x23)
                mismatch = true;
            ++rounds;
        }
    });
    // Two hundred completed rounds before unplugging make the unplug land while transfers are
    // running.
    while (rounds < 200)
        std::this_thread::yield();
    (void)adapter->transcript(); // inspecting while transfers run
    kit.unplug(id);
    worker.join();
    kit.drain();
    QVERIFY(!mismatch);
    // Only the last line is checked, since the log still holds OneAdapter's attach.
    QCOMPARE(rec.take().back(), ev("detach", id));
    kit.stop();
}

QTEST_GUILESS_MAIN(TestSimKit)
#include "test_sim_kit.moc"
