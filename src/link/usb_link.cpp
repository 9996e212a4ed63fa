/*
 * Runs the adapter connection over a usbkit Kit. Kit-thread callbacks update the adapter list
 * under ListLock and post follow-up work to this object's thread. There, work runs at once unless
 * a message box is open or earlier work is still held; then it is queued so events keep their
 * order. The Options menu gets one checkable item per adapter, captioned by serial. UpdateMenu
 * rebuilds the items by making each adapter active in turn to read its serial, then re-selects the
 * adapter picked last. ChooseActiveDevice sets the handle, pipes and clock from the policy's
 * product table, and every transfer first checks the active adapter and reports failures through
 * the host and the message sink.
 */
#include "link/usb_link.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <new>

namespace usblink {

namespace {
// Adapters of every product id the table maps attach.
std::vector<usbkit::MatchEntry> matchOf(const std::vector<ProductRange>& table)
{
    std::vector<usbkit::MatchEntry> match;
    for (const ProductRange& r : table)
        match.push_back({kVendorId, r.first, r.last == r.first ? uint16_t(0) : r.last});
    return match;
}
} // namespace

LinkPolicy LinkPolicy::i2c()
{
    LinkPolicy p;
    // Each row is a product id range and is matched in order by ChooseActiveDevice; in this table
    // only 0x200C carries its own clock, so every other adapter gets defaultClock.
    p.productTable = {
        {0x1000, 0x2001, 0x82, 0x02, std::nullopt},
        {0x2003, 0x2009, 0x83, 0x03, std::nullopt},
        {0x200C, 0x200C, 0x83, 0x03, 72000000},
        {0xF297, 0xF299, 0x82, 0x02, std::nullopt},
    };
    p.hasClock = true;
    p.designerSeparator = true;
    p.match = matchOf(p.productTable);
    return p;
}

LinkPolicy LinkPolicy::spi()
{
    LinkPolicy p;
    p.productTable = {
        {0x1000, 0x2001, 0x82, 0x02, std::nullopt},
        {0x2003, 0x2005, 0x83, 0x03, std::nullopt},
        {0x200C, 0x200C, 0x83, 0x03, std::nullopt},
        {0xF297, 0xF299, 0x82, 0x02, std::nullopt},
    };
    p.hasClock = false;
    p.designerSeparator = false;
    p.firstAttachWaitMs = 2000;
    p.match = matchOf(p.productTable);
    return p;
}

void Event::signal()
{
    {
        // The flag is set under the mutex and the waiters are woken after unlocking; the flag
        // stays set until reset, so a later waitFor returns at once.
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cv.notify_all();
}

void Event::reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::waitFor(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    // The predicate catches a signal given before the wait began; the result is true when the flag
    // was set in time and false on a time-out.
    return m_cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; });
}

namespace {
QString hex(uint32_t v) { return QStringLiteral("0x%1").arg(v, 0, 16); }
} // namespace

UsbLink::UsbLink(usbkit::Kit& kit, LinkPolicy policy, LinkHost& host, MessageSink& sink,
                 QMenu* mnuOptions, QObject* parent)
    : QObject(parent), m_kit(kit), m_policy(std::move(policy)), m_host(host), m_sink(sink),
      m_menu(mnuOptions), m_clock(m_policy.defaultClock)
{
    m_group = new QActionGroup(this);
    // Exclusive: checking one adapter item unchecks the others.
    m_group->setExclusive(true);
    createDesignerItems();
}

UsbLink::~UsbLink() { shutdown(); }

void UsbLink::createDesignerItems()
{
    if (!m_menu)
        return;
    auto* item = new QAction(QStringLiteral("No device connected"), m_menu);
    item->setObjectName(QStringLiteral("mnuDevice1"));
    item->setData(1);
    item->setCheckable(true);
    item->setEnabled(false);
    m_group->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { mnuDeviceClick(item); });
    m_menu->addAction(item);
    if (m_policy.designerSeparator)
        m_menu->addSeparator();
}

bool UsbLink::Initialize()
{
    {
        // Cleared before the kit starts, since onAttach may run on the kit thread as soon as start
        // is called; the event is reset so a signal left over from an earlier run cannot cut the
        // wait short.
        std::lock_guard lock(m_ctx.ListLock);
        m_ctx.DeviceCount = 0;
        m_ctx.devices.clear();
        m_ctx.ActiveDevice = 0;
    }
    m_ctx.AttachEvent.reset();
    m_shutDown = false;

    const usbkit::Status st = m_kit.start(m_policy.match, *this);
    if (st != usbkit::Status::Ok) {
        message(QStringLiteral("main: failed to initialize USB driver: error %1 %2")
                    .arg(hex(uint32_t(st)), QString::fromStdString(m_kit.statusText(st))));
        return false;
    }
    m_started = true;

    // Any attach, including a refused one, signals the event, so the wait ends at the first attach
    // or after the policy's time.
    if (m_policy.firstAttachWaitMs > 0)
        m_ctx.AttachEvent.waitFor(m_policy.firstAttachWaitMs);  // a time-out is no error

    {
        std::lock_guard lock(m_ctx.ListLock);
        if (m_ctx.DeviceCount == 0)
            return true;
        // Defaults to the first adapter in the list when no attach work has chosen one yet.
        if (m_ctx.ActiveDevice == 0)
            m_ctx.ActiveDevice = m_ctx.devices.front().Device;
    }
    // Numbers are one-based, so 1 is the first adapter in the list.
    ChooseActiveDevice(1);
    if (QAction* first = adapterItem(0))
        first->setChecked(true);
    return true;
}

void UsbLink::shutdown()
{
    if (m_started) {
        m_kit.stop();  // joins the kit thread: no callback after this
        m_started = false;
    }
    // From here on, queued work is dropped on delivery and nothing held back ever runs.
    m_shutDown = true;
    m_pending.clear();
    std::lock_guard lock(m_ctx.ListLock);
    m_ctx.devices.clear();
    m_ctx.DeviceCount = 0;
    m_ctx.ActiveDevice = 0;
}

uint32_t UsbLink::DeviceCount()
{
    std::lock_guard lock(m_ctx.ListLock);
    return m_ctx.DeviceCount;
}

// ---- kit thread ----------------------------------------------------------

bool UsbLink::onAttach(usbkit::DeviceId id, const usbkit::DeviceInfo& info)
{
    try {
        // Runs on the kit thread. The list and the count change together under the lock; the GUI
        // side reads them through the same lock.
        std::lock_guard lock(m_ctx.ListLock);
        DeviceContext d;
        d.Device = id;
        d.VendorId = info.vendorId;
        d.ProductId = info.productId;
        d.InterfaceNumber = info.interfaceNumber;
        d.AlternateSetting = 0;
        m_ctx.devices.push_back(d);
        m_ctx.DeviceCount = uint32_t(m_ctx.devices.size());
    } catch (const std::bad_alloc&) {
        // The adapter is refused; the kit releases it again.
        post([this] { message(QStringLiteral("DeviceAttach: failed allocating memory")); });
        // Signalled on the refusal path too, so a waiting Initialize does not sit out its whole
        // time.
        m_ctx.AttachEvent.signal();
        return false;
    }
    m_ctx.AttachEvent.signal();
    post([this] { afterAttach(); });
    return true;
}

void UsbLink::onDetach(usbkit::DeviceId id)
{
    bool wasActive = false;
    {
        std::lock_guard lock(m_ctx.ListLock);
        auto it = std::find_if(m_ctx.devices.begin(), m_ctx.devices.end(),
                               [id](const DeviceContext& d) { return d.Device == id; });
        if (it == m_ctx.devices.end())
            return;  // never ours: the count must not change
        // Whether the detached adapter was the active one is decided here under the lock, because
        // ActiveDevice is cleared at once while the GUI work runs later.
        if (m_ctx.ActiveDevice == id) {
            m_ctx.ActiveDevice = 0;
            wasActive = true;
        }
        m_ctx.devices.erase(it);
        m_ctx.DeviceCount = uint32_t(m_ctx.devices.size());
    }
    post([this, id, wasActive] { afterDetach(id, wasActive); });
}

void UsbLink::onError(const std::string& text)
{
    const QString t = QString::fromStdString(text);
    post([this, t] { message(t); });
}

void UsbLink::post(std::function<void()> work)
{
    // Queued to this object's thread, and whether the work runs now or waits is decided only when
    // it is delivered.
    QMetaObject::invokeMethod(
        this, [this, work = std::move(work)] { runOrDefer(work); }, Qt::QueuedConnection);
}

// ---- GUI thread ----------------------------------------------------------

void UsbLink::runOrDefer(std::function<void()> work)
{
    if (m_shutDown)
        return;
    // Behind work held back earlier, so adapter events keep their order.
    if (m_busyDepth > 0 || !m_pending.empty()) {
        m_pending.push_back(std::move(work));
        return;
    }
    work();
}

void UsbLink::runPending()
{
    // If a work item opens a box, the busy depth rises and the loop stops; the rest waits for that
    // box's scope to end.
    while (!m_pending.empty() && m_busyDepth == 0 && !m_shutDown) {
        auto work = std::move(m_pending.front());
        m_pending.pop_front();
        work();
    }
}

// Counts nested scopes; only the outermost one ending lets held work run.
UsbLink::BusyScope::BusyScope(UsbLink& link) : m_link(&link) { ++link.m_busyDepth; }

UsbLink::BusyScope::~BusyScope()
{
    if (!m_link)
        return;
    if (--m_link->m_busyDepth == 0 && !m_link->m_pending.empty()) {
        // Run them from the event loop, not from inside the caller's operation.
        QPointer<UsbLink> link = m_link;
        QMetaObject::invokeMethod(
            link, [link] { if (link) link->runPending(); }, Qt::QueuedConnection);
    }
}

bool UsbLink::runAfterHeldEvents(std::function<void()> work)
{
    // False means nothing is held and the caller should run the work itself; true means it now
    // runs after the held events.
    if (m_pending.empty() || m_shutDown)
        return false;
    m_pending.push_back(std::move(work));
    return true;
}

void UsbLink::afterAttach()
{
    uint32_t count;
    {
        std::lock_guard lock(m_ctx.ListLock);
        count = m_ctx.DeviceCount;
        // The list may have emptied again through a detach before this ran.
        if (count == 0)
            return;
        if (m_ctx.ActiveDevice == 0)
            m_ctx.ActiveDevice = m_ctx.devices.front().Device;
    }
    // The host is told -1 after an attach and 0 when the active adapter is gone or none is chosen.
    m_host.DeviceAttachMessage(-1);
    UpdateMenu(int(count));
}

void UsbLink::afterDetach(usbkit::DeviceId id, bool wasActive)
{
    if (wasActive) {
        // The handle is cleared only if it still names this adapter; the user may have picked
        // another one meanwhile.
        if (m_hActiveDevice == id)
            m_hActiveDevice = 0;
        m_host.DeviceAttachMessage(0);
    }
    const int count = int(DeviceCount());
    UpdateMenu(count);
    if (count == 0)
        m_host.UpdateControls();
}

void UsbLink::message(const QString& text)
{
    // While the box runs its own event loop, adapter events are held instead of running inside it.
    BusyScope busy(*this);
    m_sink.showMessage(text);
}

void UsbLink::ChooseActiveDevice(int dwDeviceNum)
{
    DeviceContext chosen;
    {
        std::lock_guard lock(m_ctx.ListLock);
        if (m_ctx.DeviceCount == 0)
            return;
        // The number is one-based, so 1 is devices[0]; an out-of-range number leaves no active
        // adapter and tells the host so.
        if (dwDeviceNum < 1 || size_t(dwDeviceNum) > m_ctx.devices.size()) {
            m_ctx.ActiveDevice = 0;
            chosen.Device = 0;
        } else {
            chosen = m_ctx.devices[size_t(dwDeviceNum - 1)];
            m_ctx.ActiveDevice = chosen.Device;
        }
    }
    if (chosen.Device == 0) {
        m_hActiveDevice = 0;
        m_host.DeviceAttachMessage(0);
        m_host.AfterChooseDevice();
        return;
    }
    m_hActiveDevice = chosen.Device;
    // An unknown product id leaves the pipes as they were; the clock always
    // follows the chosen adapter.
    std::optional<int> clock;
    // The first matching row wins. For example, product 0x200C under the I2C policy gives the
    // clock 72000000, while 0x2004 gives nullopt and so defaultClock.
    for (const auto& r : m_policy.productTable) {
        if (chosen.ProductId >= r.first && chosen.ProductId <= r.last) {
            m_inPipe = r.inPipe;
            m_outPipe = r.outPipe;
            clock = r.clock;
            break;
        }
    }
    // Without hasClock, as in the SPI policy, m_clock keeps its value.
    if (m_policy.hasClock)
        m_clock = clock.value_or(m_policy.defaultClock);
    m_host.DeviceAttachMessage(-1);
    m_host.AfterChooseDevice();
}

QString UsbLink::serialCaption(const uint8_t* buffer, int received)
{
    if (received < 10)
        return QStringLiteral("SN ????");
    QString s = QStringLiteral("SN ");
    for (int off : {2, 4, 6, 8})
        s += QChar::fromLatin1(char(buffer[off]));
    return s;
}

QList<QAction*> UsbLink::adapterItems() const
{
    QList<QAction*> out;
    if (!m_menu)
        return out;
    const auto actions = m_menu->actions();
    // The first fixedItems actions stay put, and adapterItem(0) is the first action after them.
    for (int i = m_policy.fixedItems; i < actions.size(); ++i)
        out.push_back(actions[i]);
    return out;
}

QAction* UsbLink::adapterItem(int index) const
{
    const auto items = adapterItems();
    return index >= 0 && index < items.size() ? items[index] : nullptr;
}

void UsbLink::UpdateMenu(int ConnectedDevices)
{
    if (!m_menu)
        return;
    // Items 0 to fixedItems-1 stay; the adapter list is rebuilt.
    const auto old = adapterItems();
    for (QAction* a : old) {
        m_menu->removeAction(a);
        m_group->removeAction(a);
        // Deleted later from the event loop rather than at once.
        a->deleteLater();
    }

    int matched = 0;
    int matches = 0;
    for (int i = 1; i <= ConnectedDevices; ++i) {
        // Each adapter is made active in turn so that its serial can be read, and each choice also
        // goes to the host; the choice made after the loop is the one that stays.
        ChooseActiveDevice(i);
        uint8_t buffer[10] = {};
        const int got = ReadSerialDescriptor(buffer);
        const QString caption = serialCaption(buffer, got);
        auto* item = new QAction(m_menu);
        QString shown = caption;
        // '&' is doubled so the menu shows it instead of taking it as a shortcut mark; the raw
        // caption is kept in a property for comparisons.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        item->setText(shown);
        item->setProperty("caption", caption);
        item->setCheckable(true);
        item->setData(i);
        item->setObjectName(QStringLiteral("mnuAdapter%1").arg(i));
        m_group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { mnuDeviceClick(item); });
        if (caption == m_selectedCaption) {
            // Two unreadable serials read alike: prefer the number picked last.
            if (matches == 0 || i == m_selectedNumber)
                matched = i;
            ++matches;
        }
        m_menu->addAction(item);
    }
    if (ConnectedDevices == 0) {
        // With no adapters, no handle stays active.
        m_hActiveDevice = 0;
    } else if (matched != 0) {
        if (QAction* a = adapterItem(matched - 1))
            a->setChecked(true);
        m_selectedNumber = matched;
        ChooseActiveDevice(matched);
    } else {
        // When the remembered caption is not found, the first adapter is chosen and remembered in
        // its place.
        ChooseActiveDevice(1);
        if (QAction* a = adapterItem(0)) {
            a->setChecked(true);
            m_selectedCaption = a->property("caption").toString();
            m_selectedNumber = 1;
        }
    }
}

void UsbLink::mnuDeviceClick(QAction* item)
{
    if (!item)
        return;
    item->setChecked(true);
    ChooseActiveDevice(item->data().toInt());
    QString caption = item->text();
    const int amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0)
        caption.remove(amp, 1);
    // Remembered so that UpdateMenu can find and re-select this adapter after a rebuild.
    m_selectedCaption = caption;
    m_selectedNumber = item->data().toInt();
}

void UsbLink::reportFailure()
{
    // The detach of the active adapter may be held back behind a run while
    // the list already lacks it: the hardware panel says so before the box,
    // not only once the held events run.
    bool gone = false;
    // The adapter is gone when a handle is set but the list no longer holds it.
    if (m_hActiveDevice != 0) {
        std::lock_guard lock(m_ctx.ListLock);
        gone = std::none_of(m_ctx.devices.begin(), m_ctx.devices.end(),
                            [this](const DeviceContext& d) { return d.Device == m_hActiveDevice; });
    }
    if (gone)
        m_host.DeviceAttachMessage(0);
    m_host.TransferFailed();
}

bool UsbLink::transferAllowed()
{
    // With no active adapter, the host is told the transfer failed, a box is shown, and nothing is
    // sent.
    if (m_hActiveDevice == 0) {
        reportFailure();
        message(QStringLiteral("No Hardware connected"));
        return false;
    }
    // The handle is checked with the kit before each transfer, so an adapter that has left but
    // whose detach is still held is caught here.
    const usbkit::Status check = m_kit.checkDevice(m_hActiveDevice);
    if (check != usbkit::Status::Ok) {
        reportFailure();
        message(QStringLiteral("ReadWritePipesMenu: WDU_GetDeviceInfo() failed: error %1 (%2)")
                    .arg(hex(uint32_t(check)), QString::fromStdString(m_kit.statusText(check))));
        return false;
    }
    return true;
}

int UsbLink::transferDone(const usbkit::Result& r)
{
    if (r.status != usbkit::Status::Ok) {
        reportFailure();
        message(QStringLiteral("WDU_Transfer() failed: error %1 (%2)")
                    .arg(hex(uint32_t(r.status)), QString::fromStdString(m_kit.statusText(r.status))));
    }
    // The byte count is returned even after a failure, so callers compare it with the length they
    // asked for.
    return int(r.transferred);
}

int UsbLink::UsbBulkWrite(int count, const uint8_t* buffer)
{
    if (!transferAllowed())
        return 0;
    // The adapter is checked before the count, so a zero count with no adapter still reports the
    // failure.
    if (count <= 0)
        return 0;
    const auto r = m_kit.bulkWrite(m_hActiveDevice, uint8_t(m_outPipe),
                                   std::span<const uint8_t>(buffer, size_t(count)),
                                   std::chrono::milliseconds(kBulkTimeoutMs));
    return transferDone(r);
}

int UsbLink::UsbBulkRead(int count, uint8_t* buffer)
{
    if (!transferAllowed())
        return 0;
    if (count <= 0)
        return 0;
    const auto r = m_kit.bulkRead(m_hActiveDevice, uint8_t(m_inPipe),
                                  std::span<uint8_t>(buffer, size_t(count)),
                                  std::chrono::milliseconds(kBulkTimeoutMs));
    return transferDone(r);
}

int UsbLink::ReadSerialDescriptor(uint8_t* buffer)
{
    // The buffer must hold 10 bytes; it is zeroed first, so a refused or short read leaves zeros
    // behind.
    std::fill(buffer, buffer + 10, uint8_t(0));
    if (!transferAllowed())
        return 0;
    static constexpr uint8_t kSetup[8] = {0x80, 0x06, 0x40, 0x03, 0x09, 0x04, 0x0A, 0x00};
    const auto r = m_kit.controlRead(m_hActiveDevice,
                                     usbkit::SetupPacket::fromBytes(std::span<const uint8_t, 8>(kSetup)),
                                     std::span<uint8_t>(buffer, 10),
                                     std::chrono::milliseconds(kControlTimeoutMs));
    return transferDone(r);
}

} // namespace usblink
