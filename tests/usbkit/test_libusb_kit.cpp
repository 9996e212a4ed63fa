// The libusb backend as far as a machine without an adapter can exercise it:
// its life cycle (or a clean refusal where libusb cannot start), transfers on
// ids it never handed out, and the status texts.

#include "usbkit/libusb_kit.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <set>

using namespace std::chrono_literals;
using usbkit::Status;

namespace {

// Exercises the libusb-backed kit from makeLibusbKit on a machine with no matching adapter.
// Covered are start and stop cycles, destroying the kit while it runs, transfers on ids it never
// handed out, and the status texts. Each test builds its own kit and CountingListener, and its
// atomic counters let the test confirm that no attach or detach callback fired. Tests that need a
// running kit either branch on the first start result or skip when start fails, so they also pass
// where libusb cannot start.
struct CountingListener final : usbkit::Listener {
    std::atomic<int> attaches{0};
    std::atomic<int> detaches{0};
    std::atomic<int> errors{0};
    bool onAttach(usbkit::DeviceId, const usbkit::DeviceInfo&) override
    {
        ++attaches;
        return true;
    }
    void onDetach(usbkit::DeviceId) override { ++detaches; }
    void onError(const std::string&) override { ++errors; }
};

// This single match entry is passed to every start call; no such adapter is attached here, so the
// attach count must stay at zero.
const std::vector<usbkit::MatchEntry> adapters{{0x18E4, 0x1000}};

// Lists thirteen statuses, used only by statusTextsAreNamedAndDistinct to require a non-empty,
// unique text for each.
constexpr std::array allStatuses{
    Status::Ok,       Status::Timeout, Status::NoDevice,     Status::Stall,     Status::Overflow,
    Status::Io,       Status::Access,  Status::Busy,         Status::NotFound,  Status::InvalidParam,
    Status::NoMemory, Status::NotSupported, Status::Other,
};

} // namespace

class TestLibusbKit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startStopAndStartAgain()
    {
        CountingListener listener;
        auto kit = usbkit::makeLibusbKit();
        const Status first = kit->start(adapters, listener);
        if (first != Status::Ok) {
            // No usable USB stack here (for example a container without usbfs):
            // the error must be reportable and must not leave anything behind.
            QVERIFY(!kit->statusText(first).empty());
            kit->stop();
            kit->stop();
            // After the two stops, a refused start must fail again with the same status, showing
            // that the failed start left no half-started state behind.
            QCOMPARE(kit->start(adapters, listener), first);
            kit->stop();
        } else {
            // A second start while running must answer Busy; the stops that follow still shut down
            // the first start's session.
            QCOMPARE(kit->start(adapters, listener), Status::Busy); // already running
            kit->stop();
            // The repeated stop must be harmless, and a later start must then succeed again.
            kit->stop();
            QCOMPARE(kit->start(adapters, listener), Status::Ok);
            kit->stop();
        }
        // No adapter exists on this machine.
        QCOMPARE(listener.attaches.load(), 0);
        QCOMPARE(listener.detaches.load(), 0);
    }

    void destroyedWhileRunning()
    {
        CountingListener listener;
        auto kit = usbkit::makeLibusbKit();
        kit->start(adapters, listener);
        kit.reset(); // must stop and join by itself; the sanitizers watch for leaks
        QCOMPARE(listener.attaches.load(), 0);
    }

    void transfersOnUnknownIdReportNoDevice_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<quint64>("id");
        // Ids 0, 1 and all-ones are all unknown, because without an adapter the kit never hands
        // out any id.
        QTest::newRow("not started, id 0") << false << quint64(0);
        QTest::newRow("not started, id 1") << false << quint64(1);
        QTest::newRow("started, id 0") << true << quint64(0);
        QTest::newRow("started, id 1") << true << quint64(1);
        QTest::newRow("started, huge id") << true << quint64(~0ull);
    }

    void transfersOnUnknownIdReportNoDevice()
    {
        QFETCH(bool, started);
        QFETCH(quint64, id);
        CountingListener listener;
        auto kit = usbkit::makeLibusbKit();
        // In the started rows, the test is skipped rather than failed when libusb cannot start
        // here.
        if (started && kit->start(adapters, listener) != Status::Ok)
            QSKIP("libusb cannot start on this machine");

        QCOMPARE(kit->checkDevice(id), Status::NoDevice);

        const std::array<uint8_t, 5> out{0x01, 0x02, 0x03, 0x04, 0x05};
        const auto w = kit->bulkWrite(id, 0x02, out, 4000ms);
        QCOMPARE(w.status, Status::NoDevice);
        QCOMPARE(w.transferred, size_t(0));

        std::array<uint8_t, 64> in;
        // The 0x5A fill is a sentinel: the check after the read proves the failed transfer wrote
        // nothing into the buffer.
        in.fill(0x5A);
        const auto r = kit->bulkRead(id, 0x82, in, 4000ms);
        QCOMPARE(r.status, Status::NoDevice);
        QCOMPARE(r.transferred, size_t(0));
        QVERIFY(std::all_of(in.begin(), in.end(), [](uint8_t b) { return b == 0x5A; }));

        // The setup bytes only have to form a valid packet; with an unknown id the result must be
        // NoDevice and the 10-byte buffer must stay untouched.
        const std::array<uint8_t, 8> setupBytes{0x80, 0x06, 0x40, 0x03, 0x09, 0x04, 0x0A, 0x00};
        std::array<uint8_t, 10> serial;
        serial.fill(0x5A);
        const auto c = kit->controlRead(id, usbkit::SetupPacket::fromBytes(setupBytes), serial,
                                        10000ms);
        QCOMPARE(c.status, Status::NoDevice);
        QCOMPARE(c.transferred, size_t(0));
        QVERIFY(std::all_of(serial.begin(), serial.end(), [](uint8_t b) { return b == 0x5A; }));

        kit->stop();
        QCOMPARE(listener.attaches.load(), 0);
    }

    void statusTextsAreNamedAndDistinct()
    {
        auto kit = usbkit::makeLibusbKit();
        std::set<std::string> seen;
        for (Status s : allStatuses) {
            const std::string text = kit->statusText(s);
            QVERIFY2(!text.empty(), qPrintable(QString::number(uint32_t(s))));
            QCOMPARE(text, usbkit::defaultStatusText(s));
            // insert returns false in .second when an earlier status already produced this text,
            // which catches duplicates.
            QVERIFY2(seen.insert(text).second, text.c_str());
        }
        // A value from outside the table still gets a text of its own.
        const std::string unknown = usbkit::defaultStatusText(Status(0x20000015));
        QVERIFY(!unknown.empty());
        QVERIFY(!seen.count(unknown));
    }
};

QTEST_GUILESS_MAIN(TestLibusbKit)
#include "test_libusb_kit.moc"
