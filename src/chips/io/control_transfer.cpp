/*
 * Performs one send-then-read exchange over the host's bulk pipe and turns the outcome into a
 * status byte plus the data bytes that came back.
 */
#include "chips/io/control_transfer.h"

#include "core/status.h"
#include "widgets/chip_host.h"

namespace i2c {

ControlReply exchange(ChipHost& host, const std::vector<uint8_t>& packet, int dataBytes, uint8_t shortSendStatus,
                      uint8_t failStatus)
{
    ControlReply r;
    if (host.UsbBulkWrite(int(packet.size()), packet.data()) != int(packet.size())) {
        r.status = shortSendStatus;
        return r;
    }
    // The status byte comes first, then the data: dataBytes 2 gives a 3-byte buffer.
    std::vector<uint8_t> reply(size_t(dataBytes) + 1, 0);
    const int got = host.UsbBulkRead(int(reply.size()), reply.data());
    r.status = core::replyStatus(reply.data(), got, dataBytes, failStatus);
    // Data starts after the status byte, so a read of 1 byte or fewer leaves data empty; min caps
    // the copy at the buffer size.
    if (got > 1)
        r.data.assign(reply.begin() + 1, reply.begin() + std::min<int>(got, int(reply.size())));
    return r;
}

} // namespace i2c
