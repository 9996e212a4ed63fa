#pragma once
// A real SPI main window on the Sim backend: adapters are plugged and pulled
// by the test, every box and dialog goes to FakeServices, settings live in
// a test-only store, and the program's waits move the simulated clock.

#include "sim/sim_spi_adapter.h"
#include "sim/spi_memories.h"
#include "sim/virtual_clock.h"
#include "shell/spi/frm_main.h"
#include "usbkit/sim_kit.h"
#include "widgets/fake_services.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct SpiBench {
    sim::VirtualClock clock;
    usbkit::SimKit kit;
    FakeServices services;
    std::unique_ptr<spi::TfrmMain> frmMain;

    // Each test process gets a settings store of its own.
    static void isolateSettings(bool clear = true)
    {
        static QTemporaryDir store;
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, store.path());
        if (clear)
            QSettings(QStringLiteral("Quorbit"), QStringLiteral("Molvane Prestan")).clear();
    }

    explicit SpiBench(bool start = true, bool clearSettings = true)
    {
        isolateSettings(clearSettings);
        services.sleepHook = [this](int ms) { clock.advanceMs(uint64_t(ms > 0 ? ms : 0)); };
        frmMain = std::make_unique<spi::TfrmMain>(kit, services);
        // The start-up wait for a first adapter is the link's own test's business.
        frmMain->usbLink().setFirstAttachWaitMs(0);
        if (start)
            frmMain->FormShow();
    }
    ~SpiBench()
    {
        frmMain.reset();
        kit.stop();
    }

    struct Plugged {
        usbkit::DeviceId id = 0;
        std::shared_ptr<sim::SimSpiAdapter> adapter;
    };

    // An adapter with nothing on its lines; configure() sets its port first.
    Plugged plug(const std::string& serial = "0001", uint16_t productId = 0x1000,
                 std::function<void(sim::SimSpiAdapter&)> configure = {})
    {
        auto adapter = std::make_shared<sim::SimSpiAdapter>(clock, productId, serial);
        if (configure)
            configure(*adapter);
        usbkit::DeviceInfo info;
        info.vendorId = 0x18E4;
        info.productId = productId;
        const auto id = kit.plug(adapter, info);
        settle();
        return {id, adapter};
    }

    void unplug(usbkit::DeviceId id)
    {
        kit.unplug(id);
        settle();
    }

    // Delivers every queued adapter event and runs what it posted.
    void settle()
    {
        kit.drain();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    HtmlStatusBar& bar() { return frmMain->pnlStatusBar(); }
    QString panel(int i) { return bar().panelPlainText(i); }
    QString colour(int i) { return bar().panelColour(i); }

    QStringList adapterCaptions()
    {
        QStringList out;
        for (QAction* a : frmMain->usbLink().adapterItems())
            if (!a->isSeparator() && a->isEnabled())
                out << a->property("caption").toString();
        return out;
    }
};

// The user closes the program with its frame's close box: the window system
// sends the close to the main window's top-level window.
inline void closeAsUser(QWidget& mainWindow)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(mainWindow.windowHandle(), &close);
}

// A part whose answer to the first status read (05) that finds it ready
// comes with a close of the program: the user closes it while that read is
// under way. The close is posted to the main window's top-level window, as
// the window system queues it, and is taken in when the program next lets
// its event loop run.
class CloseAtReadyRead : public sim::SpiTarget {
public:
    CloseAtReadyRead(std::shared_ptr<sim::SpiTarget> part, QWidget& mainWindow)
        : m_part(std::move(part)), m_main(&mainWindow)
    {
    }
    void select() override
    {
        m_part->select();
        m_clocked = 0;
    }
    uint8_t exchange(uint8_t mosi) override
    {
        const uint8_t miso = m_part->exchange(mosi);
        if (m_clocked++ == 0)
            m_statusRead = mosi == 0x05;
        else if (m_clocked == 2 && m_statusRead && !(miso & 0x01) && m_armed && m_main) {
            m_armed = false;
            QCoreApplication::postEvent(m_main->windowHandle(), new QCloseEvent);
        }
        return miso;
    }
    void deselect() override { m_part->deselect(); }
    bool closed() const { return !m_armed; }

private:
    std::shared_ptr<sim::SpiTarget> m_part;
    QPointer<QWidget> m_main;
    size_t m_clocked = 0;
    bool m_statusRead = false;
    bool m_armed = true;
};

// The user closes the program while an operation sets itself up after the
// status read (its progress bar shows, its window turns disabled): the close
// is posted to the main window's top-level window, once, when `watched`
// first gets an event of `type`.
class CloseOnEvent : public QObject {
public:
    CloseOnEvent(QObject& watched, QEvent::Type type, QWidget& mainWindow)
        : m_watched(&watched), m_type(type), m_main(&mainWindow)
    {
        watched.installEventFilter(this);
    }
    ~CloseOnEvent() override
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_watched && event->type() == m_type && !m_closed && m_main) {
            m_closed = true;
            QCoreApplication::postEvent(m_main->windowHandle(), new QCloseEvent);
        }
        return false;
    }
    bool closed() const { return m_closed; }

private:
    QPointer<QObject> m_watched;
    QEvent::Type m_type;
    QPointer<QWidget> m_main;
    bool m_closed = false;
};

// Starts the part's chip erase (WREN, then C7) on its lines, as another
// master would: it stays busy for its erase time.
inline void startChipErase(sim::SpiMemory& part)
{
    for (uint8_t op : {uint8_t(0x06), uint8_t(0xC7)}) {
        part.select();
        part.exchange(op);
        part.deselect();
    }
}

inline Bytes lastOut(const sim::SimSpiAdapter& a)
{
    const auto p = a.sentPackets();
    return p.empty() ? Bytes{} : p.back();
}

// The box of a window that refuses a write-protected part. `part` is the
// window's word for it ("flash", "EEPROM").
inline QString protectedBoxText(const char* part, const QString& status)
{
    return QStringLiteral("The %1 is write-protected: its status register reads %2 (block-protect bits set).\n"
                          "Nothing was sent.\n"
                          "To clear the block-protect bits, click Write beside WREN, then Write beside WRSR with 00 "
                          "as its data, in the Instruction Set. While bit 7 of the status register (SRWD or WPEN) is "
                          "set and the WP pin is held low, the part keeps them.")
        .arg(QLatin1String(part), status);
}

// A window that refuses the part: the status reads alone on the wire (the
// first `reads` of `sent`, all of it), a red panel and one error box.
inline void expectRefusal(SpiBench& b, const std::vector<Bytes>& sent, const Bytes& rdsr, size_t reads,
                          const QString& panel, const QString& box)
{
    QCOMPARE(sent, std::vector<Bytes>(reads, rdsr));
    QCOMPARE(b.bar().panelText(HtmlStatusBar::StatusPanelMessage),
             QStringLiteral("<P align=\"center\"><FONT color=\"clRed\">%1</FONT>").arg(panel));
    QCOMPARE(b.services.messages, QStringList{box});
    QCOMPARE(b.services.messageKinds, QList<Services::BoxKind>{Services::BoxKind::Error});
    QCOMPARE(b.bar().panelWidth(HtmlStatusBar::StatusPanelProgress), 0);
}

// A window that refuses a write-protected part: the status read alone on
// the wire, a red panel and one error box naming the status, no wait.
inline void expectProtectedRefusal(SpiBench& b, const std::vector<Bytes>& sent, const char* part,
                                   const QString& status)
{
    expectRefusal(b, sent, Bytes{0x01, 0x70, 0x00, 0x02, 0x05, 0xFF}, 1,
                  QStringLiteral("Write-protected: status %1").arg(status), protectedBoxText(part, status));
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(b.services.sleeps, QList<int>{});
}
