/*
 * Builds the device menu as one flat, ordered list of DeviceMenuEntry rows and serves it through
 * three public functions. TableBuilder records submenus, separators and launcher items, and keeps
 * a stack of open submenu captions so that each row carries the path of the submenus it sits in;
 * its begin and end calls must pair. Memory items come from the EEPROM and RAM row tables, which
 * memoryPresets turns into preset lists, and the other launchers get preset lists built inline,
 * many of them tagged to run before or after the window is shown. buildTable runs once, on the
 * first deviceMenuTable call, and both the lookup and the QMenu builder work over that one shared
 * table.
 */
#include "shell/i2c/device_menu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QMetaProperty>
#include <QSignalBlocker>
#include <QWidget>
#include <QtDebug>

#include <initializer_list>
#include <utility>

namespace i2c {

namespace {

using P = LauncherPreset;
using When = LauncherPreset::When;
using K = LauncherPreset::Kind;
using presets::Before;
using presets::After;

// ---- preset shorthands ----------------------------------------------------

using namespace presets;

// The quasi-bidirectional expanders' window gets a caption, maybe loses its
// Software Reset and Device ID groups, and gets an address list with its
// first entry selected. All before showing.
std::vector<P> quasiPresets(const QString& windowCaption, const QStringList& addresses, bool hideGroups)
{
    // The caption is the first preset in the list. The two groups are hidden only for hideGroups
    // callers, which in this file are the PCA8574, PCA8574A, PCF8574 and PCF8574A items and the
    // 16-bit PCA8575 and PCF8575 items.
    std::vector<P> p{caption(windowCaption)};
    if (hideGroups) {
        p.push_back(hide(QStringLiteral("grbSoftwareReset")));
        p.push_back(hide(QStringLiteral("grbDeviceID")));
    }
    // The list is filled before index 0 is selected, so the selection comes after the entries it
    // points into; both steps are tagged Before.
    p.push_back(comboList(QStringLiteral("cmbAddress"), addresses, Before));
    p.push_back(comboItem(QStringLiteral("cmbAddress"), 0, Before));
    return p;
}

// ---- memory rows ----------------------------------------------------------

enum class GridStart { FillGrids, EEStart, RAMStart };

// One memory menu item. The rows are written positionally as aggregates, so every row in
// eepromRows and ramRows must give its values in this field order, and a new field needs a value
// in every row.
struct MemoryRow {
    // Menu text of the item.
    const char* caption;
    // Click handler name. It must end in Click, because TableBuilder::memory chops those five
    // characters off to get the component name.
    const char* handler;
    // Window class. TfrmSmallEE and TfrmSmallRAM make memoryPresets use the edits edtFrom and
    // edtTo; every other class uses edtFillFrom and edtFillTo.
    const char* windowClass;
    // Size in bytes. It is shown in lblDeviceSize and sets the grid row count.
    int size;
    const char* windowCaption;  // nullptr: the launcher sets none
    const char* fillFrom;       // nullptr: kept, only its length is set
    const char* fillTo;
    // Texts for edtCopyStart, edtCopyEnd and edtTargetStart, set before showing.
    const char* copyStart;
    const char* copyEnd;
    const char* copyTarget;
    int length;                 // of all five edits ...
    int copyEndLength;          // ... except the copy end
    bool pageSize;              // cmbPageSize item 1 ("8")
    QStringList addresses;      // cmbAddress, first selected
    // When true, the address list and its selection are applied after the window is shown instead
    // of before.
    bool addressesAfterShow;
    // Picks the window method that fills the grids: FillGrids, EEStart or RAMStart.
    GridStart start;
    // When true, that method runs after showing; only the 64K EEPROM row sets it.
    bool startAfterShow;
    bool split;                 // chbSplit made visible after showing
    bool wordAddress;           // lblWordAddress "0000"
    bool onlyGrids;             // PCA34C02: steps 1 to 3 only, its own row count
};

// Turns one memory row into its window's preset list, in this order: caption, grid row counts,
// grid start method, size label, edit lengths, edit texts, then the optional page size, word
// address, address list and split box.
std::vector<P> memoryPresets(const MemoryRow& r)
{
    std::vector<P> p;
    const QString cls = QLatin1String(r.windowClass);
    // Only these two classes use the short edit names chosen below.
    const bool small = cls == QLatin1String("TfrmSmallEE") || cls == QLatin1String("TfrmSmallRAM");
    // Maps the enum to the method name passed to invoke; any value other than EEStart or RAMStart
    // falls back to FillGrids.
    const QString method = r.start == GridStart::EEStart    ? QStringLiteral("EEStart")
                           : r.start == GridStart::RAMStart ? QStringLiteral("RAMStart")
                                                            : QStringLiteral("FillGrids");
    // The PCA34C02 row gets only the grid start call, before showing. The row's caption, edit
    // texts and other fields are not used.
    if (r.onlyGrids) {
        p.push_back(invoke(method, Before));
        return p;
    }
    if (r.windowCaption)
        p.push_back(caption(QString::fromUtf8(r.windowCaption)));
    // Both grids get one row per 16 bytes plus one: 16 bytes gives 2 rows, 4096 gives 257 and
    // 65536 gives 4097. Every size in the tables is a multiple of 16, so the integer division
    // drops nothing.
    p.push_back(gridRows(QStringLiteral("stgMemory"), r.size / 16 + 1));
    p.push_back(gridRows(QStringLiteral("stgText"), r.size / 16 + 1));
    // The start method is queued after the grid sizes, and runs before showing unless
    // startAfterShow is set.
    p.push_back(invoke(method, r.startAfterShow ? After : Before));
    p.push_back(labelText(QStringLiteral("lblDeviceSize"), QString::number(r.size), Before));

    // Example: a TfrmSmallEE row writes to edtFrom and edtTo, while a TfrmEEPROM row writes to
    // edtFillFrom and edtFillTo.
    const QString from = small ? QStringLiteral("edtFrom") : QStringLiteral("edtFillFrom");
    const QString to = small ? QStringLiteral("edtTo") : QStringLiteral("edtFillTo");
    // Lengths first, so that the texts set next are never cut.
    p.push_back(maxLength(from, r.length));
    p.push_back(maxLength(to, r.length));
    p.push_back(maxLength(QStringLiteral("edtCopyStart"), r.length));
    // The copy end has its own length. In the 4K rows it is 4 while the other edits are 3; in
    // every other row the two lengths match.
    p.push_back(maxLength(QStringLiteral("edtCopyEnd"), r.copyEndLength));
    p.push_back(maxLength(QStringLiteral("edtTargetStart"), r.length));
    // Null in every TfrmEEPROM and TfrmLargeRAM row; those rows still get their fill-to and copy
    // texts below.
    if (r.fillFrom)
        p.push_back(editText(from, QLatin1String(r.fillFrom), Before));
    // fillTo is not checked for null, so every row that reaches this point must supply it; all of
    // them do.
    p.push_back(editText(to, QLatin1String(r.fillTo), Before));
    p.push_back(editText(QStringLiteral("edtCopyStart"), QLatin1String(r.copyStart), Before));
    p.push_back(editText(QStringLiteral("edtCopyEnd"), QLatin1String(r.copyEnd), Before));
    p.push_back(editText(QStringLiteral("edtTargetStart"), QLatin1String(r.copyTarget), Before));
    // Selects item 1 of cmbPageSize. In the tables, only the TfrmSmallEE rows set pageSize; the
    // PCA24S08 row and all RAM rows leave it false.
    if (r.pageSize)
        p.push_back(comboItem(QStringLiteral("cmbPageSize"), 1, Before));
    // Only the 8K EEPROM row and the 8K RAM row set wordAddress.
    if (r.wordAddress)
        p.push_back(labelText(QStringLiteral("lblWordAddress"), QStringLiteral("0000"), Before));
    // Rows with an empty address list leave cmbAddress untouched. The list goes in before the
    // selection of item 0, and both use the same Before/After timing.
    if (!r.addresses.isEmpty()) {
        const When w = r.addressesAfterShow ? After : Before;
        p.push_back(comboList(QStringLiteral("cmbAddress"), r.addresses, w));
        p.push_back(comboItem(QStringLiteral("cmbAddress"), 0, w));
    }
    // Only the 64K EEPROM row makes chbSplit visible, and it does so after showing.
    if (r.split)
        p.push_back(show(QStringLiteral("chbSplit"), After));
    return p;
}

// Address lists shared by several rows. Each row stores its own QStringList value, copied from
// these.
const QStringList kA0toAC{QStringLiteral("A0"), QStringLiteral("A4"), QStringLiteral("A8"), QStringLiteral("AC")};
const QStringList kA0A8{QStringLiteral("A0"), QStringLiteral("A8")};
const QStringList kA0{QStringLiteral("A0")};

// Built anew on each call and consumed by the loop in buildTable. The row order here is the order
// of the items in the EEPROM submenu.
std::vector<MemoryRow> eepromRows()
{
    using G = GridStart;
    return {
        {"16 x 8 (128 bit)", "mnu16BClick", "TfrmSmallEE", 16, "16 Byte (128 bit) EEPROM",
         "0", "F", "0", "7", "8", 1, 1, true, {}, false, G::FillGrids, false, false, false, false},
        {"128 x 8 (1K bit)", "mnu1KClick", "TfrmSmallEE", 128, "128 Byte (1024 bit) EEPROM",
         "00", "7F", "00", "3F", "40", 2, 2, true, {}, false, G::FillGrids, false, false, false, false},
        {"256 x 8 (2K bit)", "mnu2KClick", "TfrmSmallEE", 256, "256 Byte (2048 bit) EEPROM",
         "00", "FF", "00", "7F", "80", 2, 2, true, {}, false, G::FillGrids, false, false, false, false},
        {"PCA34C02 (2K bit)", "mnuPCA34C02Click", "TfrmPCA34C02", 256, nullptr,
         nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, false, {}, false, G::FillGrids, false, false, false, true},
        {"512 x 8 (4K bit)", "mnu4KClick", "TfrmSmallEE", 512, "512 Byte (4096 bit) EEPROM",
         "000", "1FF", "000", "0FF", "100", 3, 3, true, kA0toAC, true, G::FillGrids, false, false, false, false},
        {"1K x 8 (8K bit)", "mnu8KClick", "TfrmSmallEE", 1024, "1024 Byte (8192 bit) EEPROM",
         "000", "3FF", "000", "1FF", "200", 3, 3, true, kA0A8, false, G::FillGrids, false, false, false, false},
        {"PCA24S08  1k x 8 with access protection", "mnuPCA24S08Click", "Tfrm24S08", 1024,
         "1024 Byte (8192 bit) EEPROM with access protection",
         "000", "3FF", "000", "1FF", "200", 3, 3, false, {}, false, G::FillGrids, false, false, false, false},
        {"2K x 8 (16K bit)", "mnu16KClick", "TfrmSmallEE", 2048, "2048 Byte (16384 bit) EEPROM",
         "000", "7FF", "000", "3FF", "400", 3, 3, true, kA0, false, G::FillGrids, false, false, false, false},
        {"4K x 8 (32K bit)", "mnu4Kx8Click", "TfrmEEPROM", 4096, "4096 Byte (32768 bit) EEPROM",
         nullptr, "FFF", "000", "7FF", "800", 3, 4, false, {}, false, G::EEStart, false, false, false, false},
        {"8K x 8 (64K bit)", "mnu8Kx8Click", "TfrmEEPROM", 8192, "8192 Byte (64K bit) EEPROM",
         nullptr, "1FFF", "0000", "FFF", "1000", 4, 4, false, {}, false, G::EEStart, false, false, true, false},
        {"16K x 8 (128K bit)", "mnu16Kx8Click", "TfrmEEPROM", 16384, "16384 Byte (128K bit) EEPROM",
         nullptr, "3FFF", "0000", "1FFF", "2000", 4, 4, false, {}, false, G::EEStart, false, false, false, false},
        {"32K x 8 (256K bit)", "mnu32Kx8Click", "TfrmEEPROM", 32768, "32768 Byte (256K bit) EEPROM",
         nullptr, "7FFF", "0000", "3FFF", "4000", 4, 4, false, {}, false, G::EEStart, false, false, false, false},
        // Shown first, then EEStart; only this size offers the split view.
        {"64K x 8 (512K bit)", "mnu64Kx8Click", "TfrmEEPROM", 65536, "65536 Byte (512K bit) EEPROM",
         nullptr, "FFFF", "0000", "7FFF", "8000", 4, 4, false, {}, false, G::EEStart, true, true, false, false},
    };
}

// Same layout as eepromRows, for the RAM / FRAM submenu. pageSize is false in every row, and the
// sizes from 4K up use TfrmLargeRAM with RAMStart, where the EEPROM table uses TfrmEEPROM with
// EEStart.
std::vector<MemoryRow> ramRows()
{
    using G = GridStart;
    return {
        {"16 x 8 (128 bit)", "mnuRAM_128_bitClick", "TfrmSmallRAM", 16, "16 Byte (128 bit) RAM / FRAM",
         "0", "F", "0", "7", "8", 1, 1, false, {}, false, G::FillGrids, false, false, false, false},
        {"128 x 8 (1K bit)", "mnuRAM_1K_bitClick", "TfrmSmallRAM", 128, "128 Byte (1024 bit) RAM / FRAM",
         "00", "7F", "00", "3F", "40", 2, 2, false, {}, false, G::FillGrids, false, false, false, false},
        {"256 x 8 (2K bit)", "mnuRAM_2K_bitClick", "TfrmSmallRAM", 256, "256 Byte (2048 bit) RAM / FRAM",
         "00", "FF", "00", "7F", "80", 2, 2, false, {}, false, G::FillGrids, false, false, false, false},
        {"512 x 8 (4K bit)", "mnuRAM_4K_bitClick", "TfrmSmallRAM", 512, "512 Byte (4096 bit) RAM / FRAM",
         "000", "1FF", "000", "0FF", "100", 3, 3, false, kA0toAC, true, G::FillGrids, false, false, false, false},
        {"1K x 8 (8K bit)", "mnuRAM_8K_bitClick", "TfrmSmallRAM", 1024, "1024 Byte (8192 bit) RAM / FRAM",
         "000", "3FF", "000", "1FF", "200", 3, 3, false, kA0A8, true, G::FillGrids, false, false, false, false},
        {"2K x 8 (16K bit)", "mnuRAM_16K_bitClick", "TfrmSmallRAM", 2048, "2048 Byte (16384 bit) RAM / FRAM",
         "000", "7FF", "000", "3FF", "400", 3, 3, false, kA0, false, G::FillGrids, false, false, false, false},
        {"4K x 8 (32K bit)", "mnuRAM_32K_bitClick", "TfrmLargeRAM", 4096, "4096 Byte (32768 bit) RAM / FRAM",
         nullptr, "FFF", "000", "7FF", "800", 3, 4, false, {}, false, G::RAMStart, false, false, false, false},
        {"8K x 8 (64K bit)", "mnuRAM_64K_bitClick", "TfrmLargeRAM", 8192, "8192 Byte (64K bit) RAM / FRAM",
         nullptr, "1FFF", "0000", "FFF", "1000", 4, 4, false, {}, false, G::RAMStart, false, false, true, false},
        {"16K x 8 (128K bit)", "mnuRAM_128K_bitClick", "TfrmLargeRAM", 16384, "16384 Byte (128K bit) RAM / FRAM",
         nullptr, "3FFF", "0000", "1FFF", "2000", 4, 4, false, {}, false, G::RAMStart, false, false, false, false},
        {"32K x 8 (256K bit)", "mnuRAM_256K_bitClick", "TfrmLargeRAM", 32768, "32768 Byte (256K bit) RAM / FRAM",
         nullptr, "7FFF", "0000", "3FFF", "4000", 4, 4, false, {}, false, G::RAMStart, false, false, false, false},
        {"64K x 8 (512K bit)", "mnuRAM_512K_bitClick", "TfrmLargeRAM", 65536, "65536 Byte (512K bit) RAM / FRAM",
         nullptr, "FFFF", "0000", "7FFF", "8000", 4, 4, false, {}, false, G::RAMStart, false, false, false, false},
    };
}

// ---- opening size -----------------------------------------------------------

// Windows that open maximised: those whose own description says so, and
// those described as differences of such a window (the register windows
// after the PCA9536's, the blinkers after the PCA9551's, the PWM drivers
// after the PCA9634's, the memory windows after the template), and the
// sensor and LED windows that say nothing but sit in a maximised family.
// The others open at their own size.
OpenSize openSizeOf(const QString& windowClass)
{
    // Built once, on the first call, and searched once for every launcher item as the table is
    // built.
    static const QStringList maximized{
        // memory windows
        QStringLiteral("TfrmSmallEE"), QStringLiteral("TfrmSmallRAM"), QStringLiteral("TfrmPCA34C02"),
        QStringLiteral("Tfrm24S08"), QStringLiteral("TfrmEEPROM"), QStringLiteral("TfrmLargeRAM"),
        // register windows
        QStringLiteral("TfrmPCA9536"), QStringLiteral("TfrmPCA9554"), QStringLiteral("TfrmPCA9555"),
        QStringLiteral("TfrmPCA9670"), QStringLiteral("TfrmPCA9671"), QStringLiteral("TfrmPCA9543"),
        QStringLiteral("TfrmPCA954x"), QStringLiteral("TfrmPCA9541"), QStringLiteral("TfrmPCA9502"),
        QStringLiteral("TfrmPCA9574"), QStringLiteral("TfrmPCA9575"), QStringLiteral("TfrmPCA9556"),
        QStringLiteral("TfrmPCAL9555A"), QStringLiteral("TfrmPCAL9538A"), QStringLiteral("TfrmPCAL6524"),
        // LED windows
        QStringLiteral("TfrmPCA9551"), QStringLiteral("TfrmPCA9550"), QStringLiteral("TfrmPCA9553"),
        QStringLiteral("TfrmPCA9530"), QStringLiteral("TfrmPCA9531"), QStringLiteral("TfrmPCA9533"),
        QStringLiteral("TfrmPCA9532"), QStringLiteral("TfrmPCA9552"), QStringLiteral("TfrmPCA9634"),
        QStringLiteral("TfrmPCA9633"), QStringLiteral("TfrmPCA9635"), QStringLiteral("TfrmPCA9626"),
        QStringLiteral("TfrmPCA9955A"), QStringLiteral("TfrmPCA9956A"),
        // silent about it, but as wide as their family: maximised like it,
        // so that no channel column needs scrolling at the start size
        QStringLiteral("TfrmPCA9955"), QStringLiteral("TfrmPCA9685"),
        // sensors, clock, port with EEPROM
        QStringLiteral("TfrmLM75A"), QStringLiteral("TfrmPCT2075"), QStringLiteral("TfrmPCT2022"),
        QStringLiteral("TfrmNE1617"), QStringLiteral("TfrmPCF8563"), QStringLiteral("TfrmPTN3500"),
        QStringLiteral("TfrmSA56004"), QStringLiteral("TfrmSE98"), QStringLiteral("TfrmSE97"),
        // universal modes and the adapter's slave window
        QStringLiteral("TfrmMessage"), QStringLiteral("TfrmLongI2C"), QStringLiteral("TfrmSlave"),
    };
    // An exact, case-sensitive match on the class name. TfrmPCA9698, TfrmSAA1064, TfrmPCA8550 and
    // TfrmGPIO are not listed, so their items get OpenSize::Normal.
    return maximized.contains(windowClass) ? OpenSize::Maximized : OpenSize::Normal;
}

// ---- table builder --------------------------------------------------------

class TableBuilder {
public:
    // Records a submenu row whose path is that of its parent, then pushes its caption so that
    // every row added before the matching end() lies inside it. A hidden submenu is still
    // recorded, with visible set to false; name stays empty unless given.
    void begin(const QString& caption, bool visible = true, const QString& name = {})
    {
        DeviceMenuEntry e;
        e.type = DeviceMenuEntry::Type::Submenu;
        e.path = path_;
        e.caption = caption;
        e.componentName = name;
        e.visible = visible;
        // The row is stored before the caption joins path_, so the submenu's own path excludes
        // itself.
        rows_.push_back(std::move(e));
        path_ << caption;
    }
    // Pops the innermost open submenu. Every end() must pair with an earlier begin(); with no
    // submenu open there is nothing to remove.
    void end() { path_.removeLast(); }

    // A separator carries only the current path and its component name, with no caption.
    void separator(const QString& name)
    {
        DeviceMenuEntry e;
        e.type = DeviceMenuEntry::Type::Separator;
        e.path = path_;
        e.componentName = name;
        rows_.push_back(std::move(e));
    }

    // A launcher item. The form variable is the class name without its
    // leading "T" unless given.
    DeviceMenuEntry& item(const QString& caption, const QString& name, const QString& handler,
                          const QString& windowClass, LaunchKind kind,
                          std::vector<P> presets = {}, const QString& formVariable = {})
    {
        DeviceMenuEntry e;
        e.type = DeviceMenuEntry::Type::Item;
        e.path = path_;
        e.caption = caption;
        e.componentName = name;
        e.handler = handler;
        e.windowClass = windowClass;
        // Example: TfrmPCA9536 gives frmPCA9536.
        e.formVariable = formVariable.isEmpty() ? windowClass.mid(1) : formVariable;
        e.kind = kind;
        // The open size is always derived from the class through openSizeOf and is never passed
        // in.
        e.openSize = openSizeOf(windowClass);
        // Every launcher starts with this flag set. The GPIO and Slave items clear it afterwards
        // through the returned reference.
        e.callsEnableMenus = true;
        // presets arrives by value, so a list shared across items, such as pca9543, is copied for
        // each call and then moved into the row.
        e.presets = std::move(presets);
        rows_.push_back(std::move(e));
        // The reference stays valid only until the next row is pushed, because push_back may move
        // the vector's storage.
        return rows_.back();
    }

    // An item whose click handler is empty.
    void emptyItem(const QString& caption, const QString& name, const QString& handler)
    {
        // An empty-handler item has no window class, form variable or presets, and its kind is
        // LaunchKind::None. openSize and callsEnableMenus keep the DeviceMenuEntry defaults.
        DeviceMenuEntry e;
        e.type = DeviceMenuEntry::Type::Item;
        e.path = path_;
        e.caption = caption;
        e.componentName = name;
        e.handler = handler;
        e.kind = LaunchKind::None;
        rows_.push_back(std::move(e));
    }

    void memory(const MemoryRow& r)
    {
        // Memory items are named after their handlers.
        QString handler = QLatin1String(r.handler);
        // Drops the five characters of Click: mnu16BClick becomes mnu16B, and mnuRAM_1K_bitClick
        // becomes mnuRAM_1K_bit.
        QString name = handler.chopped(int(qstrlen("Click")));
        // Every memory item is built with LaunchKind::New and its own preset list from
        // memoryPresets.
        DeviceMenuEntry& e = item(QString::fromUtf8(r.caption), name, handler, QLatin1String(r.windowClass),
                                  LaunchKind::New, memoryPresets(r));
        // Set through the reference right away, before any other row is pushed, while the
        // reference is still valid.
        e.memorySize = r.size;
    }

    // Moves the rows out and leaves the builder empty, so it is called once, at the end of
    // buildTable.
    std::vector<DeviceMenuEntry> take() { return std::move(rows_); }

private:
    std::vector<DeviceMenuEntry> rows_;
    QStringList path_;
};

// Short helper that converts a UTF-8 literal. It is needed for captions with non-ASCII characters,
// such as the degree sign in the thermal items.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The order of calls below is the order of rows in the table. Each begin/end pair opens and closes
// one submenu, and the rows after the last end() sit at the top level with an empty path.
std::vector<DeviceMenuEntry> buildTable()
{
    constexpr LaunchKind Single = LaunchKind::Single;
    constexpr LaunchKind New = LaunchKind::New;
    // Control names repeated by many presets below.
    const QString cmb = QStringLiteral("cmbAddress");
    const QString edt = QStringLiteral("edtAddress");
    TableBuilder t;

    // Memory windows.
    t.begin(S("EEPROM"));
    // Each row becomes a launcher whose path is the single entry EEPROM.
    for (const MemoryRow& r : eepromRows())
        t.memory(r);
    t.end();
    t.begin(S("RAM / FRAM"));
    for (const MemoryRow& r : ramRows())
        t.memory(r);
    t.end();

    // I/O expanders.
    t.begin(S("I/O Expanders"));
    t.begin(S("4-bit I/O Expanders"));
    // PCA9536 and PCA9537 share a handler and a window; only the lblAddress text set after showing
    // tells them apart.
    t.item(S("PCA9536"), S("mnuPCA9536"), S("mnuPCA9536Click"), S("TfrmPCA9536"), Single,
           {labelText(S("lblAddress"), S("0x82"), After)});
    t.item(S("PCA9537"), S("mnuPCA9537"), S("mnuPCA9536Click"), S("TfrmPCA9536"), Single,
           {labelText(S("lblAddress"), S("0x92"), After)});
    t.end();

    t.begin(S("8-bit I/O Expanders"));
    // These three share a handler and a window class and carry no presets, so apart from caption
    // and name they get the same table entry.
    t.item(S("PCA6408A"), S("mnuPCA6408"), S("mnuPCA6408Click"), S("TfrmPCAL9538A"), Single);
    t.item(S("PCAL9538"), S("mnuPCAL9538"), S("mnuPCA6408Click"), S("TfrmPCAL9538A"), Single);
    t.item(S("PCAL9554"), S("mnuPCAL9554"), S("mnuPCA6408Click"), S("TfrmPCAL9538A"), Single);
    // The PCA8574 opens the PCA9670 window class as a New launch, with its own caption and address
    // list and with the reset and ID groups hidden.
    t.item(S("PCA8574"), S("mnuPCA8574"), S("mnuPCA8574Click"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA8574 8-bit IO Expander"), PCF8574AddressList(), true));
    t.item(S("PCA8574A"), S("mnuPCA8574A"), S("mnuPCA8574AClick"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA8574A 8-bit IO Expander"), PCF8574AAddressList(), true));
    t.item(S("PCA9500"), S("mnuPCA9500"), S("mnuPCA9500Click"), S("TfrmPTN3500"), Single);
    t.item(S("PCA9501"), S("mnuPCA9501"), S("mnuPCA9500Click"), S("TfrmPTN3500"), Single);
    t.item(S("PCA9502"), S("mnuPCA9502"), S("mnuPCA9502Click"), S("TfrmPCA9502"), New);
    // One handler, told apart by the item's name; combo item first, so that
    // the explicit address wins over anything the selection sets.
    auto pca9554 = [&](int item, int address) {
        // Both presets run after showing. Example: pca9554(16, 0xE0) for the PCA9538 selects combo
        // item 16 and then sets the address 0xE0.
        return std::vector<P>{comboItem(cmb, item, After), deviceAddress(address, After)};
    };
    // PCA9534 and PCA9554A get identical presets, (8, 0x70).
    t.item(S("PCA9534"), S("mnuPCA9534"), S("mnuPCA9554Click"), S("TfrmPCA9554"), Single, pca9554(8, 0x70));
    t.item(S("PCA9538"), S("mnuPCA9538"), S("mnuPCA9554Click"), S("TfrmPCA9554"), Single, pca9554(16, 0xE0));
    t.item(S("PCA9554"), S("mnuPCA9554"), S("mnuPCA9554Click"), S("TfrmPCA9554"), Single, pca9554(0, 0x40));
    t.item(S("PCA9554A"), S("mnuPCA9554A"), S("mnuPCA9554Click"), S("TfrmPCA9554"), Single, pca9554(8, 0x70));
    t.item(S("PCA9556"), S("mnuPCA9556"), S("mnuPCA9556Click"), S("TfrmPCA9556"), Single);
    t.item(S("PCA9557"), S("mnuPCA9557"), S("mnuPCA9556Click"), S("TfrmPCA9556"), Single);
    t.item(S("PCA9574"), S("mnuPCA9574"), S("mnuPCA9574Click"), S("TfrmPCA9574"), New);
    t.item(S("PCA9670"), S("mnuPCA9670"), S("mnuPCA9670Click"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA9670 8-bit IO Expander"), PCA9670AddressList(), false));
    t.item(S("PCA9672"), S("mnuPCA9672"), S("mnuPCA9672Click"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA9672 8-bit I/O Expander"), PCA9672AddressList(), false));
    t.item(S("PCA9674"), S("mnuPCA9674"), S("mnuPCA9674Click"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA9674 8-bit I/O Expander"), PCA9670AddressList(), false));
    t.item(S("PCA9674A"), S("mnuPCA9674A"), S("mnuPCA9674AClick"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCA9674A 8-bit I/O Expander"), PCA9674AAddressList(), false));
    t.item(S("PCF8574"), S("mnuPCF8574"), S("mnuPCF8574Click"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCF8574 8-bit I/O Expander"), PCF8574AddressList(), true));
    t.item(S("PCF8574A"), S("mnuPCF8574A"), S("mnuPCF8574AClick"), S("TfrmPCA9670"), New,
           quasiPresets(S("PCF8574A 8-bit I/O Expander"), PCF8574AAddressList(), true));
    t.end();

    t.begin(S("16-bit I/O Expanders"));
    t.item(S("PCA8575"), S("mnuPCA8575"), S("mnuPCA8575Click"), S("TfrmPCA9671"), New,
           quasiPresets(S("PCA8575 16-bit I/O Expander"), PCF8575AddressList(), true));
    // Same shape and order as pca9554: the selection first, the address second.
    auto pca9555 = [&](int item, int address) {
        return std::vector<P>{comboItem(cmb, item, After), deviceAddress(address, After)};
    };
    // PCA9535 and PCA9555 get identical presets, (0, 0x40).
    t.item(S("PCA9535"), S("mnuPCA9535"), S("mnuPCA9555Click"), S("TfrmPCA9555"), Single, pca9555(0, 0x40));
    t.item(S("PCA9539"), S("mnuPCA9539"), S("mnuPCA9555Click"), S("TfrmPCA9555"), Single, pca9555(8, 0xE8));
    t.item(S("PCA9555"), S("mnuPCA9555"), S("mnuPCA9555Click"), S("TfrmPCA9555"), Single, pca9555(0, 0x40));
    t.item(S("PCA9575"), S("mnuPCA9575"), S("mnuPCA9575Click"), S("TfrmPCA9575"), New);
    t.item(S("PCA9671"), S("mnuPCA9671"), S("mnuPCA9671Click"), S("TfrmPCA9671"), New,
           quasiPresets(S("PCA9671 16-bit I/O Expander"), PCA9671AddressList(), false));
    t.item(S("PCA9673"), S("mnuPCA9673"), S("mnuPCA9673Click"), S("TfrmPCA9671"), New,
           quasiPresets(S("PCA9673 16-bit I/O Expander"), PCA9673AddressList(), false));
    t.item(S("PCA9675"), S("mnuPCA9675"), S("mnuPCA9675Click"), S("TfrmPCA9671"), New,
           quasiPresets(S("PCA9675 16-bit I/O Expander"), PCA9671AddressList(), false));
    t.item(S("PCAL6416A"), S("mnuPCAL6416A"), S("mnuPCAL9555AClick"), S("TfrmPCAL9555A"), Single);
    t.item(S("PCAL9535A"), S("mnuPCAL9535A"), S("mnuPCAL9555AClick"), S("TfrmPCAL9555A"), Single);
    t.item(S("PCAL9539A"), S("mnuPCAL9539A"), S("mnuPCAL9555AClick"), S("TfrmPCAL9555A"), Single);
    t.item(S("PCAL9555A"), S("mnuPCAL9555A"), S("mnuPCAL9555AClick"), S("TfrmPCAL9555A"), Single);
    t.item(S("PCF8575"), S("mnuPCF8575"), S("mnuPCF8575Click"), S("TfrmPCA9671"), New,
           quasiPresets(S("PCF8575 16-bit I/O Expander"), PCF8575AddressList(), true));
    t.end();

    t.begin(S("24-bit I/O Expanders"));
    t.item(S("PCAL6524"), S("mnuPCAL6524"), S("mnuPCAL6524Click"), S("TfrmPCAL6524"), Single);
    t.end();

    t.begin(S("40-bit I/O Expanders"));
    // One list shared by PCA9505 and PCA9506. It fills cmbAddress after showing and then selects
    // the first entry; PCA9698 gets neither.
    const std::vector<P> pca9505{comboList(cmb, PCA9505AddressList(), After), comboItem(cmb, 0, After)};
    t.item(S("PCA9505"), S("mnuPCA9505"), S("mnuPCA9505Click"), S("TfrmPCA9698"), Single, pca9505);
    t.item(S("PCA9506"), S("mnuPCA9506"), S("mnuPCA9505Click"), S("TfrmPCA9698"), Single, pca9505);
    t.item(S("PCA9698"), S("mnuPCA9698"), S("mnuPCA9698Click"), S("TfrmPCA9698"), Single);
    t.end();
    // Closes the outer I/O Expanders submenu; the inner ones are already closed.
    t.end();  // I/O Expanders

    // LED blinkers, dimmers and drivers.
    const std::vector<P> edtC0{editText(edt, S("C0"), After)};
    // Hides two controls on the FM+ driver windows; only the PCA9624 and PCA9622 items use it.
    const std::vector<P> fmPlusHidden{hide(S("cmbOUTNE")), hide(S("chbOUTDRV"))};
    // Appends b to a copy of a. Nested calls keep their order, so the PCA9624 list runs: caption,
    // the two hides, then the C0 address text.
    auto join = [](std::vector<P> a, const std::vector<P>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    t.begin(S("LED Blinkers and Dimmers"));
    t.begin(S("2-bit Devices"));
    t.item(S("PCA9530 LED Dimmer with 8-bit PWM"), S("mnuPCA9530"), S("mnuPCA9530Click"), S("TfrmPCA9530"), Single);
    t.item(S("PCA9550 LED Blinker with 8-bit PWM"), S("mnuPCA9550"), S("mnuPCA9550Click"), S("TfrmPCA9550"), Single);
    t.end();
    t.begin(S("4-bit Devices"));
    t.item(S("PCA9533 LED Dimmer with 8-bit PWM"), S("mnuPCA9533"), S("mnuPCA9533Click"), S("TfrmPCA9533"), Single);
    t.item(S("PCA9553 LED Blinker with 8-bit PWM"), S("mnuPCA9553"), S("mnuPCA9553Click"), S("TfrmPCA9553"), Single);
    // Both the unit byte and the address edit, so a re-click never leaves a
    // typed address on screen while the window uses 0xC0.
    const std::vector<P> pca9633{deviceAddress(0xC0, After), editText(edt, S("C0"), After)};
    // PCA9632 and PCA9633 share a handler, a window and a preset list.
    t.item(S("PCA9632 Low-power LED Driver with 8-bit PWM"), S("mnuPCA9632"), S("mnuPCA9633Click"),
           S("TfrmPCA9633"), Single, pca9633);
    t.item(S("PCA9633  LED Driver with 8-bit PWM"), S("mnuPCA9633"), S("mnuPCA9633Click"), S("TfrmPCA9633"),
           Single, pca9633);
    t.end();
    t.begin(S("8-bit Devices"));
    // Same select-then-address order as the expanders: item 0 first, then 0xC0.
    t.item(S("PCA9531 8-bit LED Dimmer with 8-bit PWM"), S("mnuPCA9531"), S("mnuPCA9531Click"), S("TfrmPCA9531"),
           Single, {comboItem(cmb, 0, After), deviceAddress(0xC0, After)});
    t.item(S("PCA9551 8-bit LED Blinker with 8-bit PWM"), S("mnuPCA9551"), S("mnuPCA9551Click"), S("TfrmPCA9551"),
           Single);
    t.item(S("PCA9624  8-bit 100mA 40V LED Driver with 8-bit PWM"), S("mnuPCA9624"), S("mnuPCA9624Click"),
           S("TfrmPCA9634"), Single, join(join({caption(S("PCA9624 8-bit FM+ LED Driver"))}, fmPlusHidden), edtC0));
    // Same window class as the PCA9624 but without the two hides, so its output controls stay
    // visible.
    t.item(S("PCA9634  8-bit LED Driver with 8-bit PWM"), S("mnuPCA9634"), S("mnuPCA9634Click"), S("TfrmPCA9634"),
           Single, join({caption(S("PCA9634 8-bit FM+ LED Driver"))}, edtC0));
    t.end();
    t.begin(S("16-bit Devices"));
    t.item(S("PCA9532  16-bit LED Dimmer with 8-bit PWM"), S("mnuPCA9532"), S("mnuPCA9532Click"), S("TfrmPCA9532"),
           Single);
    t.item(S("PCA9552 16-bit LED Blinker with 8-bit PWM"), S("mnuPCA9552"), S("mnuPCA9552Click"), S("TfrmPCA9552"),
           Single);
    // Uses the PCA9635 window class with the FM+ hides, the same pattern as the PCA9624 on the
    // 8-bit window.
    t.item(S("PCA9622  16-bit 100mA 40V LED Driver with 8-bit PWM"), S("mnuPCA9622"), S("mnuPCA9622Click"),
           S("TfrmPCA9635"), Single, join(join({caption(S("PCA9622 16-bit FM+ LED Driver"))}, fmPlusHidden), edtC0));
    t.item(S("PCA9635  16-bit LED Driver with 8-bit PWM"), S("mnuPCA9635"), S("mnuPCA9635Click"), S("TfrmPCA9635"),
           Single, join({caption(S("PCA9635 16-bit FM+ LED Driver"))}, edtC0));
    // The PCA9685 gets only the C0 address text, with no caption.
    t.item(S("PCA9685  16-channel LED Driver with 12-bit PWM"), S("mnuPCA9685"), S("mnuPCA9685Click"),
           S("TfrmPCA9685"), Single, edtC0);
    t.item(S("PCA9955 16-channel  Constant Current LED Driver"), S("mnuPCA9955"), S("mnuPCA9955Click"),
           S("TfrmPCA9955"), Single);
    // Unlike the other items in this submenu, the PCA9955A uses LaunchKind::New.
    t.item(S("PCA9955A 16-channel  Constant Current LED Driver"), S("mnuPCA9955A"), S("mnuPCA9955AClick"),
           S("TfrmPCA9955A"), New);
    t.end();
    t.begin(S("24-bit Devices"));
    t.item(S("PCA9626  100mA 40V LED Driver with 8-bit PWM"), S("mnuPCA9626"), S("mnuPCA9626Click"),
           S("TfrmPCA9626"), Single, edtC0);
    t.item(S("PCA9956A  57 mA/20 V constant current LED driver"), S("mnuPCA9956A"), S("mnuPCA9956AClick"),
           S("TfrmPCA9956A"), Single);
    t.end();
    t.begin(S("LED Driver"));
    t.item(S("SAA1064 LED Driver"), S("mnuSAA1064"), S("mnuSAA1064Click"), S("TfrmSAA1064"), Single);
    t.end();
    t.end();  // LED Blinkers and Dimmers

    t.begin(S("Master Selector (2-to-1 demux)"));
    // Selects the first cmbAddress item after showing, without setting a device address.
    t.item(S("PCA9541"), S("mnuPCA9541"), S("mnuPCA9541Click"), S("TfrmPCA9541"), Single,
           {comboItem(cmb, 0, After)});
    t.end();

    // Items that share a handler are named after it where it fits, the
    // others after their part number.
    t.begin(S("Multiplexers/Switches"));
    // Four multiplexers share one handler and one window, with no presets.
    t.item(S("PCA9540B  2-Channel Multiplexer"), S("mnuPCA9540B"), S("mnuPCA9544Click"), S("TfrmPCA954x"), Single);
    t.item(S("PCA9542A  2-Channel Multiplexer with Interrupt Logic"), S("mnuPCA9542A"), S("mnuPCA9544Click"),
           S("TfrmPCA954x"), Single);
    t.item(S("PCA9544A  4-Channel Multiplexer with Interrupt Logic"), S("mnuPCA9544"), S("mnuPCA9544Click"),
           S("TfrmPCA954x"), Single);
    t.item(S("PCA9547 8-Channel Multiplexer"), S("mnuPCA9547"), S("mnuPCA9544Click"), S("TfrmPCA954x"), Single);
    // Selects item 1 in the PCA9543 address combo and item 0 in the other three, all after
    // showing. The same list goes to all five switch items.
    const std::vector<P> pca9543{comboItem(S("cmbPCA9543Address"), 1, After),
                                 comboItem(S("cmbPCA9545Address"), 0, After),
                                 comboItem(S("cmbPCA9546Address"), 0, After),
                                 comboItem(S("cmbPCA9548Address"), 0, After)};
    t.item(S("PCA9543A  2-Channel Switch with Interrupt Logic"), S("mnuPCA9543"), S("mnuPCA9543Click"),
           S("TfrmPCA9543"), Single, pca9543);
    t.item(S("PCA9545A  4-Channel Switch with Interrupt Logic"), S("mnuPCA9545A"), S("mnuPCA9543Click"),
           S("TfrmPCA9543"), Single, pca9543);
    t.item(S("PCA9546A  4-Channel Switch"), S("mnuPCA9546A"), S("mnuPCA9543Click"), S("TfrmPCA9543"), Single,
           pca9543);
    t.item(S("PCA9548A 8-Channel Switch"), S("mnuPCA9548A"), S("mnuPCA9543Click"), S("TfrmPCA9543"), Single,
           pca9543);
    t.item(S("PCA9549 Octal Bus Switch"), S("mnuPCA9549"), S("mnuPCA9543Click"), S("TfrmPCA9543"), Single,
           pca9543);
    t.end();

    t.begin(S("Non-volatile Registers"));
    // Four parts share the PCA8550 handler and window, with no presets.
    t.item(S("PCA8550  4-bit Multiplexed/1-Bit Latched 5-Bit"), S("mnuPCA8550"), S("mnuPCA8550Click"),
           S("TfrmPCA8550"), Single);
    t.item(S("PCA9559  5-bit Multiplexed/1-Bit Latched 6-Bit"), S("mnuPCA9559"), S("mnuPCA8550Click"),
           S("TfrmPCA8550"), Single);
    t.item(S("PCA9560  Dual 5-bit Multiplexed 1-Bit Latched"), S("mnuPCA9560"), S("mnuPCA8550Click"),
           S("TfrmPCA8550"), Single);
    t.item(S("PCA9561  Quad 6-bit Multiplexed"), S("mnuPCA9561"), S("mnuPCA8550Click"), S("TfrmPCA8550"), Single);
    t.end();

    t.begin(S("Real Time Clocks"));
    t.item(S("PCF8563"), S("mnuPCF8563"), S("mnuPCF8563Click"), S("TfrmPCF8563"), Single);
    t.end();

    // The only submenu given a component name.
    t.begin(S("Thermal Management"), true, S("mnuThermal"));
    t.item(S("LM75A  Digital Temperature Sensor"), S("mnuLM75A"), S("mnuLM75AClick"), S("TfrmLM75A"), Single);
    // LM75A and LM75B share a handler and a window.
    t.item(S("LM75B  Digital Temperature Sensor"), S("mnuLM75B"), S("mnuLM75AClick"), S("TfrmLM75A"), Single);
    t.item(S("NE1617(A)  Temperature monitor"), S("mnuNE1617A"), S("mnuNE1617AClick"), S("TfrmNE1617"), Single);
    // The PCT2202 window keeps the name "2022" throughout.
    t.item(S("PCT2202 Ultra Low Power 1°C Digital Temperature Sensor"), S("mnuPCT2022"), S("mnuPCT2022Click"),
           S("TfrmPCT2022"), Single);
    t.item(S("PCT2075 1°C Digital Temperature Sensor"), S("mnuPCT2075"), S("mnuPCT2075Click"), S("TfrmPCT2075"),
           Single);
    t.item(S("SA56004 1°C Digital Temperature Sensor"), S("mnuSA56004"), S("mnuSA56004Click"), S("TfrmSA56004"),
           Single);
    // The SE97 opens the SE98 window, a new one per click, into frmSE98;
    // the SE97B has the window named TfrmSE97.
    t.item(S("SE97 DDR Memory Module Temperature Sensor with SPD"), S("mnuSE97"), S("mnuSE97Click"), S("TfrmSE98"),
           New, {caption(S("SE97 Temperature Sensor for DDR memory modules"))}, S("frmSE98"));
    // Its component and handler names follow the caption, not the mnu pattern; its form variable
    // defaults to frmSE97.
    t.item(S("SE97B DDR Memory Module Temperature Sensor with SPD"), S("SE97DDRMemoryModuleTemperatureSensorwithSPD1"),
           S("SE97DDRMemoryModuleTemperatureSensorwithSPD1Click"), S("TfrmSE97"), New);
    t.item(S("SE98(A) SO-DIMM Temperature Sensor"), S("mnuSE98"), S("mnuSE98Click"), S("TfrmSE98"), Single);
    t.end();

    // Hidden; its items have empty handlers.
    t.begin(S("ADC/DAC"), false);
    // Empty-handler items, with LaunchKind::None and no window class.
    t.emptyItem(S("PCF8591"), S("mnuPCF8591"), S("mnuPCF8591Click"));
    t.emptyItem(S("PCA9691"), S("mnuPCA9691"), S("mnuPCA9691Click"));
    t.end();

    t.begin(S("Universal Modes"));
    // Expert mode opens TfrmMessage, one of the maximised classes.
    t.item(S("Expert Mode"), S("mnuExpert"), S("mnuExpertClick"), S("TfrmMessage"), Single);
    // Creating the window shows it; a later click shows the existing one.
    t.item(S("User Definable Device"), S("mnuCustom"), S("mnuCustomClick"), S("TfrmLongI2C"), Single);
    t.end();

    // The adapter's own windows do not enable the window-management items.
    t.separator(S("mnuSeparator1"));
    // Clears the flag through the reference returned by item() at once, before the next push could
    // invalidate it.
    t.item(S("GPIO Control"), S("mnuGPIO"), S("mnuGPIOClick"), S("TfrmGPIO"), Single).callsEnableMenus = false;
    t.separator(S("mnuSeparator2"));
    t.item(S("Slave Device"), S("mnuSlaveDevice"), S("mnuSlaveDeviceClick"), S("TfrmSlave"), Single)
        .callsEnableMenus = false;
    // The last row sits at the top level: every submenu is closed by now, so its path is empty.
    t.emptyItem(S("I2C Monitor"), S("mnuI2CMonitor"), S("mnuI2CMonitorClick"));

    return t.take();
}

}  // namespace

// ---- public -----------------------------------------------------------------

const std::vector<DeviceMenuEntry>& deviceMenuTable()
{
    // Built once, on the first call to any of the public functions. C++ makes this static
    // initialisation thread-safe, and the returned reference stays valid for the rest of the
    // program.
    static const std::vector<DeviceMenuEntry> table = buildTable();
    return table;
}

const DeviceMenuEntry* findDeviceMenuEntry(const QString& componentName)
{
    // Delegates to the global-namespace overload that searches a given table by component name,
    // passing it the shared table.
    return ::findDeviceMenuEntry(deviceMenuTable(), componentName);
}

// Delegates to the global-namespace builder with the shared table; onTriggered and isAvailable are
// passed through unchanged.
QMenu* buildDeviceMenu(QWidget* parent, const std::function<void(const DeviceMenuEntry&)>& onTriggered,
                       const std::function<bool(const DeviceMenuEntry&)>& isAvailable)
{
    return ::buildDeviceMenu(deviceMenuTable(), parent, onTriggered, isAvailable);
}

}  // namespace i2c
