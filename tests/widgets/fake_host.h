#pragma once
// A Host for window tests without a main window: counts every call,
// records what went over the bus calls, answers from scripts, and owns a
// real status bar and FakeServices.

#include "fake_services.h"
#include "widgets/host.h"
#include "widgets/html_status_bar.h"

#include <QByteArray>
#include <QList>
#include <QQueue>

#include <algorithm>
#include <cstring>

class FakeHost : public Host {
public:
    struct Calls {
        int UsbBulkWrite = 0;
        int UsbBulkRead = 0;
        int ErrorMessage = 0;
        int ResetWarning = 0;
        int EnableMenus = 0;
        int DisableMenus = 0;
        int MDIChildCount = 0;
        int pnlStatusBar = 0;
        int services = 0;
        int dialogParent = 0;
    };

    mutable Calls calls;   // counted in const calls too
    FakeServices fakeServices;
    HtmlStatusBar statusBar;

    // What the window sent and reported.
    QList<QByteArray> written;         // UsbBulkWrite buffers
    QList<int> readCounts;             // UsbBulkRead counts asked
    QList<uint8_t> statuses;           // ErrorMessage arguments
    bool menusEnabled = false;

    // Scripts. UsbBulkWrite returns writeResult (-1: the whole count);
    // UsbBulkRead copies the next queued reply (at most count bytes) and
    // returns its length, 0 when none is queued.
    int writeResult = -1;
    QQueue<QByteArray> replies;

    int childCount = 0;
    QWidget* parentForDialogs = nullptr;

    int UsbBulkWrite(int count, const uint8_t* buffer) override
    {
        ++calls.UsbBulkWrite;
        written << QByteArray(reinterpret_cast<const char*>(buffer), count);
        return writeResult < 0 ? count : writeResult;
    }
    int UsbBulkRead(int count, uint8_t* buffer) override
    {
        ++calls.UsbBulkRead;
        readCounts << count;
        if (replies.isEmpty())
            return 0;
        const QByteArray r = replies.dequeue();
        const int n = std::min<int>(count, int(r.size()));
        std::memcpy(buffer, r.constData(), size_t(n));
        return n;
    }
    void ErrorMessage(uint8_t Acknowledge) override
    {
        ++calls.ErrorMessage;
        statuses << Acknowledge;
    }
    void ResetWarning() override
    {
        ++calls.ResetWarning;
        statusBar.setPanelText(HtmlStatusBar::StatusPanelMessage, QString());
    }
    void EnableMenus() override
    {
        ++calls.EnableMenus;
        menusEnabled = true;
    }
    void DisableMenus() override
    {
        ++calls.DisableMenus;
        menusEnabled = false;
    }
    int MDIChildCount() const override
    {
        ++calls.MDIChildCount;
        return childCount;
    }
    HtmlStatusBar& pnlStatusBar() override
    {
        ++calls.pnlStatusBar;
        return statusBar;
    }
    Services& services() override
    {
        ++calls.services;
        return fakeServices;
    }
    QWidget* dialogParent() override
    {
        ++calls.dialogParent;
        return parentForDialogs;
    }
    FileDialogRequest& opnDialog() override { return openRequest; }
    FileDialogRequest& SavMemory() override { return saveRequest; }
    FileDialogRequest openRequest;
    FileDialogRequest saveRequest;
    uint32_t DeviceCount() override { return deviceCount; }

    uint32_t deviceCount = 1;
};
