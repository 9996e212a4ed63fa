/*
 * Stands in for ChipHost in window tests: each overridden call bumps its counter in calls, every
 * bus and USB write appends its bytes to the one ordered written list, and reads answer from
 * busStatus, busReadData or the replies queue. Menu and warning calls change menusEnabled and the
 * owned status bar, and services and dialogParent hand out fakeServices and parentForDialogs. A
 * test sets the script fields before driving a window and inspects counters and records
 * afterwards.
 */
#pragma once
// A ChipHost for window tests without a main window: counts every call,
// records what went over the bus calls, answers from scripts, and owns a
// real status bar and FakeServices.

#include "fake_services.h"
#include "widgets/chip_host.h"
#include "widgets/html_status_bar.h"

#include <QByteArray>
#include <QList>
#include <QQueue>

#include <algorithm>
#include <cstring>

class FakeChipHost : public ChipHost {
public:
    // One counter per overridden call, named after it; the dialog specs, I2CClock, clockState and
    // DeviceCount are not counted.
    struct Calls {
        int I2CWriteByte = 0;
        int I2CReadByte = 0;
        int I2CWriteArray = 0;
        int I2CReadArray = 0;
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
    // Bus calls: the status they return / put in byte 0, and read data.
    uint8_t busStatus = 0;
    QByteArray busReadData;

    int childCount = 0;
    QWidget* parentForDialogs = nullptr;

    // Logs address, subaddress and data as one three-byte entry and returns busStatus as the
    // call's status.
    uint8_t I2CWriteByte(uint8_t Address, uint8_t Subaddress, uint8_t DataByte) override
    {
        ++calls.I2CWriteByte;
        const char bytes[] = {char(Address), char(Subaddress), char(DataByte)};
        written << QByteArray(bytes, 3);
        return busStatus;
    }
    // The buffer needs two bytes: busStatus goes in byte 0, the first byte of busReadData in byte
    // 1, or 0 when busReadData is empty.
    void I2CReadByte(uint8_t, uint8_t, uint8_t* ReceiveBuffer) override
    {
        ++calls.I2CReadByte;
        ReceiveBuffer[0] = busStatus;
        ReceiveBuffer[1] = busReadData.isEmpty() ? 0 : uint8_t(busReadData[0]);
    }
    // Logs address and subaddress, then NumBytes - 1 bytes from DataPointer; with NumBytes 0 or 1
    // only the two head bytes are logged. Example: NumBytes 3 logs 2 + 2 = 4 bytes.
    uint16_t I2CWriteArray(uint8_t address, uint8_t subaddress, uint16_t NumBytes,
                           const uint8_t* DataPointer) override
    {
        ++calls.I2CWriteArray;
        const char head[] = {char(address), char(subaddress)};
        QByteArray b(head, 2);
        if (NumBytes > 1)
            b.append(reinterpret_cast<const char*>(DataPointer), NumBytes - 1);
        written << b;
        return busStatus;
    }
    // The buffer needs NumBytes + 1 bytes: status first, then data, with 0 for every byte past
    // busReadData's end.
    void I2CReadArray(uint8_t, uint8_t, int NumBytes, uint8_t* ReceiveBuffer) override
    {
        ++calls.I2CReadArray;
        ReceiveBuffer[0] = busStatus;
        for (int i = 0; i < NumBytes; ++i)
            ReceiveBuffer[1 + i] = i < busReadData.size() ? uint8_t(busReadData[i]) : 0;
    }
    // Any negative writeResult returns the whole count; zero or a positive value is returned as it
    // stands.
    int UsbBulkWrite(int count, const uint8_t* buffer) override
    {
        ++calls.UsbBulkWrite;
        written << QByteArray(reinterpret_cast<const char*>(buffer), count);
        return writeResult < 0 ? count : writeResult;
    }
    // A queued reply longer than count is cut to count and its rest discarded, not kept for a
    // later read.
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
        // Clearing the message panel is the only effect besides the count.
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
    // Returned by reference so a test can preset a spec or read what the window stored in it.
    FileDialogSpec& opnDialog() override { return openSpec; }
    FileDialogSpec& SavMemory() override { return saveSpec; }
    FileDialogSpec openSpec;
    FileDialogSpec saveSpec;
    // Returns clock, which starts at 60000000.
    int I2CClock() const override { return clock; }
    I2cClockState& clockState() override { return clockStateValue; }
    uint32_t DeviceCount() override { return deviceCount; }

    int clock = 60000000;
    I2cClockState clockStateValue;
    uint32_t deviceCount = 1;
};
