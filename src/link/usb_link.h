#pragma once
// The USB link shared by both programs: the list of attached adapters, the
// active adapter, the adapter items of the Options menu, and the bulk and
// control transfers every window's bytes go through.
//
// Threads: the kit calls onAttach/onDetach on its own thread. Those only
// change the list under the lock and post the rest (status queries, menu
// rebuild, message boxes) to the GUI thread, where every transfer runs.

#include "link/message_sink.h"
#include "usbkit/kit.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;

namespace usblink {

// One row of the product-id table: which pipes an adapter of these product
// ids uses, and (I²C program) which peripheral clock it runs.
struct ProductRange {
    uint16_t first;
    uint16_t last;
    uint8_t inPipe;
    uint8_t outPipe;
    std::optional<int> clock;
};

// The maker's USB vendor id.
constexpr uint16_t kVendorId = 0x18E4;

// What differs between the two programs. Each kit reports the adapters of
// every product id its table maps.
struct LinkPolicy {
    std::vector<usbkit::MatchEntry> match{{kVendorId, 0x1000}};
    std::vector<ProductRange> productTable;
    bool hasClock = false;          // I²C: I2CClock follows the chosen adapter
    int defaultClock = 60000000;
    int fixedItems = 7;             // Options items before the adapter list
    bool designerSeparator = true;  // "No device connected" is followed by a separator
    int firstAttachWaitMs = 0;      // SPI: wait for the first adapter at start

    static LinkPolicy i2c();
    static LinkPolicy spi();
};

// Callbacks into the program's main window.
class LinkHost {
public:
    virtual void DeviceAttachMessage(int Attached) = 0;
    virtual void UpdateControls() = 0;
    // After every choice made with at least one adapter listed (SPI program).
    virtual void AfterChooseDevice() {}
    // A transfer failed and the link's box about it is next: the status bar
    // shows the failure first, not the outcome of the transfer before.
    virtual void TransferFailed() {}

protected:
    ~LinkHost() = default;
};

// Signalled after every attach; the SPI program's start-up waits on it.
class Event {
public:
    void signal();
    void reset();
    bool waitFor(int milliseconds);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_set = false;
};

struct DeviceContext {
    usbkit::DeviceId Device = 0;
    uint32_t VendorId = 0;
    uint32_t ProductId = 0;
    uint32_t InterfaceNumber = 0;
    uint32_t AlternateSetting = 0;
};

// The adapter list shared by the kit thread and the GUI thread.
struct DriverContext {
    Event AttachEvent;
    std::mutex ListLock;
    uint32_t DeviceCount = 0;
    std::vector<DeviceContext> devices;  // in order of arrival
    usbkit::DeviceId ActiveDevice = 0;   // 0 = none
};

class UsbLink : public QObject, public usbkit::Listener {
    Q_OBJECT
public:
    static constexpr int kBulkTimeoutMs = 4000;
    static constexpr int kControlTimeoutMs = 10000;

    UsbLink(usbkit::Kit& kit, LinkPolicy policy, LinkHost& host, MessageSink& sink,
            QMenu* mnuOptions, QObject* parent = nullptr);
    ~UsbLink() override;

    // Which adapters the kit reports; takes effect at the next Initialize.
    void setMatch(std::vector<usbkit::MatchEntry> match) { m_policy.match = std::move(match); }
    // How long the next Initialize waits for a first adapter (tests).
    void setFirstAttachWaitMs(int ms) { m_policy.firstAttachWaitMs = ms; }

    // Starts the kit; false when it could not be started (a box says why).
    bool Initialize();
    // Stops the kit (no callbacks after this) and forgets the adapters.
    void shutdown();

    void ChooseActiveDevice(int dwDeviceNum);
    void UpdateMenu(int ConnectedDevices);
    void mnuDeviceClick(QAction* item);

    int UsbBulkWrite(int count, const uint8_t* buffer);
    int UsbBulkRead(int count, uint8_t* buffer);
    // Fills 10 bytes: descriptor header and four UTF-16 characters.
    int ReadSerialDescriptor(uint8_t* buffer);

    usbkit::DeviceId hActiveDevice() const { return m_hActiveDevice; }
    uint32_t InPipe() const { return m_inPipe; }
    uint32_t OutPipe() const { return m_outPipe; }
    int I2CClock() const { return m_clock; }
    QString SelectedDeviceCaption() const { return m_selectedCaption; }
    uint32_t DeviceCount();
    const LinkPolicy& policy() const { return m_policy; }
    DriverContext& driverContext() { return m_ctx; }

    // While one lives, adapter events are held back and run afterwards:
    // a refresh must never run inside a modal box or between a command and
    // its reply.
    class BusyScope {
    public:
        explicit BusyScope(UsbLink& link);
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        QPointer<UsbLink> m_link;
    };

    // True while a BusyScope lives.
    bool holding() const { return m_busyDepth > 0; }
    // Queues `work` behind the adapter events held back so far, to run right
    // after them; false (and nothing queued) when none are waiting.
    bool runAfterHeldEvents(std::function<void()> work);

    // The first adapter item, or the designer's "No device connected".
    QAction* adapterItem(int index) const;
    QList<QAction*> adapterItems() const;

    // Serial caption shown when the descriptor could not be read.
    static QString serialCaption(const uint8_t* buffer, int received);

    // Kit thread: only the list changes here; the rest is posted.
    bool onAttach(usbkit::DeviceId id, const usbkit::DeviceInfo& info) override;
    void onDetach(usbkit::DeviceId id) override;
    void onError(const std::string& text) override;

private:

    void post(std::function<void()> work);
    void runOrDefer(std::function<void()> work);
    void runPending();
    void afterAttach();
    void afterDetach(usbkit::DeviceId id, bool wasActive);
    void message(const QString& text);
    // The guard every transfer passes: an active adapter that is still there.
    bool transferAllowed();
    // Reports a failed transfer and returns the count moved.
    int transferDone(const usbkit::Result& r);
    // A failed transfer reaches the host before its box.
    void reportFailure();
    void createDesignerItems();

    usbkit::Kit& m_kit;
    LinkPolicy m_policy;
    LinkHost& m_host;
    MessageSink& m_sink;
    QPointer<QMenu> m_menu;
    QActionGroup* m_group = nullptr;

    DriverContext m_ctx;
    bool m_started = false;
    bool m_shutDown = false;

    // GUI-thread state read by every transfer.
    usbkit::DeviceId m_hActiveDevice = 0;
    uint32_t m_inPipe = 0;
    uint32_t m_outPipe = 0;
    int m_clock = 60000000;
    QString m_selectedCaption;
    int m_selectedNumber = 0;

    int m_busyDepth = 0;
    std::deque<std::function<void()>> m_pending;
};

} // namespace usblink
