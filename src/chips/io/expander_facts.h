#pragma once
// What the I/O expander windows and their Device-menu launchers know of the
// chips, written once: address lists, register tables, initial texts,
// masks. The windows build their controls from these tables and the
// launchers copy the lists from here; the simulated chips keep their own
// facts, so a wrong entry here shows up as a failing test.

#include <QStringList>

#include <array>
#include <cstdint>

namespace i2c {

// ---- address lists: "0x" plus two upper-case hex digits, ascending by 2 ----

// Quasi-bidirectional expanders (the launchers copy them into cmbAddress).
const QStringList& PCA9670AddressList();   // 64: PCA9670, PCA9674
const QStringList& PCA9672AddressList();   // 16
const QStringList& PCA9674AAddressList();  // 62: skips 0xF8, the Device ID address
const QStringList& PCF8574AddressList();   // 8: PCF8574, PCA8574
const QStringList& PCF8574AAddressList();  // 8: PCF8574A, PCA8574A
const QStringList& PCA9671AddressList();   // 64: PCA9671, PCA9675
const QStringList& PCA9673AddressList();   // 16
const QStringList& PCF8575AddressList();   // 8: PCF8575, PCA8575

const QStringList& PCA9554AddressList();   // 20: 0x40-0x4E, 0x70-0x7E, 0xE0-0xE6
const QStringList& PCA9555AddressList();   // 12: 0x40-0x4E, 0xE8-0xEE
const QStringList& PCA9574AddressList();   // 2: 0x40, 0x42
const QStringList& PCA9502AddressList();   // 16: 0x90-0xAE
const QStringList& PCA9575AddressList();   // 16: 0x40-0x5E
const QStringList& PCA9698AddressList();   // 64: as PCA9670AddressList
// The list the PCA9505 and PCA9506 items put into the 40-bit window.
const QStringList& PCA9505AddressList();   // 8: 0x40-0x4E

// ---- register arrays --------------------------------------------------------

// One register of the PCA9574 (register n) and of the PCA9575, whose
// register n is the byte pair 2n, 2n + 1 with the same texts.
struct ArrayRegister {
    const char* title;     // text above the edit
    const char* initial;   // the edit's text at start
    char letter;           // items "I0.7" ... (PCA9575: "I1.7" ... "I0.0")
    const char* hint;      // of the check group; nullptr: none
    uint8_t mask;          // bits a value keeps (0x03: two bits)
};
extern const std::array<ArrayRegister, 8> kPCA9574Registers;

// The PCA9502 registers, known by sub-address.
struct PCA9502Register {
    uint8_t subaddress;
    const char* title;
    const char* itemPrefix;   // "IODir" -> "IODir0.7" ... "IODir0.0"; nullptr: kIOControlItems
    const char* hint;         // nullptr: none
    uint8_t keep;             // bits the value keeps
};
extern const std::array<PCA9502Register, 4> kPCA9502Registers;
// The I/O Control items, first item (bit 7) first.
extern const std::array<const char*, 8> kIOControlItems;

} // namespace i2c
