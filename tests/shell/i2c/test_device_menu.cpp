// The Device menu table, the menu built from it, and the preset applier.

#include "shell/i2c/device_menu.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace i2c;
using When = LauncherPreset::When;
using Kind = LauncherPreset::Kind;

namespace {

// A window with a declared DeviceAddress property and the large memory
// window's start routine.
class ProbeWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int DeviceAddress READ deviceAddress WRITE setDeviceAddress)
public:
    // DeviceAddress is a declared property, so a preset that writes the window-level DeviceAddress
    // lands in setDeviceAddress and then in address, which the tests read directly; -1 means no
    // write has happened yet.
    int deviceAddress() const { return address; }
    void setDeviceAddress(int a) { address = a; }
    // EEStart is Q_INVOKABLE so the meta-object can find it by name for an Invoke preset; eeStarts
    // counts the calls, so a test can tell whether the BeforeShow or the AfterShow pass ran it.
    Q_INVOKABLE void EEStart() { ++eeStarts; }
    // Starts at -1, which no preset writes, because DeviceAddress values are checked elsewhere to
    // lie in 0..0xFF.
    int address = -1;
    int eeStarts = 0;
};

// Creates a child control owned by parent and gives it the object name that presets name in their
// control field, so a bare widget tree can stand in for a real device window.
template <typename T>
T* add(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Looks up a table row by component name; it aborts the whole process on a miss because it returns
// a reference and has nothing valid to return.
const DeviceMenuEntry& entry(const char* name)
{
    const DeviceMenuEntry* e = findDeviceMenuEntry(QLatin1String(name));
    if (!e)
        qFatal("no entry %s", name);
    return *e;
}

// Returns the first preset of the given kind, and with a non-empty control only one aimed at that
// control; the pointer points into e.presets, and callers that dereference it at once rely on the
// preset being there.
const LauncherPreset* preset(const DeviceMenuEntry& e, Kind kind, const QString& control = {})
{
    for (const LauncherPreset& p : e.presets)
        if (p.kind == kind && (control.isEmpty() || p.control == control))
            return &p;
    return nullptr;
}

// Every action of the menu tree by object name, with the titles above it.
struct Placed {
    // Points to the leaf action inside the built menu; the menu's parent widget owns it.
    QAction* action;
    // Titles from the root down, starting with the root's own "&Device".
    QStringList path;
};
// path is taken by value, so each branch appends its own title without changing its siblings'
// paths; actions with an empty object name are skipped, and a repeated name keeps the last one
// found.
void walk(QMenu* menu, QStringList path, QHash<QString, Placed>& out)
{
    path << menu->title();
    for (QAction* a : menu->actions()) {
        if (QMenu* sub = a->menu())
            walk(sub, path, out);
        else if (!a->objectName().isEmpty())
            out.insert(a->objectName(), {a, path});
    }
}

// Parses bare hex such as "FFF" to 4095; the ok flag is ignored.
int hexValue(const QString& s) { return s.toInt(nullptr, 16); }

}  // namespace

// QTest runs these slots in declaration order, and each _data slot feeds rows to the test of the
// same name; every test builds its own widgets and menus.
class TestDeviceMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableIsWellFormed();
    void entriesPerSubmenu_data();
    void entriesPerSubmenu();
    void addressLists_data();
    void addressLists();
    void memoryRowsAddUp();
    void menuSpotCases_data();
    void menuSpotCases();
    void menuOrderAndHiddenRows();
    void unavailableItemsAreDisabledAndTriggerCallsBack();
    void presetsOnSharedExpanderWindow();
    void presetsOnQuasiExpanderWindow();
    void comboRefillLetsWindowFollow();
    void presetsOnLargeMemoryWindow();
    void deviceAddressAsDynamicProperty();
    void missingControlIsReported();
};

// Walks the table in order, so each check sees only rows declared earlier; submenus starts with
// the empty path so top-level rows count as declared.
void TestDeviceMenu::tableIsWellFormed()
{
    const auto& table = deviceMenuTable();
    QSet<QString> names;
    QSet<QString> submenus{QString()};
    QHash<QString, QString> classOfHandler;
    int items = 0;
    for (const DeviceMenuEntry& e : table) {
        // A label for failure messages, e.g. "EEPROM/caption mnu4Kx8".
        const QString where = e.path.join(u'/') + u'/' + e.caption + u' ' + e.componentName;
        // A row placed before the submenu row that declares its path fails here, so the table must
        // list parents before children.
        QVERIFY2(submenus.contains(e.path.join(u'/')), qPrintable(where + ": submenu declared later"));
        if (e.type == DeviceMenuEntry::Type::Submenu) {
            QVERIFY2(!e.caption.isEmpty(), qPrintable(where));
            // E.g. path ["I/O Expanders"] with caption "8-bit I/O Expanders" declares "I/O
            // Expanders/8-bit I/O Expanders" for later rows.
            submenus.insert((QStringList(e.path) << e.caption).join(u'/'));
            continue;
        }
        // Separators need a unique component name too, since the menu gives them object names such
        // as mnuSeparator1.
        QVERIFY2(!e.componentName.isEmpty(), qPrintable(where));
        QVERIFY2(!names.contains(e.componentName), qPrintable(where + ": name twice"));
        names.insert(e.componentName);
        if (e.type == DeviceMenuEntry::Type::Separator)
            continue;
        ++items;
        QVERIFY2(!e.caption.trimmed().isEmpty(), qPrintable(where));
        QVERIFY2(e.handler.endsWith(QLatin1String("Click")), qPrintable(where));
        // An item that launches nothing must carry no window class, no EnableMenus call and no
        // presets.
        if (e.kind == LaunchKind::None) {
            QVERIFY2(e.windowClass.isEmpty() && !e.callsEnableMenus && e.presets.empty(), qPrintable(where));
            continue;
        }
        QVERIFY2(e.windowClass.startsWith(QLatin1String("Tfrm")), qPrintable(where));
        // E.g. window class "TfrmEEPROM" must pair with form variable "frmEEPROM"; mid(4) drops
        // the "Tfrm".
        QCOMPARE(e.formVariable, QStringLiteral("frm") + e.windowClass.mid(4));
        const bool adapterWindow = e.componentName == QLatin1String("mnuGPIO")
                                   || e.componentName == QLatin1String("mnuSlaveDevice");
        // Only these two adapter windows skip the EnableMenus call; every other launching item
        // must make it.
        QVERIFY2(e.callsEnableMenus == !adapterWindow, qPrintable(where));
        // One handler opens one window class.
        const QString seen = classOfHandler.value(e.handler);
        // The first row seen fixes a handler's class. mnuPCA9538 and mnuPCA9554A both use
        // mnuPCA9554Click, so they must open the same window class.
        QVERIFY2(seen.isEmpty() || seen == e.windowClass, qPrintable(where));
        classOfHandler.insert(e.handler, e.windowClass);

        for (const LauncherPreset& p : e.presets) {
            const bool windowLevel = p.kind == Kind::Caption || p.kind == Kind::DeviceAddress || p.kind == Kind::Invoke;
            // Caption, DeviceAddress and Invoke act on the window itself and so name no control;
            // every other kind must name one.
            QVERIFY2(windowLevel == p.control.isEmpty(), qPrintable(where));
            if (p.kind == Kind::DeviceAddress)
                QVERIFY2(p.number >= 0 && p.number <= 0xFF && p.number % 2 == 0, qPrintable(where));
            if (p.kind == Kind::ComboList)
                QVERIFY2(!p.items.isEmpty(), qPrintable(where));
        }
    }
    // The rows of entriesPerSubmenu_data also sum to 115, and memoryRowsAddUp counts 13 + 11 = 24
    // memory rows, so the three tests agree.
    QCOMPARE(items, 24 + 86 + 2 + 3);  // memory, chip and mode, adapter, empty handlers
    // Names the shared handlers compare against.
    for (const char* n : {"mnuPCA9538", "mnuPCA9534", "mnuPCA9554A", "mnuPCA9554", "mnuPCA9539", "mnuPCA9536"})
        QVERIFY2(names.contains(QLatin1String(n)), n);
}

// Paths are joined with '/', with the empty path for top-level items; only items are counted, not
// submenu rows or separators.
void TestDeviceMenu::entriesPerSubmenu_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    const std::pair<const char*, int> rows[] = {
        {"", 3},  // GPIO Control, Slave Device, I2C Monitor
        {"EEPROM", 13},
        {"RAM / FRAM", 11},
        {"I/O Expanders/4-bit I/O Expanders", 2},
        {"I/O Expanders/8-bit I/O Expanders", 21},
        {"I/O Expanders/16-bit I/O Expanders", 13},
        {"I/O Expanders/24-bit I/O Expanders", 1},
        {"I/O Expanders/40-bit I/O Expanders", 3},
        {"LED Blinkers and Dimmers/2-bit Devices", 2},
        {"LED Blinkers and Dimmers/4-bit Devices", 4},
        {"LED Blinkers and Dimmers/8-bit Devices", 4},
        {"LED Blinkers and Dimmers/16-bit Devices", 7},
        {"LED Blinkers and Dimmers/24-bit Devices", 2},
        {"LED Blinkers and Dimmers/LED Driver", 1},
        {"Master Selector (2-to-1 demux)", 1},
        {"Multiplexers/Switches", 9},
        {"Non-volatile Registers", 4},
        {"Real Time Clocks", 1},
        {"Thermal Management", 9},
        {"ADC/DAC", 2},
        {"Universal Modes", 2},
    };
    for (const auto& [path, count] : rows)
        QTest::newRow(*path ? path : "(top level)") << QString::fromUtf8(path) << count;
}

void TestDeviceMenu::entriesPerSubmenu()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    int n = 0;
    for (const DeviceMenuEntry& e : deviceMenuTable())
        if (e.isItem() && e.path.join(u'/') == path)
            ++n;
    QCOMPARE(n, count);
}

void TestDeviceMenu::addressLists_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Only length and ends are pinned; e.g. 64 entries between 0x20 and 0xEE means some even
    // values in that span are left out.
    QTest::newRow("PCA9670") << PCA9670AddressList() << 64 << "0x20" << "0xEE";
    QTest::newRow("PCA9672") << PCA9672AddressList() << 16 << "0x20" << "0x56";
    QTest::newRow("PCA9674A") << PCA9674AAddressList() << 62 << "0x02" << "0xFE";
    QTest::newRow("PCF8574") << PCF8574AddressList() << 8 << "0x40" << "0x4E";
    QTest::newRow("PCF8574A") << PCF8574AAddressList() << 8 << "0x70" << "0x7E";
    QTest::newRow("PCA9671") << PCA9671AddressList() << 64 << "0x20" << "0xEE";
    QTest::newRow("PCA9673") << PCA9673AddressList() << 16 << "0x28" << "0x5E";
    QTest::newRow("PCF8575") << PCF8575AddressList() << 8 << "0x40" << "0x4E";
    QTest::newRow("PCA9505") << PCA9505AddressList() << 8 << "0x40" << "0x4E";
}

void TestDeviceMenu::addressLists()
{
    QFETCH(QStringList, list);
    QFETCH(int, length);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QCOMPARE(list.size(), length);
    QCOMPARE(list.first(), first);
    QCOMPARE(list.last(), last);
    // Requires the "0x" prefix and exactly two upper-case hex digits, so "0x4e" or "0x2" fail.
    static const QRegularExpression form(QStringLiteral("^0x[0-9A-F]{2}$"));
    int previous = -1;
    for (const QString& a : list) {
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        // mid(2) strips the "0x" before parsing the hex value.
        const int v = a.mid(2).toInt(nullptr, 16);
        // Strictly increasing means the list is sorted with no duplicates; each value must be
        // even.
        QVERIFY2(v > previous && v % 2 == 0, qPrintable(a));
        QVERIFY2(v != 0xF8, "the Device ID address is never offered");
        previous = v;
    }
}

// Checks every item with a memory size; a size of zero marks a non-memory row, which is skipped.
void TestDeviceMenu::memoryRowsAddUp()
{
    int eeprom = 0, ram = 0;
    for (const DeviceMenuEntry& e : deviceMenuTable()) {
        if (!e.isItem() || e.memorySize == 0)
            continue;
        const int size = e.memorySize;
        const QString where = e.componentName;
        QCOMPARE(e.kind, LaunchKind::New);
        const bool isRam = e.path == QStringList{QStringLiteral("RAM / FRAM")};
        QVERIFY2(isRam || e.path == QStringList{QStringLiteral("EEPROM")}, qPrintable(where));
        (isRam ? ram : eeprom)++;
        // The PCA34C02 window takes a single Invoke preset and none of the grid, caption or edit
        // presets checked below.
        if (e.windowClass == QLatin1String("TfrmPCA34C02")) {
            QCOMPARE(e.presets.size(), size_t(1));  // grids only, no caption
            QCOMPARE(e.presets[0].kind, Kind::Invoke);
            continue;
        }
        for (const char* grid : {"stgMemory", "stgText"}) {
            const LauncherPreset* rows = preset(e, Kind::GridRows, QLatin1String(grid));
            // Rows are size / 16 + 1; e.g. 4096 bytes gives 257, as presetsOnLargeMemoryWindow
            // then sees on a real grid.
            QVERIFY2(rows && rows->number == size / 16 + 1, qPrintable(where));
        }
        QCOMPARE(preset(e, Kind::LabelText, QStringLiteral("lblDeviceSize"))->text, QString::number(size));

        // Caption: bytes, then bits (in K from 8 KB up), then the kind.
        const QString bits = size >= 8192 ? QStringLiteral("%1K bit").arg(size * 8 / 1024)
                                          : QStringLiteral("%1 bit").arg(size * 8);
        const QString cap = preset(e, Kind::Caption)->text;
        // E.g. 4096 bytes stays below 8192 and gives "4096 Byte (32768 bit) "; 8192 bytes would
        // give "(64K bit)".
        QVERIFY2(cap.startsWith(QStringLiteral("%1 Byte (%2) ").arg(size).arg(bits)), qPrintable(cap));
        QVERIFY2(cap.endsWith(isRam ? QLatin1String("RAM / FRAM") : QLatin1String("EEPROM"))
                     || cap.endsWith(QLatin1String("EEPROM with access protection")),
                 qPrintable(cap));

        const bool small = e.windowClass.startsWith(QLatin1String("TfrmSmall"));
        const QString to = small ? QStringLiteral("edtTo") : QStringLiteral("edtFillTo");
        // The fill end is the last address, e.g. 4096 gives FFF; small windows call that edit
        // edtTo.
        QCOMPARE(hexValue(preset(e, Kind::EditText, to)->text), size - 1);
        QCOMPARE(hexValue(preset(e, Kind::EditText, QStringLiteral("edtCopyStart"))->text), 0);
        // The copy presets split memory in half: 4096 bytes gives 0..7FF copied to 800.
        QCOMPARE(hexValue(preset(e, Kind::EditText, QStringLiteral("edtCopyEnd"))->text), size / 2 - 1);
        QCOMPARE(hexValue(preset(e, Kind::EditText, QStringLiteral("edtTargetStart"))->text), size / 2);
        // Every text fits its edit, and its length precedes it.
        for (size_t i = 0; i < e.presets.size(); ++i) {
            const LauncherPreset& p = e.presets[i];
            if (p.kind != Kind::EditText)
                continue;
            const LauncherPreset* len = preset(e, Kind::MaxLength, p.control);
            // The length must fit the text, and its preset must come earlier in the vector:
            // QLineEdit cuts text to its current max length, so on a window reused from a smaller
            // device "FFFF" would be cut short if the length were set second.
            QVERIFY2(len && len->number >= p.text.size(), qPrintable(where + p.control));
            // Pointer subtraction gives the index of the length preset within e.presets.
            QVERIFY2(len - e.presets.data() < std::ptrdiff_t(i), qPrintable(where + p.control));
        }
        // The large windows keep the from-edit's text.
        const bool large = e.windowClass == QLatin1String("TfrmEEPROM") || e.windowClass == QLatin1String("TfrmLargeRAM");
        // Large and small windows get no fill-from text, so whatever the edit holds is kept; the
        // other memory windows get one.
        QCOMPARE(preset(e, Kind::EditText, QStringLiteral("edtFillFrom")) == nullptr, large || small);
        QCOMPARE(preset(e, Kind::ComboItem, QStringLiteral("cmbPageSize")) != nullptr,
                 e.windowClass == QLatin1String("TfrmSmallEE"));
    }
    // These totals equal the item counts of the EEPROM and RAM / FRAM submenus, so every item in
    // those two submenus has a size.
    QCOMPARE(eeprom, 13);
    QCOMPARE(ram, 11);
}

void TestDeviceMenu::menuSpotCases_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    // Captions are compared exactly, so double spaces and the degree sign in the rows must match
    // the table byte for byte.
    auto row = [](const char* name, const char* text, const char* path) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(text) << QString::fromUtf8(path);
    };
    row("mnuPCA9633", "PCA9633  LED Driver with 8-bit PWM", "&Device/LED Blinkers and Dimmers/4-bit Devices");
    row("mnuPCA9955", "PCA9955 16-channel  Constant Current LED Driver",
        "&Device/LED Blinkers and Dimmers/16-bit Devices");
    row("mnuPCA9956A", "PCA9956A  57 mA/20 V constant current LED driver",
        "&Device/LED Blinkers and Dimmers/24-bit Devices");
    row("mnuSAA1064", "SAA1064 LED Driver", "&Device/LED Blinkers and Dimmers/LED Driver");
    row("mnuPCA24S08", "PCA24S08  1k x 8 with access protection", "&Device/EEPROM");
    row("mnuRAM_8K_bit", "1K x 8 (8K bit)", "&Device/RAM / FRAM");
    row("mnuPCA6408", "PCA6408A", "&Device/I/O Expanders/8-bit I/O Expanders");
    row("mnuPCA9539", "PCA9539", "&Device/I/O Expanders/16-bit I/O Expanders");
    row("mnuPCA9541", "PCA9541", "&Device/Master Selector (2-to-1 demux)");
    row("mnuPCA9540B", "PCA9540B  2-Channel Multiplexer", "&Device/Multiplexers/Switches");
    row("mnuPCA9561", "PCA9561  Quad 6-bit Multiplexed", "&Device/Non-volatile Registers");
    row("mnuNE1617A", "NE1617(A)  Temperature monitor", "&Device/Thermal Management");
    row("mnuPCT2022", "PCT2202 Ultra Low Power 1°C Digital Temperature Sensor", "&Device/Thermal Management");
    row("SE97DDRMemoryModuleTemperatureSensorwithSPD1", "SE97B DDR Memory Module Temperature Sensor with SPD",
        "&Device/Thermal Management");
    row("mnuPCF8591", "PCF8591", "&Device/ADC/DAC");
    row("mnuCustom", "User Definable Device", "&Device/Universal Modes");
    row("mnuGPIO", "GPIO Control", "&Device");
    row("mnuI2CMonitor", "I2C Monitor", "&Device");
}

void TestDeviceMenu::menuSpotCases()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, path);
    QWidget parent;
    // The availability callback enables everything and no trigger callback is given; the menu is a
    // child of parent and dies with it.
    QMenu* menu = buildDeviceMenu(&parent, {}, [](const DeviceMenuEntry&) { return true; });
    QHash<QString, Placed> all;
    walk(menu, {}, all);
    QVERIFY(all.contains(name));
    QCOMPARE(all[name].action->text(), text);
    // "Multiplexers/Switches" holds a slash, so compare joined titles.
    QCOMPARE(all[name].path.join(u'/'), path);
    QVERIFY(all[name].action->isEnabled());
}

void TestDeviceMenu::menuOrderAndHiddenRows()
{
    QWidget parent;
    // Both callbacks are empty; only order, titles and visibility are checked here.
    QMenu* menu = buildDeviceMenu(&parent, {}, {});
    QCOMPARE(menu->title(), QStringLiteral("&Device"));
    QStringList top;
    for (QAction* a : menu->actions())
        top << (a->isSeparator() ? QStringLiteral("-") + a->objectName() : a->text());
    const QStringList expected{
        "EEPROM", "RAM / FRAM", "I/O Expanders", "LED Blinkers and Dimmers", "Master Selector (2-to-1 demux)",
        "Multiplexers/Switches", "Non-volatile Registers", "Real Time Clocks", "Thermal Management", "ADC/DAC",
        "Universal Modes", "-mnuSeparator1", "GPIO Control", "-mnuSeparator2", "Slave Device", "I2C Monitor"};
    QCOMPARE(top, expected);

    QStringList visible;
    for (QAction* a : menu->actions())
        if (!a->isVisible())
            visible << a->text();
    QCOMPARE(visible, QStringList{QStringLiteral("ADC/DAC")});  // the one hidden row

    // Index 2 is "I/O Expanders" in the order just checked; index 0 below is "EEPROM".
    QMenu* io = menu->actions().at(2)->menu();
    QStringList ioTitles;
    for (QAction* a : io->actions())
        ioTitles << a->text();
    QCOMPARE(ioTitles, (QStringList{"4-bit I/O Expanders", "8-bit I/O Expanders", "16-bit I/O Expanders",
                                    "24-bit I/O Expanders", "40-bit I/O Expanders"}));
    // Submenus carry object names, so a submenu can be found by name without knowing its position.
    QCOMPARE(menu->findChild<QMenu*>(QStringLiteral("mnuThermal"))->title(), QStringLiteral("Thermal Management"));

    QMenu* eeprom = menu->actions().at(0)->menu();
    QCOMPARE(eeprom->actions().first()->objectName(), QStringLiteral("mnu16B"));
    QCOMPARE(eeprom->actions().at(3)->text(), QStringLiteral("PCA34C02 (2K bit)"));
    QCOMPARE(eeprom->actions().last()->objectName(), QStringLiteral("mnu64Kx8"));
}

void TestDeviceMenu::unavailableItemsAreDisabledAndTriggerCallsBack()
{
    QWidget parent;
    QStringList calls;
    // The trigger callback records name and handler; availability is true only for rows whose
    // window class is TfrmPCA9554.
    QMenu* menu = buildDeviceMenu(
        &parent, [&](const DeviceMenuEntry& e) { calls << e.componentName + u':' + e.handler; },
        [](const DeviceMenuEntry& e) { return e.windowClass == QLatin1String("TfrmPCA9554"); });
    QHash<QString, Placed> all;
    walk(menu, {}, all);
    // mnuPCA9538 is enabled, so its window class is TfrmPCA9554, while mnuPCA9536 and the memory
    // row are not.
    QVERIFY(all[QStringLiteral("mnuPCA9538")].action->isEnabled());
    QVERIFY(!all[QStringLiteral("mnuPCA9536")].action->isEnabled());
    QVERIFY(!all[QStringLiteral("mnu4Kx8")].action->isEnabled());
    QVERIFY(all[QStringLiteral("mnuI2CMonitor")].action->isEnabled());  // empty handler, nothing to wait for

    all[QStringLiteral("mnuPCA9538")].action->trigger();
    // A disabled QAction does not fire on trigger, so this adds nothing to calls.
    all[QStringLiteral("mnuPCA9536")].action->trigger();  // disabled: nothing
    all[QStringLiteral("mnuPCA9554A")].action->trigger();
    all[QStringLiteral("mnuI2CMonitor")].action->trigger();
    // Two items share mnuPCA9554Click; the callback gets the whole entry, so the caller can still
    // tell them apart.
    QCOMPARE(calls, (QStringList{"mnuPCA9538:mnuPCA9554Click", "mnuPCA9554A:mnuPCA9554Click",
                                 "mnuI2CMonitor:mnuI2CMonitorClick"}));
}

void TestDeviceMenu::presetsOnSharedExpanderWindow()
{
    ProbeWindow w;
    // Twenty placeholder items, so the checks below look only at the index a preset selects, not
    // at item text.
    auto* cmb = add<QComboBox>(&w, "cmbAddress");
    for (int i = 0; i < 20; ++i)
        cmb->addItem(QString::number(i));
    // Nothing happens before showing; the items differ after it.
    QVERIFY(applyPresets(&w, entry("mnuPCA9538").presets, When::BeforeShow));
    QCOMPARE(w.address, -1);

    struct Case {
        const char* item;
        int index;
        int address;
    };
    for (const Case& c : {Case{"mnuPCA9538", 16, 0xE0}, Case{"mnuPCA9554", 0, 0x40}, Case{"mnuPCA9534", 8, 0x70},
                          Case{"mnuPCA9554A", 8, 0x70}}) {
        // The same window is reused for each item, and each AfterShow pass moves both the
        // selection and the declared DeviceAddress, e.g. mnuPCA9534 to index 8 and 0x70.
        QVERIFY(applyPresets(&w, entry(c.item).presets, When::AfterShow));
        QCOMPARE(cmb->currentIndex(), c.index);
        QCOMPARE(w.address, c.address);
    }

    // The PCA9536 and PCA9537 share a window and differ in the address label.
    QWidget w36;
    auto* lbl = add<QLabel>(&w36, "lblAddress");
    // Only the address label differs: 0x92 for the PCA9537 and 0x82 for the PCA9536.
    QVERIFY(applyPresets(&w36, entry("mnuPCA9537").presets, When::AfterShow));
    QCOMPARE(lbl->text(), QStringLiteral("0x92"));
    QVERIFY(applyPresets(&w36, entry("mnuPCA9536").presets, When::AfterShow));
    QCOMPARE(lbl->text(), QStringLiteral("0x82"));

    // PCA9624, then PCA9634 on the same window: the hidden controls stay hidden.
    QWidget w34;
    auto* outne = add<QComboBox>(&w34, "cmbOUTNE");
    auto* outdrv = add<QCheckBox>(&w34, "chbOUTDRV");
    auto* edt = add<QLineEdit>(&w34, "edtAddress");
    // The window is shown first so that isVisible on its children reflects whether a preset hid
    // them; a hidden child of a shown window reports false.
    w34.show();
    for (const char* item : {"mnuPCA9624", "mnuPCA9634"}) {
        QVERIFY(applyPresets(&w34, entry(item).presets, When::BeforeShow));
        // The edit is overwritten between the two passes, and AfterShow puts "C0" back, so the
        // address text is written after showing.
        edt->setText(QStringLiteral("C4"));
        QVERIFY(applyPresets(&w34, entry(item).presets, When::AfterShow));
        QCOMPARE(edt->text(), QStringLiteral("C0"));
    }
    // The title comes from the last item applied, the PCA9634.
    QCOMPARE(w34.windowTitle(), QStringLiteral("PCA9634 8-bit FM+ LED Driver"));
    QVERIFY(!outne->isVisible());
    QVERIFY(!outdrv->isVisible());
}

void TestDeviceMenu::presetsOnQuasiExpanderWindow()
{
    QWidget w;
    auto* cmb = add<QComboBox>(&w, "cmbAddress");
    cmb->addItems({QStringLiteral("design")});
    add<QGroupBox>(&w, "grbSoftwareReset");
    add<QGroupBox>(&w, "grbDeviceID");
    w.show();
    QVERIFY(applyPresets(&w, entry("mnuPCF8574A").presets, When::BeforeShow));
    QCOMPARE(w.windowTitle(), QStringLiteral("PCF8574A 8-bit I/O Expander"));
    // Both group boxes start visible because the window is already shown, so false here means a
    // preset hid them.
    QVERIFY(!w.findChild<QGroupBox*>(QStringLiteral("grbSoftwareReset"))->isVisible());
    QVERIFY(!w.findChild<QGroupBox*>(QStringLiteral("grbDeviceID"))->isVisible());
    QCOMPARE(cmb->count(), 8);
    QCOMPARE(cmb->itemText(0), QStringLiteral("0x70"));
    QCOMPARE(cmb->currentIndex(), 0);

    QWidget w70;
    auto* cmb70 = add<QComboBox>(&w70, "cmbAddress");
    QVERIFY(applyPresets(&w70, entry("mnuPCA9674A").presets, When::BeforeShow));
    // 62 entries, the length of PCA9674AAddressList.
    QCOMPARE(cmb70->count(), 62);
    QCOMPARE(w70.windowTitle(), QStringLiteral("PCA9674A 8-bit I/O Expander"));
}

void TestDeviceMenu::comboRefillLetsWindowFollow()
{
    // The 40-bit window follows its selection; the refill must neither
    // report the cleared list nor swallow the final choice of item 0.
    QWidget w;
    auto* cmb = add<QComboBox>(&w, "cmbAddress");
    cmb->addItems({QStringLiteral("0x40"), QStringLiteral("0x42")});
    cmb->setCurrentIndex(0);
    // A plain clear and refill would emit currentIndexChanged with -1 and then 0; only one
    // emission, carrying 0, is accepted.
    QSignalSpy changed(cmb, &QComboBox::currentIndexChanged);
    QSignalSpy activated(cmb, &QComboBox::activated);
    QVERIFY(applyPresets(&w, entry("mnuPCA9505").presets, When::AfterShow));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 0);
    // activated is a user-action signal, so the preset must not raise it.
    QCOMPARE(activated.size(), 0);
    QCOMPARE(cmb->count(), 8);
    // The refill matches PCA9505AddressList: eight entries ending at 0x4E.
    QCOMPARE(cmb->itemText(7), QStringLiteral("0x4E"));
    // The PCA9698 item writes nothing: the list of eight stays.
    QVERIFY(applyPresets(&w, entry("mnuPCA9698").presets, When::AfterShow));
    QCOMPARE(cmb->count(), 8);
}

void TestDeviceMenu::presetsOnLargeMemoryWindow()
{
    ProbeWindow w;
    auto* grid = add<QTableWidget>(&w, "stgMemory");
    // 17 columns, so setting the row count is the only thing the presets change on this grid.
    grid->setColumnCount(17);
    add<QTableWidget>(&w, "stgText");
    auto* size = add<QLabel>(&w, "lblDeviceSize");
    auto* from = add<QLineEdit>(&w, "edtFillFrom");
    from->setText(QStringLiteral("123"));
    auto* to = add<QLineEdit>(&w, "edtFillTo");
    add<QLineEdit>(&w, "edtCopyStart");
    auto* copyEnd = add<QLineEdit>(&w, "edtCopyEnd");
    auto* target = add<QLineEdit>(&w, "edtTargetStart");

    const DeviceMenuEntry& e = entry("mnu4Kx8");
    QVERIFY(applyPresets(&w, e.presets, When::BeforeShow));
    // 4096 / 16 + 1 = 257 rows; the Invoke preset for this item runs EEStart in the BeforeShow
    // pass.
    QCOMPARE(grid->rowCount(), 257);
    QCOMPARE(w.eeStarts, 1);
    QCOMPARE(w.windowTitle(), QStringLiteral("4096 Byte (32768 bit) EEPROM"));
    QCOMPARE(size->text(), QStringLiteral("4096"));
    QCOMPARE(from->text(), QStringLiteral("123"));  // kept
    // The from-edit keeps its text, but its length is still limited to three hex digits.
    QCOMPARE(from->maxLength(), 3);
    QCOMPARE(to->text(), QStringLiteral("FFF"));
    // The copy-end edit is allowed four characters while its text "7FF" has three.
    QCOMPARE(copyEnd->maxLength(), 4);
    QCOMPARE(copyEnd->text(), QStringLiteral("7FF"));
    QCOMPARE(target->text(), QStringLiteral("800"));
    QVERIFY(applyPresets(&w, e.presets, When::AfterShow));
    // AfterShow does not run EEStart again for this item.
    QCOMPARE(w.eeStarts, 1);

    // The 64 KB window runs EEStart only once it is shown, and shows the split box.
    auto* split = add<QCheckBox>(&w, "chbSplit");
    // Hidden explicitly, so it stays hidden when the window is shown until a preset shows it.
    split->hide();
    w.show();
    const DeviceMenuEntry& big = entry("mnu64Kx8");
    QVERIFY(applyPresets(&w, big.presets, When::BeforeShow));
    QCOMPARE(w.eeStarts, 1);
    // The same window now sized for 65536 bytes: 65536 / 16 + 1 = 4097 rows, with EEStart held
    // back until AfterShow.
    QCOMPARE(grid->rowCount(), 4097);
    QVERIFY(applyPresets(&w, big.presets, When::AfterShow));
    QCOMPARE(w.eeStarts, 2);
    QVERIFY(split->isVisible());
}

void TestDeviceMenu::deviceAddressAsDynamicProperty()
{
    QWidget w;
    // A plain QWidget has no declared DeviceAddress, so writing it creates a dynamic property that
    // is read back through property().
    add<QComboBox>(&w, "cmbAddress")->addItems({QStringLiteral("0xC0"), QStringLiteral("0xC2")});
    add<QLineEdit>(&w, "edtAddress");
    QVERIFY(applyPresets(&w, entry("mnuPCA9531").presets, When::AfterShow));
    QCOMPARE(w.property("DeviceAddress").toInt(), 0xC0);
    w.setProperty("DeviceAddress", 0xC4);
    // 0xC4 is written by the test so the next item's write of 0xC0 can be seen.
    QVERIFY(applyPresets(&w, entry("mnuPCA9632").presets, When::AfterShow));
    QCOMPARE(w.property("DeviceAddress").toInt(), 0xC0);
    // The edit shows the address as bare upper-case hex, without the "0x".
    QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("edtAddress"))->text(), QStringLiteral("C0"));
}

void TestDeviceMenu::missingControlIsReported()
{
    // A window lacking cmbAddress and chbOUTDRV: reported, the rest applied.
    QWidget w;
    auto* outne = add<QComboBox>(&w, "cmbOUTNE");
    w.show();
    // ignoreMessage swallows one matching warning each time, and QTest reports any expected
    // warning that never came.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Hide preset on \"chbOUTDRV\": no such control")));
    // false reports a failed preset, but the rest still apply: the title is set and cmbOUTNE is
    // hidden.
    QVERIFY(!applyPresets(&w, entry("mnuPCA9622").presets, When::BeforeShow));
    QCOMPARE(w.windowTitle(), QStringLiteral("PCA9622 16-bit FM+ LED Driver"));
    QVERIFY(!outne->isVisible());

    // A combo item the window does not hold.
    add<QComboBox>(&w, "cmbAddress")->addItem(QStringLiteral("0x40"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such item")));
    QVERIFY(!applyPresets(&w, entry("mnuPCA9538").presets, When::AfterShow));

    // A control of the wrong kind, and a start routine the window lacks.
    add<QLabel>(&w, "edtFillFrom");
    const std::vector<LauncherPreset> wrong{
        {When::BeforeShow, Kind::MaxLength, QStringLiteral("edtFillFrom"), {}, 3, {}},
        {When::BeforeShow, Kind::Invoke, {}, QStringLiteral("RAMStart"), 0, {}},
    };
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not a line edit")));
    // One Invoke failure is expected to produce two warnings, matched by these two patterns.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no such invokable method")));
    QVERIFY(!applyPresets(&w, wrong, When::BeforeShow));
}

// The test classes are declared in this .cpp, so its moc output has to be included here.
QTEST_MAIN(TestDeviceMenu)
#include "test_device_menu.moc"
