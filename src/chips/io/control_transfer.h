#pragma once
// One exchange with the adapter as the switch and register windows do it:
// send the packet; when not every byte went out, shortSendStatus and
// nothing is read; otherwise read the status and dataBytes, and a reply
// without its status or without all its data counts as failStatus.

#include <cstdint>
#include <vector>

class ChipHost;

namespace i2c {

struct ControlReply {
    uint8_t status = 255;
    std::vector<uint8_t> data;   // the data bytes that arrived
    bool ok() const { return status == 0; }
};

ControlReply exchange(ChipHost& host, const std::vector<uint8_t>& packet, int dataBytes,
                      uint8_t shortSendStatus = 255, uint8_t failStatus = 255);

} // namespace i2c
