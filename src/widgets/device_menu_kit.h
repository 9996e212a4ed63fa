#pragma once
// The Device menu as plain data, for both programs: every submenu, item and
// separator in menu order, which window each item opens and what its
// launcher writes into that window. Each program keeps its own table; the
// main windows' launchers, the simulated benches and the tests read it.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QMenu;
class QWidget;

// One thing a launcher writes into the window it opens.
//
// Contract with the windows (checked by applyPresets, which reports a
// preset naming anything the window lacks):
// - Caption sets the window title (an MDI subwindow follows it).
// - LabelText / EditText set the text of the control (QLabel, QLineEdit,
//   QAbstractButton, or any control with a writable "text" property).
//   Code-set text emits textChanged but never textEdited.
// - MaxLength sets QLineEdit::maxLength (Qt cuts longer text to it).
// - Hide / Show change the control's visibility.
// - ComboList empties the QComboBox and fills it with `items`, signals
//   blocked, leaving nothing selected; a ComboItem preset follows it.
// - ComboItem selects item `number` with setCurrentIndex: this emits
//   currentIndexChanged (so a window may follow the selection) but never
//   activated, so chip-writing handlers connected to activated stay quiet.
// - DeviceAddress writes the byte `number` into the window's property
//   "DeviceAddress". A window that keeps the unit's DeviceAddress byte
//   exposes it as a writable Q_PROPERTY of that name; without one the
//   value lands in a dynamic property (a QDynamicPropertyChangeEvent
//   tells the window).
// - GridRows writes `number` into the control's writable property
//   "rowCount" (the memory grids: size / 16 + 1, one header row).
// - Invoke calls the window's invokable method named `text` (EEStart,
//   RAMStart, FillGrids: row headers, column headers 0-F, every byte
//   cell "FF" and every text cell ".").
struct LauncherPreset {
    enum class When { BeforeShow, AfterShow };
    enum class Kind {
        Caption,
        LabelText,
        EditText,
        MaxLength,
        Hide,
        Show,
        ComboList,
        ComboItem,
        DeviceAddress,
        GridRows,
        Invoke,
    };

    When when = When::BeforeShow;
    Kind kind = Kind::Caption;
    QString control;    // object name of the control; empty for window-level kinds
    QString text;       // Caption, LabelText, EditText; method name for Invoke
    int number = 0;     // ComboItem index, MaxLength, DeviceAddress byte, GridRows
    QStringList items;  // ComboList
};

enum class LaunchKind {
    Single,  // create while the form variable is empty, then show
    New,     // create a new window on every click into the form variable
    None,    // empty handler: the item does nothing
};

// How a launcher shows its window the first time: as its Part says.
enum class OpenSize { Normal, Maximized };

struct DeviceMenuEntry {
    enum class Type { Submenu, Item, Separator };

    Type type = Type::Item;
    // Captions of the submenus that hold this row, outermost first (the
    // "&Device" menu itself is not listed). A Submenu row opens a submenu
    // of its own caption inside `path`.
    QStringList path;
    QString caption;        // exactly as the menu shows it, blanks included
    QString componentName;  // objectName of the action; a separator's name
    QString handler;        // click handler of TfrmMain
    QString windowClass;    // TfrmPCA9554
    QString formVariable;   // frmPCA9554
    LaunchKind kind = LaunchKind::None;
    bool callsEnableMenus = false;
    bool visible = true;    // as the menu stands after FormCreate
    int memorySize = 0;     // bytes, memory items only
    OpenSize openSize = OpenSize::Normal;
    std::vector<LauncherPreset> presets;

    bool isItem() const { return type == Type::Item; }
};

// The item of `table` with this component name, or nullptr.
const DeviceMenuEntry* findDeviceMenuEntry(const std::vector<DeviceMenuEntry>& table, const QString& componentName);

// Applies the presets of one moment (before or after showing) in order.
// Returns false, with a warning naming window, preset and control, when a
// preset names a control, property or method the window lacks, or a combo
// item it does not hold; the other presets are still applied.
bool applyPresets(QWidget* window, const std::vector<LauncherPreset>& presets,
                  LauncherPreset::When when);

// Builds the "&Device" menu from a table: submenus, items (objectName =
// component name, text = caption), separators and hidden rows as the table
// holds them. An item whose window is not available stays in the menu but
// disabled; items with empty handlers are always enabled. Triggering an item
// calls onTriggered with its table row (the table must outlive the menu).
QMenu* buildDeviceMenu(const std::vector<DeviceMenuEntry>& table, QWidget* parent,
                       const std::function<void(const DeviceMenuEntry&)>& onTriggered,
                       const std::function<bool(const DeviceMenuEntry&)>& isAvailable);

// Shorthands for writing tables.
namespace presets {
constexpr LauncherPreset::When Before = LauncherPreset::When::BeforeShow;
constexpr LauncherPreset::When After = LauncherPreset::When::AfterShow;
using When = LauncherPreset::When;
using K = LauncherPreset::Kind;
inline LauncherPreset caption(const QString& t) { return {Before, K::Caption, {}, t, 0, {}}; }
inline LauncherPreset labelText(const QString& c, const QString& t, When w) { return {w, K::LabelText, c, t, 0, {}}; }
inline LauncherPreset editText(const QString& c, const QString& t, When w) { return {w, K::EditText, c, t, 0, {}}; }
inline LauncherPreset maxLength(const QString& c, int n) { return {Before, K::MaxLength, c, {}, n, {}}; }
inline LauncherPreset hide(const QString& c) { return {Before, K::Hide, c, {}, 0, {}}; }
inline LauncherPreset show(const QString& c, When w) { return {w, K::Show, c, {}, 0, {}}; }
inline LauncherPreset comboList(const QString& c, const QStringList& items, When w) { return {w, K::ComboList, c, {}, 0, items}; }
inline LauncherPreset comboItem(const QString& c, int index, When w) { return {w, K::ComboItem, c, {}, index, {}}; }
inline LauncherPreset deviceAddress(int byte, When w) { return {w, K::DeviceAddress, {}, {}, byte, {}}; }
inline LauncherPreset gridRows(const QString& c, int rows) { return {Before, K::GridRows, c, {}, rows, {}}; }
inline LauncherPreset invoke(const QString& method, When w) { return {w, K::Invoke, {}, method, 0, {}}; }
} // namespace presets
