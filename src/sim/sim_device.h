#pragma once
// What a simulated USB adapter offers to the kit's Sim backend. The Sim
// backend maps the outcomes onto kit status codes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

enum class Outcome {
    Ok,
    Timeout,   // nothing (more) to read
    Stall,     // wrong pipe or unsupported request
    Io,        // injected failure
};

struct Transfer {
    Outcome outcome = Outcome::Ok;
    size_t count = 0;
};

class SimDevice {
public:
    virtual ~SimDevice() = default;
    // One whole OUT transfer.
    virtual Transfer bulkOut(uint8_t pipe, std::span<const uint8_t> data) = 0;
    // One IN transfer into a buffer of data.size() bytes (the Sim backend
    // already rounded it up to whole 64-byte packets).
    virtual Transfer bulkIn(uint8_t pipe, std::span<uint8_t> data) = 0;
    // Control IN with its 8 setup bytes as on the wire.
    virtual Transfer controlIn(std::span<const uint8_t, 8> setup, std::span<uint8_t> data) = 0;
};

} // namespace sim
