// The User Definable Device window's files: open, save, save as and the
// register listing, the recent-file list in the settings, and printing.

#include "i2c/userdev/frm_long_i2c.h"

#include "i2c/userdev/frm_long_i2c_texts.h"
#include "widgets/host.h"
#include "widgets/hex_edit.h"
#include "widgets/services.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>

namespace i2c {

using longi2c::hex2;

namespace {

// Registers above MaxRegister get this text as their description in applyDefinition.
const QString& kUndefined = longi2c::undefinedRegister();

// Holds the dialog settings that open and save-as share: the .def filter and default suffix.
// Callers add the title's companions, such as confirmOverwrite and the start folder.
FileDialogRequest definitionFileDialog(const QString& title)
{
    FileDialogRequest options;
    options.title = title;
    options.filter = QStringLiteral("Definition files (*.def);;All files (*)");
    options.defaultSuffix = QStringLiteral("def");
    return options;
}

} // namespace

// ---- files --------------------------------------------------------------------------

UserDeviceDefinition TfrmLongI2C::currentDefinition() const
{
    // Takes all kUserDeviceRegisters registers, not just 0 … MaxRegister. The address comes from
    // addressShown rather than Address, so the file holds what the field shows even before the
    // next address check.
    UserDeviceDefinition d;
    d.name = windowTitle();
    d.address = addressShown();
    d.maxRegister = MaxRegister;
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        d.values[size_t(r)] = cellText(r);
        d.descriptions[size_t(r)] = RegisterDescriptions[size_t(r)];
    }
    return d;
}

bool TfrmLongI2C::saveChangesFirst()
{
    // An unchanged device goes ahead without asking. False comes back only when the user chose Yes
    // and the save then failed or was cancelled.
    if (!DeviceChanged)
        return true;
    // Any answer but Yes, including dismissing the question, lets the caller replace the device
    // and drop the changes.
    if (host().services().question(QStringLiteral("Save changes?"), QStringLiteral("Confirm"), false) !=
        Services::Answer::Yes)
        return true;
    // A save the user cancelled keeps the device here.
    if (!mnuSaveClick())
        return false;
    // Register editors close only after a successful save. A No answer leaves them open here.
    closeRegisterEditors();
    return true;
}

void TfrmLongI2C::applyDefinition(const UserDeviceDefinition& d)
{
    // This goes through setAddressText, so bit 0 is cleared: a file address A1 shows as A0.
    // MaxRegister must be set before showRegisterRows, which reads it.
    setAddressText(hex2(d.address));
    MaxRegister = d.maxRegister;
    showRegisterRows();
    setWindowTitle(d.name);
    for (int r = 0; r < kUserDeviceRegisters; ++r) {
        // Above MaxRegister, cells are emptied and descriptions reset. For example, with
        // MaxRegister 0x1F, registers 0x20 … 0xFF end up blank and undefined.
        setCellText(r, r <= MaxRegister ? d.values[size_t(r)] : QString());
        RegisterDescriptions[size_t(r)] = r <= MaxRegister ? d.descriptions[size_t(r)] : kUndefined;
    }
    colourCells();
    // Reselects the same cell so CurrentRegister and the register line reflect the new values and
    // descriptions.
    stgMemorySelectCell(CurrentRow, CurrentCol);
}

bool TfrmLongI2C::openDefinition(const QString& path)
{
    QString error;
    int cut = 0;
    const auto d = DefinitionFile::read(path, &error, &cut);
    if (!d) {
        host().services().message(error);
        return false;
    }
    // Truncation is only reported; the definition still loads.
    if (cut > 0)
        host().services().message(QStringLiteral("Register descriptions in %1 that are longer than %2 characters "
                                                 "were cut to %2.")
                                      .arg(QFileInfo(path).fileName())
                                      .arg(kDescriptionMaxLength));
    applyDefinition(*d);
    UpdateMRU(path);
    CurrentFileName = path;
    // Cleared last, so the loaded device starts unchanged whatever the apply steps did to the
    // flag.
    DeviceChanged = false;
    return true;
}

void TfrmLongI2C::mnuLoadClick()
{
    // If the user's save is cancelled or fails, the load stops before any dialog appears.
    if (!saveChangesFirst())
        return;
    host().ResetWarning();
    FileDialogRequest options = definitionFileDialog(QStringLiteral("Open Defined Device"));
    // Opening never asks about overwriting.
    options.confirmOverwrite = false;
    const QString path = host().services().openFileName(this, options);
    // Cancelled: the device, its file name and its changed flag stay.
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        host().services().message(QStringLiteral("File does not exist"));
        return;
    }
    openDefinition(path);
}

void TfrmLongI2C::mruClick(int index)
{
    // Indices outside the list are ignored.
    if (index < 0 || index >= MruList.size())
        return;
    const QString path = MruList.at(index);
    // The existence check comes before the save prompt. A missing file is dropped from the list,
    // the menu is redrawn, and MruChanged makes WriteMRU store the shorter list.
    if (!QFileInfo::exists(path)) {
        host().services().message(QStringLiteral("File does not exist"));
        MruList.removeAt(index);
        MruChanged = true;
        DisplayMRU();
        return;
    }
    if (!saveChangesFirst())
        return;
    host().ResetWarning();
    openDefinition(path);
}

bool TfrmLongI2C::saveDefinition(const QString& path, bool eraseRegisterData)
{
    QString error;
    // Save passes false for eraseRegisterData and Save As passes true. On failure the MRU list and
    // the changed flag stay as they were.
    if (!DefinitionFile::write(path, currentDefinition(), eraseRegisterData, &error)) {
        host().services().message(error);
        return false;
    }
    UpdateMRU(path);
    DeviceChanged = false;
    return true;
}

bool TfrmLongI2C::mnuSaveClick()
{
    // With no file yet, Save becomes Save As. Its result is returned, so saveChangesFirst treats a
    // cancelled dialog as false.
    if (CurrentFileName.isEmpty())
        return mnuSaveAsClick();
    return saveDefinition(CurrentFileName, false);
}

bool TfrmLongI2C::mnuSaveAsClick()
{
    FileDialogRequest options = definitionFileDialog(QStringLiteral("Save Device Information"));
    options.directory = m_saveFolder;
    options.confirmOverwrite = true;
    const QString path = host().services().savePath(this, options);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return false;
    return saveDefinition(path, true);
}

void TfrmLongI2C::mnuSaveASCIIClick()
{
    // The text listing changes neither DeviceChanged nor the recent-file list.
    FileDialogRequest options;
    options.title = QStringLiteral("Save Register Data in Text Format");
    options.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    options.defaultSuffix = QStringLiteral("txt");
    options.confirmOverwrite = true;
    const QString path = host().services().savePath(this, options);
    if (path.isEmpty())
        return;
    QString error;
    if (!RegisterTextFile::write(path, currentDefinition(), &error))
        host().services().message(error);
}

// ---- recent files -------------------------------------------------------------------------

namespace {
// Windows compares value names without regard to case: find ours in any spelling.
QString findKey(const QStringList& keys, const QString& name)
{
    // Returns the stored spelling of the key, or an empty string when none matches.
    for (const QString& k : keys)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}
} // namespace

void TfrmLongI2C::LoadMRU()
{
    MruList.clear();
    QSettings settings(mruOrganization(), mruApplication());
    settings.beginGroup(mruGroup());
    const QStringList keys = settings.childKeys();
    // Reading stops at the first missing MRUn. For example, MRU1, MRU2 and MRU4 give two entries;
    // numMRUs is never read.
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        const QString key = findKey(keys, QStringLiteral("MRU%1").arg(i));
        if (key.isEmpty())
            break;
        MruList << settings.value(key).toString();
    }
    MruChanged = false;
}

void TfrmLongI2C::DisplayMRU()
{
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        QAction* a = mru[size_t(i)];
        // Unused slots are hidden and cleared. Because the list fills from the front, mru[0] is
        // visible exactly when the list is not empty.
        if (i < MruList.size()) {
            // The path stays whole; only the menu text doubles its "&".
            QString caption = MruList.at(i);
            caption.replace(QLatin1Char('&'), QLatin1String("&&"));
            a->setText(caption);
            a->setData(MruList.at(i));
            a->setVisible(true);
        } else {
            a->setText(QString());
            a->setData(QVariant());
            a->setVisible(false);
        }
    }
    mnuMruSeparator->setVisible(mru[0]->isVisible());
}

void TfrmLongI2C::UpdateMRU(const QString& fileName)
{
    // Repeats are removed by exact string comparison, then the path goes to the front and the list
    // is trimmed to four. For example, [A,B,C,D] plus C gives [C,A,B,D]; [A,B,C,D] plus E gives
    // [E,A,B,C].
    MruList.removeAll(fileName);
    MruList.prepend(fileName);
    while (MruList.size() > kMaxRecentFiles)
        MruList.removeLast();
    MruChanged = true;
    DisplayMRU();
}

void TfrmLongI2C::WriteMRU()
{
    if (!MruChanged)
        return;
    QSettings settings(mruOrganization(), mruApplication());
    settings.beginGroup(mruGroup());
    const QStringList keys = settings.childKeys();
    // Old mru1 … mru4 and numMRUs are removed in any spelling before writing. Otherwise a shorter
    // list would leave stale entries, and names differing only in case would sit side by side.
    for (int i = 1; i <= kMaxRecentFiles; ++i)
        for (const QString& k : keys)
            if (k.compare(QStringLiteral("mru%1").arg(i), Qt::CaseInsensitive) == 0)
                settings.remove(k);
    const QString numKey = findKey(keys, QStringLiteral("numMRUs"));
    if (!numKey.isEmpty())
        settings.remove(numKey);
    settings.setValue(QStringLiteral("numMRUs"), int(MruList.size()));
    for (int i = 0; i < MruList.size(); ++i)
        settings.setValue(QStringLiteral("mru%1").arg(i + 1), MruList.at(i));
    // Flushes to the settings store before the flag is cleared.
    settings.sync();
    MruChanged = false;
}

// ---- print and reset ---------------------------------------------------------------------

QStringList TfrmLongI2C::printLines() const
{
    QStringList lines;
    lines << QStringLiteral("Device Name is: ") + windowTitle();
    lines << QStringLiteral("Device Address is: 0x") + hex2(addressShown());
    lines << QStringLiteral("Register  Value  Register Description");
    // One line per defined register. Register 0x05 holding "3C" with description "ctrl" prints as
    // "  0x05     3C    ;ctrl".
    for (int r = 0; r <= MaxRegister; ++r)
        lines << QStringLiteral("  0x") + hex2(r) + QStringLiteral("     ") + cellText(r) + QStringLiteral("    ;") +
                     RegisterDescriptions[size_t(r)];
    return lines;
}

bool TfrmLongI2C::printDeviceData(QPrinter& printer)
{
    QPainter painter;
    // A printer that cannot start leaves nothing drawn and returns false.
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    painter.setFont(font);
    // The metrics are measured on the printer, so line heights are in the printer's pixels,
    // matching the paint rectangle.
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    int y = metrics.ascent();
    const QRect area(0, 0, page.width(), page.height());
    for (const QString& line : printLines()) {
        // A new page starts when the next line's descent would pass the page height. The baseline
        // then restarts at the ascent.
        if (y + metrics.descent() > area.height()) {
            printer.newPage();
            y = metrics.ascent();
        }
        painter.drawText(0, y, line);
        y += lineHeight;
    }
    return painter.end();
}

void TfrmLongI2C::mnuPrintClick()
{
    QPrinter printer;  // the default printer
    // When a PDF path is set, output goes to that file instead of the default printer.
    if (!m_printFileName.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_printFileName);
    }
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrint"));
    // A rejected dialog prints nothing and shows no message.
    if (host().services().execDialog(dialog) != QDialog::Accepted)
        return;
    if (!printDeviceData(printer))
        host().services().message(QStringLiteral("The printer could not be started."));
}

} // namespace i2c
