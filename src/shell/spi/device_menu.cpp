/*
 * Builds the SPI program's Device menu table once, from a memory array and a flash array. The
 * table has a top-level EEPROM / Flash submenu holding every memory row, with separators between
 * groups, then the flash rows, then a Universal Modes submenu with one Expert item. Each memory
 * row becomes a launcher entry whose presets set grid row counts, caption, size label, page-size
 * choice and the fill and copy fields. The flash rows share one window class and handler and
 * differ in size. deviceMenuTable caches the result, and findDeviceMenuEntry searches it by
 * component name.
 */
#include "shell/spi/device_menu.h"

namespace spi {

namespace {

using namespace presets;
using P = LauncherPreset;

// Every memory, flash and separator row uses this path, which matches the caption of the submenu
// created first in buildTable.
const QStringList kPath{QStringLiteral("EEPROM / Flash")};

// This picks the window class, which grids get sized and which start routine memoryEntry invokes.
enum class Grid { Small, EEPROM, EEPROM3sa };

// One memory item: caption, window and the launcher's field texts. A null
// text leaves the field as the window set it up; a length of 0 sets no limit.
struct Field {
    const char* text;
    int maxLength;
};

// In the rows that have them, fillTo is the last address in hex, copyEnd is the last byte of the
// first half and copyTarget is the first byte of the second half. For mnu1K, 128 bytes give 7F, 3F
// and 40.
struct MemoryRow {
    const char* name;
    const char* caption;
    const char* handler;
    Grid grid;
    const char* windowCaption;
    int size;
    // A value of 0 or more is the index chosen in cmbPageSize.
    int pageEntry;  // -1: the window's own choice
    Field fillFrom, fillTo, copyStart, copyEnd, copyTarget;
};

// This sets neither a limit nor a text, so the 3sa rows leave their copy fields as they are.
constexpr Field none{nullptr, 0};

// The memory items, in menu order.
const MemoryRow kMemoryRows[] = {
    {"mnu16Byte", "16 x 8 (128 bit)", "mnu16BClick", Grid::Small, "16 Byte (128 bit) EEPROM", 16, 0,
     {"0", 1}, {"F", 1}, {"0", 1}, {"7", 1}, {"8", 1}},
    {"mnu1K", "128 x 8 (1 kb)", "mnu1KClick", Grid::Small, "128 Byte (1024 bit) EEPROM", 128, 1,
     {"00", 2}, {"7F", 2}, {"00", 2}, {"3F", 2}, {"40", 2}},
    {"mnu2K", "256 x 8 (2 kb)", "mnu2KClick", Grid::Small, "256 Byte (2048 bit) EEPROM", 256, 0,
     {"00", 2}, {"FF", 2}, {"00", 2}, {"7F", 2}, {"80", 2}},
    {"mnu4K", "512 x 8 (4 kb)", "mnu4KClick", Grid::Small, "512 Byte (4096 bit) EEPROM", 512, 1,
     {"000", 3}, {"1FF", 3}, {"000", 3}, {"0FF", 3}, {"100", 3}},
    {"mnu8K", "1k x 8 (8 kb)", "mnu8KClick", Grid::EEPROM, "1024 Byte (8192 bit) EEPROM", 1024, 1,
     {"000", 3}, {"3FF", 3}, {"000", 3}, {"1FF", 3}, {"200", 3}},
    {"mnu16K", "2k x 8 (16 kb)", "mnu16KClick", Grid::EEPROM, "2048 Byte (16384 bit) EEPROM", 2048, 2,
     {"000", 3}, {"7FF", 3}, {"000", 3}, {"3FF", 3}, {"400", 3}},
    {"mnu4Kx8", "4k x 8 (32 kb)", "mnu4Kx8Click", Grid::EEPROM, "4096 Byte (32768 bit) EEPROM", 4096, -1,
     {nullptr, 3}, {"FFF", 3}, {"000", 3}, {"7FF", 4}, {"800", 3}},
    {"mnu8Kx8", "8k x 8 (64 kb)", "mnu8Kx8Click", Grid::EEPROM, "8192 Byte (64K bit) EEPROM", 8192, -1,
     {nullptr, 4}, {"1FFF", 4}, {"0000", 4}, {"FFF", 4}, {"1000", 4}},
    {"mnu16Kx8", "16k x 8 (128 kb)", "mnu16Kx8Click", Grid::EEPROM, "16384 Byte (128K bit) EEPROM", 16384, -1,
     {nullptr, 4}, {"3FFF", 4}, {"0000", 4}, {"1FFF", 4}, {"2000", 4}},
    {"mnu32Kx8", "32k x 8 (256 kb)", "mnu32Kx8Click", Grid::EEPROM, "32768 Byte (256K bit) EEPROM", 32768, -1,
     {nullptr, 4}, {"7FFF", 4}, {"0000", 4}, {"3FFF", 4}, {"4000", 4}},
    {"mnu64Kx8", "64k x 8 (512 kb)", "mnu64Kx8Click", Grid::EEPROM, "65536 Byte (512K bit) EEPROM", 65536, -1,
     {nullptr, 4}, {"FFFF", 4}, {"0000", 4}, {"7FFF", 4}, {"8000", 4}},
    {"mnu128k", "128k x 8 (1 Mb)", "mnu128kClick", Grid::EEPROM3sa, "128k Byte (1M bit)", 131072, -1,
     {nullptr, 5}, {"1FFFF", 5}, none, none, none},
    {"mnu256k", "256k x 8 (2 Mb)", "mnu256kClick", Grid::EEPROM3sa, "256k Byte (2M bit)", 262144, -1,
     {nullptr, 5}, {"3FFFF", 5}, none, none, none},
    {"mnu512k", "512k x 8 (4 Mb)", "mnu512kClick", Grid::EEPROM3sa, "512k Byte (4M bit)", 524288, -1,
     {nullptr, 5}, {"7FFFF", 5}, none, none, none},
    {"mnu1M", "1M x 8 (8 Mb)", "mnu1MClick", Grid::EEPROM3sa, "1M Byte (8M bit)", 1048576, -1,
     {nullptr, 5}, {"FFFFF", 5}, none, none, none},
};

// The flash items: component name, caption, Tag.
struct FlashRow {
    const char* name;
    const char* caption;
    // The tag is the size in units of 1048576 bytes and picks the size label text.
    int tag;
};
const FlashRow kFlashRows[] = {
    {"mnu2M", "2M x 8 (16 Mb)", 2},
    {"mnu4M", "4M x 8 (32 Mb)", 4},
    {"N8Mx864Mb1", "8M x 8 (64 Mb)", 8},
    {"N16Mx8128Mb1", "16M x 8 (128 Mb)", 16},
};

// The table texts are plain ASCII, so the Latin-1 conversion keeps them as written.
QString S(const char* s) { return QString::fromLatin1(s); }

// A field may get a limit, a text, both or neither. A null text with a limit, as in the larger
// rows' fillFrom, caps the length and keeps the window's own text.
void addField(std::vector<P>& p, const char* control, const Field& f)
{
    if (f.maxLength > 0)
        p.push_back(maxLength(S(control), f.maxLength));
    if (f.text)
        p.push_back(editText(S(control), S(f.text), Before));
}

// rows is size / 16, and each grid gets one row more than that: 1024 bytes give 64 + 1 = 65 grid
// rows.
DeviceMenuEntry memoryEntry(const MemoryRow& r)
{
    DeviceMenuEntry e;
    e.path = kPath;
    e.caption = S(r.caption);
    e.componentName = S(r.name);
    e.handler = S(r.handler);
    e.kind = LaunchKind::New;
    e.memorySize = r.size;
    e.openSize = OpenSize::Maximized;
    const int rows = r.size / 16;
    std::vector<P>& p = e.presets;
    switch (r.grid) {
    case Grid::Small:
        e.windowClass = QStringLiteral("TfrmSmallEE");
        e.formVariable = QStringLiteral("frmSmallEE");
        p.push_back(gridRows(QStringLiteral("stgMemory"), rows + 1));
        p.push_back(gridRows(QStringLiteral("stgText"), rows + 1));
        p.push_back(invoke(QStringLiteral("FillGrids"), Before));
        break;
    case Grid::EEPROM:
        e.windowClass = QStringLiteral("TfrmEEPROM");
        e.formVariable = QStringLiteral("frmEEPROM");
        p.push_back(gridRows(QStringLiteral("stgMemory"), rows + 1));
        p.push_back(gridRows(QStringLiteral("stgText"), rows + 1));
        // Among the EEPROM rows, the 1k and 2k rows get FillGrids, and the 4k rows and larger get
        // EEStart.
        p.push_back(invoke(r.size >= 4096 ? QStringLiteral("EEStart") : QStringLiteral("FillGrids"), Before));
        break;
    case Grid::EEPROM3sa:
        e.windowClass = QStringLiteral("Tfrm3saEEPROM");
        e.formVariable = QStringLiteral("frm3saEEPROM");
        // Only the memory grid is sized for these windows; no text grid preset is added.
        p.push_back(gridRows(QStringLiteral("stgMemory"), rows + 1));
        p.push_back(invoke(QStringLiteral("EE3saStart"), Before));
        break;
    }
    p.push_back(caption(S(r.windowCaption)));
    p.push_back(labelText(QStringLiteral("lblDeviceSize"), QString::number(r.size), Before));
    if (r.pageEntry >= 0)
        p.push_back(comboItem(QStringLiteral("cmbPageSize"), r.pageEntry, Before));
    addField(p, "edtFrom", r.fillFrom);
    addField(p, "edtTo", r.fillTo);
    addField(p, "edtCopyStart", r.copyStart);
    addField(p, "edtCopyEnd", r.copyEnd);
    addField(p, "edtTargetStart", r.copyTarget);
    // Only the 8k x 8 row also sets the word address label to 0000.
    if (QLatin1String(r.name) == QLatin1String("mnu8Kx8"))
        p.push_back(labelText(QStringLiteral("lblWordAddress"), QStringLiteral("0000"), Before));
    return e;
}

DeviceMenuEntry flashEntry(const FlashRow& r)
{
    DeviceMenuEntry e;
    e.path = kPath;
    e.caption = S(r.caption);
    e.componentName = S(r.name);
    // All four flash items share this handler and window, and memorySize tells them apart: tag 8
    // gives 8 * 1048576 = 8388608 bytes.
    e.handler = QStringLiteral("mnuMClick");
    e.windowClass = QStringLiteral("TfrmLargeFlash");
    e.formVariable = QStringLiteral("frmLargeFlash");
    e.kind = LaunchKind::New;
    e.memorySize = r.tag * 1048576;
    e.openSize = OpenSize::Maximized;
    // The size goes in once the window shows.
    e.presets.push_back(labelText(QStringLiteral("lblDeviceSize"), flashSizeText(r.tag), After));
    return e;
}

// An empty path puts the submenu at the top level of the Device menu.
DeviceMenuEntry submenu(const QString& caption, const QString& name, const QStringList& path = {})
{
    DeviceMenuEntry e;
    e.type = DeviceMenuEntry::Type::Submenu;
    e.caption = caption;
    e.componentName = name;
    e.path = path;
    return e;
}

DeviceMenuEntry separator(const QString& name)
{
    DeviceMenuEntry e;
    e.type = DeviceMenuEntry::Type::Separator;
    // Separators only ever sit inside the EEPROM / Flash submenu.
    e.path = kPath;
    e.componentName = name;
    return e;
}

std::vector<DeviceMenuEntry> buildTable()
{
    std::vector<DeviceMenuEntry> t;
    t.push_back(submenu(QStringLiteral("EEPROM / Flash"), QStringLiteral("mnuEEPROMFlash")));
    int n = 0;
    for (const MemoryRow& r : kMemoryRows) {
        t.push_back(memoryEntry(r));
        // Groups: one-byte addresses, two-byte addresses, three-byte addresses.
        const QLatin1String name(r.name);
        // ++n names them mnuEEPROMSeparator1 to 3; the third comes after mnu1M and so sits between
        // the last EEPROM row and the flash rows.
        if (name == QLatin1String("mnu4K") || name == QLatin1String("mnu64Kx8") || name == QLatin1String("mnu1M"))
            t.push_back(separator(QStringLiteral("mnuEEPROMSeparator%1").arg(++n)));
    }
    for (const FlashRow& r : kFlashRows)
        t.push_back(flashEntry(r));

    t.push_back(submenu(QStringLiteral("Universal Modes"), QStringLiteral("mnuUniversal")));
    // The Expert item is a Single launch, unlike the New launches of the memory and flash rows.
    DeviceMenuEntry expert;
    expert.path = QStringList{QStringLiteral("Universal Modes")};
    expert.caption = QStringLiteral("Expert");
    expert.componentName = QStringLiteral("mnuExpert");
    expert.handler = QStringLiteral("mnuExpertClick");
    expert.windowClass = QStringLiteral("TfrmMessage");
    expert.formVariable = QStringLiteral("frmMessage");
    expert.kind = LaunchKind::Single;
    expert.openSize = OpenSize::Maximized;
    expert.presets.push_back(hide(QStringLiteral("tlbTriggerIn")));
    // Hidden after showing: the window builds its tool bars as it shows.
    expert.presets.back().when = After;
    t.push_back(expert);
    return t;
}

} // namespace

// This gives the decimal byte count matching memorySize for the four tags used; any other tag
// gives an empty string.
QString flashSizeText(int tag)
{
    switch (tag) {
    case 2: return QStringLiteral("2097152");
    case 4: return QStringLiteral("4194304");
    case 8: return QStringLiteral("8388608");
    case 16: return QStringLiteral("16777216");
    default: return {};
    }
}

const std::vector<DeviceMenuEntry>& deviceMenuTable()
{
    // The table is built on the first call, with thread-safe static initialisation, and never
    // changed afterwards, so references and pointers into it stay valid.
    static const std::vector<DeviceMenuEntry> table = buildTable();
    return table;
}

const DeviceMenuEntry* findDeviceMenuEntry(const QString& componentName)
{
    // The search itself is done by the global overload over this table.
    return ::findDeviceMenuEntry(deviceMenuTable(), componentName);
}

} // namespace spi
