/*
 * Turns a Device menu table into a QMenu and writes a launcher's presets into the window it opens.
 * buildDeviceMenu walks the rows in table order and finds each row's parent menu by its path, so a
 * Submenu row must come before any row whose path names it. applyPresets sends each preset of the
 * requested moment through applyOne. applyOne handles the window-level kinds first, then looks up
 * the named child control by object name. Every refusal goes through fail, which warns and returns
 * false without stopping the remaining presets.
 */
#include "widgets/device_menu_kit.h"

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

namespace {

using P = LauncherPreset;
using K = LauncherPreset::Kind;

// ---- applying presets -----------------------------------------------------

const char* kindName(K k)
{
    switch (k) {
    case K::Caption: return "Caption";
    case K::LabelText: return "LabelText";
    case K::EditText: return "EditText";
    case K::MaxLength: return "MaxLength";
    case K::Hide: return "Hide";
    case K::Show: return "Show";
    case K::ComboList: return "ComboList";
    case K::ComboItem: return "ComboItem";
    case K::DeviceAddress: return "DeviceAddress";
    case K::GridRows: return "GridRows";
    case K::Invoke: return "Invoke";
    }
    return "?";
}

// The warning names the control, or the preset's text when no control is named (Caption, Invoke),
// so a failed method or title can still be identified; always returning false lets callers return
// it directly.
bool fail(QWidget* window, const P& p, const char* what)
{
    qWarning("applyPresets: %s (%s): %s preset on \"%s\": %s", window->metaObject()->className(),
             qPrintable(window->objectName()), kindName(p.kind), qPrintable(p.control.isEmpty() ? p.text : p.control),
             what);
    return false;
}

// Only declared properties count: a name the meta-object lacks, or a read-only one, gives false
// instead of creating a dynamic property as QObject::setProperty would.
bool writeProperty(QObject* target, const char* name, const QVariant& value)
{
    const QMetaObject* mo = target->metaObject();
    const int index = mo->indexOfProperty(name);
    if (index < 0)
        return false;
    QMetaProperty prop = mo->property(index);
    return prop.isWritable() && prop.write(target, value);
}

bool setText(QObject* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else
        return writeProperty(control, "text", text);
    return true;
}

bool applyOne(QWidget* window, const P& p)
{
    switch (p.kind) {
    case K::Caption:
        window->setWindowTitle(p.text);
        return true;
    case K::DeviceAddress: {
        // The range is 0 to 255 inclusive: 0xFF passes, while -1 or 256 fail before anything is
        // written.
        if (p.number < 0 || p.number > 0xFF)
            return fail(window, p, "address is not a byte");
        const QVariant value(p.number);
        // A declared property goes through its setter and must be writable; without one,
        // setProperty adds a dynamic property of that name instead.
        if (window->metaObject()->indexOfProperty("DeviceAddress") >= 0) {
            if (!writeProperty(window, "DeviceAddress", value))
                return fail(window, p, "property DeviceAddress is not writable");
        } else {
            window->setProperty("DeviceAddress", value);
        }
        return true;
    }
    case K::Invoke:
        // The name is passed as UTF-8 and the call runs at once; invokeMethod returns false when
        // the window has no invokable of that name callable without arguments.
        if (!QMetaObject::invokeMethod(window, p.text.toUtf8().constData(), Qt::DirectConnection))
            return fail(window, p, "no such invokable method");
        return true;
    default:
        break;
    }

    // An empty control name is reported as "no such control" rather than matching an unnamed
    // child; findChild searches all descendants, not only direct children.
    QObject* control = p.control.isEmpty() ? nullptr : window->findChild<QObject*>(p.control);
    if (!control)
        return fail(window, p, "no such control");

    switch (p.kind) {
    case K::LabelText:
    case K::EditText:
        if (!setText(control, p.text))
            return fail(window, p, "control has no text");
        return true;
    case K::MaxLength: {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (!edit)
            return fail(window, p, "control is not a line edit");
        edit->setMaxLength(p.number);
        return true;
    }
    case K::Hide:
    case K::Show: {
        auto* widget = qobject_cast<QWidget*>(control);
        if (!widget)
            return fail(window, p, "control is not a widget");
        // One branch serves both kinds: the widget ends up visible exactly when the kind is Show.
        widget->setVisible(p.kind == K::Show);
        return true;
    }
    case K::ComboList: {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo)
            return fail(window, p, "control is not a combo box");
        // Emptying and refilling must not look like a user's choice; the
        // ComboItem preset that follows makes the selection.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(p.items);
        combo->setCurrentIndex(-1);
        return true;
    }
    case K::ComboItem: {
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo)
            return fail(window, p, "control is not a combo box");
        // For example, a combo holding 3 items accepts 0 to 2; 3 or -1 fails and the current
        // selection stays as it was.
        if (p.number < 0 || p.number >= combo->count())
            return fail(window, p, "combo box has no such item");
        combo->setCurrentIndex(p.number);
        return true;
    }
    case K::GridRows:
        if (!writeProperty(control, "rowCount", p.number))
            return fail(window, p, "control has no writable rowCount");
        return true;
    default:
        return fail(window, p, "unknown preset");
    }
}

} // namespace

// This is a linear search in which only Item rows match, so a submenu or separator sharing the
// name is skipped; with duplicates, the first item wins.
const DeviceMenuEntry* findDeviceMenuEntry(const std::vector<DeviceMenuEntry>& table, const QString& componentName)
{
    for (const DeviceMenuEntry& e : table)
        if (e.isItem() && e.componentName == componentName)
            return &e;
    return nullptr;
}

bool applyPresets(QWidget* window, const std::vector<LauncherPreset>& presets, LauncherPreset::When when)
{
    bool ok = true;
    // Every preset is tried even after a failure; ok only records that at least one failed.
    for (const LauncherPreset& p : presets)
        if (p.when == when && !applyOne(window, p))
            ok = false;
    return ok;
}

QMenu* buildDeviceMenu(const std::vector<DeviceMenuEntry>& table, QWidget* parent,
                       const std::function<void(const DeviceMenuEntry&)>& onTriggered,
                       const std::function<bool(const DeviceMenuEntry&)>& isAvailable)
{
    auto* root = new QMenu(QStringLiteral("&Device"), parent);
    QHash<QString, QMenu*> menus;
    // The path captions are joined with a newline to form each menu's lookup key.
    const QChar sep(u'\n');
    // The empty key stands for an empty path, meaning the top-level Device menu.
    menus.insert(QString(), root);
    for (const DeviceMenuEntry& e : table) {
        // For example, a row with path ["Memory", "EEPROM"] looks up "Memory\nEEPROM", the key
        // that the Submenu row "EEPROM" under ["Memory"] registered.
        QMenu* host = menus.value(e.path.join(sep));
        Q_ASSERT(host);
        switch (e.type) {
        case DeviceMenuEntry::Type::Submenu: {
            QMenu* sub = host->addMenu(e.caption);
            if (!e.componentName.isEmpty())
                sub->setObjectName(e.componentName);
            sub->menuAction()->setVisible(e.visible);
            menus.insert((QStringList(e.path) << e.caption).join(sep), sub);
            break;
        }
        case DeviceMenuEntry::Type::Separator: {
            QAction* s = host->addSeparator();
            s->setObjectName(e.componentName);
            s->setVisible(e.visible);
            break;
        }
        case DeviceMenuEntry::Type::Item: {
            QAction* a = host->addAction(e.caption);
            a->setObjectName(e.componentName);
            a->setVisible(e.visible);
            // Items of kind None are always enabled, and with no isAvailable callback every item
            // is enabled.
            a->setEnabled(e.kind == LaunchKind::None || !isAvailable || isAvailable(e));
            // The lambda keeps a pointer into the table, so the vector must not be resized or
            // destroyed while the menu lives.
            const DeviceMenuEntry* entry = &e;
            // Using the action as the context object ends the connection when the action is
            // deleted.
            QObject::connect(a, &QAction::triggered, a, [onTriggered, entry] {
                if (onTriggered)
                    onTriggered(*entry);
            });
            break;
        }
        }
    }
    return root;
}

