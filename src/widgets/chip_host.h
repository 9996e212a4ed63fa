#pragma once
// What a chip window of the I²C program uses of its main window. Windows get
// a reference at construction and never reach globals.

#include <cstdint>

struct FileDialogSpec;
class HtmlStatusBar;
class QMdiArea;
class Services;
class QWidget;

// The I²C clock state the status bar and the frequency dialog share.
struct I2cClockState {
    int I2CFrequency = 100000;  // Hz
    uint16_t SCLH = 300;
    uint16_t SCLL = 300;
};

class ChipHost {
public:
    // Bus calls. Buffers: I2CReadByte fills 2 bytes (status, data);
    // I2CReadArray fills NumBytes + 1 bytes (status, data...).
    virtual uint8_t I2CWriteByte(uint8_t Address, uint8_t Subaddress, uint8_t DataByte) = 0;
    virtual void I2CReadByte(uint8_t Address, uint8_t Subaddress, uint8_t* ReceiveBuffer) = 0;
    // NumBytes counts the subaddress plus the data bytes at DataPointer.
    virtual uint16_t I2CWriteArray(uint8_t address, uint8_t subaddress, uint16_t NumBytes,
                                   const uint8_t* DataPointer) = 0;
    virtual void I2CReadArray(uint8_t Address, uint8_t Subaddress, int NumBytes,
                              uint8_t* ReceiveBuffer) = 0;

    virtual int UsbBulkWrite(int count, const uint8_t* buffer) = 0;
    virtual int UsbBulkRead(int count, uint8_t* buffer) = 0;

    virtual void ErrorMessage(uint8_t Acknowledge) = 0;
    virtual void ResetWarning() = 0;
    virtual void EnableMenus() = 0;
    virtual void DisableMenus() = 0;
    // Children of the MDI area, a closing one included until it is gone.
    virtual int MDIChildCount() const = 0;

    virtual HtmlStatusBar& pnlStatusBar() = 0;
    // The adapter's I²C peripheral clock (Hz) and the SCL state.
    virtual int I2CClock() const = 0;
    virtual I2cClockState& clockState() = 0;
    // Adapters listed by the link.
    virtual uint32_t DeviceCount() = 0;
    virtual Services& services() = 0;
    // The main window's shared file dialogs: what one window sets in them
    // (title, filter) stays for the next. Show them through services().
    virtual FileDialogSpec& opnDialog() = 0;
    virtual FileDialogSpec& SavMemory() = 0;
    // Parent for dialogs the window opens.
    virtual QWidget* dialogParent() = 0;

protected:
    ~ChipHost() = default;
};
