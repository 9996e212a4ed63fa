// The User Definable Device window's transfers: write or read one register,
// Read All and Write All in block or byte mode, and the live editors' write.

#include "i2c/userdev/frm_long_i2c.h"

#include "core/hex_text.h"
#include "core/i2c_packets.h"
#include "core/status.h"
#include "i2c/userdev/frm_long_i2c_texts.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/html_status_bar.h"
#include "widgets/long_run.h"
#include "widgets/services.h"

#include <QCheckBox>

#include <vector>

namespace i2c {

namespace cmd = core::i2c;
using longi2c::hex2;

namespace {

// Shown twice by refuseInvalidWrite: in red on the status bar and again in a message box.
const QString kInvalidWrite = QStringLiteral("Invalid register ... no write performed");

// Byte mode: the progress bar moves, and the window repaints, once per row of 16.
void rowDone(LongRun& run, ProgressScope& progress, int reg, int total)
{
    // Register 15 ends the first row, so with 256 registers the bar steps at 16, 32 and so on up
    // to 256, and the window repaints and takes pending events only then, not after every
    // transfer.
    if (reg % 16 == 15) {
        progress.step(reg + 1, total);
        run.pump();
    }
}

} // namespace

// ---- transfers -------------------------------------------------------------------

void TfrmLongI2C::refuseInvalidWrite()
{
    redStatus(kInvalidWrite);
    host().services().message(kInvalidWrite);
}

// Returns the cell's parsed value; when the cell's text is not a valid hex byte, it shows the
// parser's error text for that text in a message box and returns nullopt, so callers only need to
// return.
std::optional<uint8_t> TfrmLongI2C::cellValueOrMessage(int reg)
{
    const auto value = cellValue(reg);
    if (!value)
        host().services().message(QString::fromStdString(core::hexErrorText(cellText(reg).toStdString())));
    return value;
}

// Stops at the first cell that does not parse, after one message, so a Write All never sends
// anything while any cell is bad; otherwise the vector holds one value per register, indexed by
// register number from 0 to MaxRegister.
std::optional<std::vector<uint8_t>> TfrmLongI2C::definedCellValues()
{
    std::vector<uint8_t> values;
    for (int r = 0; r <= MaxRegister; ++r) {
        const auto v = cellValueOrMessage(r);
        if (!v)
            return std::nullopt;
        values.push_back(*v);
    }
    return values;
}

// When the packet does not go out whole, no reply is read: got stays 0 and status stays
// failStatus. Only a full send reads the reply and takes its status from it.
TfrmLongI2C::WriteOutcome TfrmLongI2C::sendRegisterWrite(int reg, uint8_t value, uint8_t failStatus)
{
    const auto packet = cmd::writeBytePacket(Address, uint8_t(reg), value);
    WriteOutcome w{host().UsbBulkWrite(int(packet.size()), packet.data()), 0, failStatus};
    if (w.sent == int(packet.size())) {
        uint8_t reply[cmd::kWriteReplyLength] = {};
        w.got = host().UsbBulkRead(cmd::kWriteReplyLength, reply);
        w.status = core::replyStatus(reply, w.got, 0, failStatus);
    }
    return w;
}

// Returns nullopt only when the request did not go out whole; otherwise it returns the reply's
// status. The cell is rewritten only when both reply bytes arrived, with the byte after the first
// one.
std::optional<uint8_t> TfrmLongI2C::readRegisterCell(int reg)
{
    const auto packet = cmd::writeRead(Address, {uint8_t(reg)}, 1);
    if (host().UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size()))
        return std::nullopt;
    uint8_t reply[2] = {};
    const int got = host().UsbBulkRead(2, reply);
    if (got == 2)
        setCellText(reg, hex2(reply[1]));
    return core::replyStatus(reply, got, 1);
}

// Returns -1 when it refuses before sending, either because the register is out of range or
// because CheckAddress fails; otherwise it returns the byte count of the send. The window stays
// disabled for the send and the status report, and the status is also copied out when a pointer is
// given.
int TfrmLongI2C::writeRegister(int reg, uint8_t value, uint8_t shortSendStatus, uint8_t* status)
{
    if (reg > MaxRegister) {
        refuseInvalidWrite();
        return -1;
    }
    if (!CheckAddress())
        return -1;
    const DisabledWindow disabled(this);
    const WriteOutcome w = sendRegisterWrite(reg, value, shortSendStatus);
    host().ErrorMessage(w.status);
    if (status)
        *status = w.status;
    return w.sent;
}

void TfrmLongI2C::btnWriteOneClick()
{
    // The register is checked before its cell is parsed, so an out-of-range selection gets the
    // refusal and never a parse message.
    if (CurrentRegister > MaxRegister) {
        refuseInvalidWrite();
        return;
    }
    const auto value = cellValueOrMessage(CurrentRegister);
    if (!value)
        return;
    writeRegister(CurrentRegister, *value, core::status::HardwareNotDetected, nullptr);
}

void TfrmLongI2C::btnReadOneClick()
{
    // When the guard cannot be entered, the click does nothing.
    const auto detached = m_readOneGuard.enter();
    if (!detached)
        return;
    if (CurrentRegister > MaxRegister) {
        host().services().message(QStringLiteral("Invalid device register ... no read performed"));
        return;
    }
    if (!CheckAddress())
        return;
    // A request that did not go out whole is reported as HardwareNotDetected.
    host().ErrorMessage(readRegisterCell(CurrentRegister).value_or(core::status::HardwareNotDetected));
}

void TfrmLongI2C::btnReadClick()
{
    // Block mode uses one request for all registers from pointer 0. With MaxRegister 255 it asks
    // for 256 bytes and reads 257, and register r's value sits at reply[r + 1]. The cells change
    // only when the whole reply arrived.
    if (!chbOneAtATime->isChecked()) {
        if (!CheckAddress())
            return;
        const DisabledWindow disabled(this);
        const int n = MaxRegister + 1;
        auto packet = cmd::writeRead(Address, {0x00}, uint16_t(n));
        // The adapter has always been sent one zero byte after the pointer.
        packet.push_back(0x00);
        uint8_t status = core::status::HardwareNotDetected;
        if (host().UsbBulkWrite(int(packet.size()), packet.data()) == int(packet.size())) {
            std::vector<uint8_t> reply(size_t(n) + 1, 0);
            const int got = host().UsbBulkRead(n + 1, reply.data());
            status = core::replyStatus(reply.data(), got, n);
            if (got == n + 1)
                for (int r = 0; r < n; ++r)
                    setCellText(r, hex2(reply[size_t(r) + 1]));
        }
        host().ErrorMessage(status);
        return;
    }

    // Held for the whole byte-mode run, so Read One cannot enter during it.
    const auto detached = m_readOneGuard.hold();
    if (!CheckAddress())
        return;
    // One transfer per register: a long run, the user's input dropped.
    LongRun run(host(), this);
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    uint8_t status = core::status::HardwareNotDetected;
    for (int r = 0; r <= MaxRegister; ++r) {
        const auto s = readRegisterCell(r);
        // A request that did not go out whole ends the run and is reported as HardwareNotDetected;
        // any other status lets the run go on.
        if (!s) {
            status = core::status::HardwareNotDetected;
            break;
        }
        status = *s;
        rowDone(run, progress, r, MaxRegister + 1);
    }
    progress.setOutcome(status);
}

void TfrmLongI2C::btnWriteClick()
{
    if (!chbOneAtATime->isChecked()) {
        const DisabledWindow disabled(this);
        if (!CheckAddress())
            return;
        const auto values = definedCellValues();
        if (!values)
            return;
        // With MaxRegister 255, numBytes is 257 and the count I2CWriteArray must report is 262.
        // Only that exact count leads to reading the one-byte reply.
        const uint16_t numBytes = uint16_t(MaxRegister + 2);
        const int expected = numBytes + 5;
        uint8_t status = core::status::HardwareNotDetected;
        if (bus().I2CWriteArray(Address, 0x00, numBytes, values->data()) == expected) {
            uint8_t reply[1] = {};
            const int got = host().UsbBulkRead(1, reply);
            status = core::replyStatus(reply, got, 0);
        }
        host().ErrorMessage(status);
        return;
    }

    if (!CheckAddress())
        return;
    const auto values = definedCellValues();
    if (!values)
        return;
    LongRun run(host(), this);
    ProgressScope progress(host().pnlStatusBar(), 100, [this](uint8_t s) { host().ErrorMessage(s); });
    uint8_t status = core::status::HardwareNotDetected;
    for (int r = 0; r <= MaxRegister; ++r) {
        // The outcome shown at the end is the status of the last register written, or of the one
        // that ended the run.
        const WriteOutcome w = sendRegisterWrite(r, (*values)[size_t(r)], core::status::HardwareNotDetected);
        status = w.status;
        // The adapter answers a write with its status byte; a short send or
        // no answer ends the run.
        if (w.got < 1)
            break;
        rowDone(run, progress, r, MaxRegister + 1);
    }
    progress.setOutcome(status);
}

} // namespace i2c
