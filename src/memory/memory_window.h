#pragma once
// What every memory window of the I²C program shares, whatever its size:
// the two grids over the window's one copy of the memory, the size and
// byte-address labels, fill / copy / checkerboards with their warnings,
// showing and verifying a block, the memory-image files with their
// dialogs, and closing with "Save changes?". Each window builds its own
// form around these and adds its bus transfers.

#include "memory/memory_grid.h"
#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class HexEdit;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace core {
struct ImageReadResult;
struct MemFileError;
}

namespace i2c {

class MemoryWindow : public ChipWindow {
    Q_OBJECT
public:
    enum class FileType { Bin, Hex, Mem, Csv };

    memory::MemoryGrid& grid() { return *m_grid; }
    memory::MemoryGridModel& image() { return m_grid->model(); }

    // Unsaved edits of this window.
    bool DataChanged() const { return m_dataChanged; }
    // True while a bus operation runs (its buttons do nothing then).
    bool busy() const { return m_busy.busy(); }
    // The size as the size label holds it, never more than the grid holds.
    int deviceSize() const;
    // Prepare the grids as the launchers do: every byte 0xFF, header and
    // data column widths 30 and 23.
    Q_INVOKABLE void FillGrids();

    // Shows a block of bytes from grid row RowPointer (1 = address 0).
    void DisplayData(int RowPointer, std::span<const uint8_t> data);
    // Compares a block with the grid from row RowPointer; at the first
    // difference it shows the failure and returns 153, else 0.
    uint8_t VerifyData(int RowPointer, std::span<const uint8_t> data);

    // Closing.
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();

    // Controls every memory window has, named as on the forms.
    memory::MemoryGridView* stgMemory = nullptr;
    memory::MemoryGridView* stgText = nullptr;
    QLabel* lblDeviceSize = nullptr;
    QLabel* lblWordAddress = nullptr;

protected:
    // addressDigits: how many hex digits the byte-address label shows.
    MemoryWindow(ChipHost& host, const memory::GridOptions& options, int addressDigits, QWidget* parent);

    // ---- files
    struct FileSetup {
        QString openTitle = QStringLiteral("Open EEPROM File");
        QString saveTitle = QStringLiteral("Save EEPROM Data As");
        QList<FileType> types{FileType::Bin, FileType::Hex, FileType::Mem, FileType::Csv};
        QString openSuffix = QStringLiteral("bin");   // the dialogs' default extensions
        QString saveSuffix = QStringLiteral("mem");
        bool resetWarningFirst = true;                // Open and Save As clear the status text first
        QString memOpenFailed;                        // text for a .mem file that cannot be opened
    };
    FileSetup m_files;
    QString fileFilter() const;

    // The Open command: dialog, reader, image; caption and DataChanged only
    // when the file was loaded. Returns true then.
    bool openFile();
    // The Save As command: true when a file was written.
    bool saveFileAs();
    // What closing with "Yes" runs.
    virtual bool saveAs() { return saveFileAs(); }

    // Format hooks. readMemFile may apply the record's settings to the
    // window's controls when the result is good.
    virtual core::ImageReadResult readMemFile(QByteArrayView file, std::span<const uint8_t> current);
    virtual QByteArray writeMemFile(std::span<const uint8_t> image);
    virtual core::ImageReadResult readBinFile(QByteArrayView file, std::span<const uint8_t> current);
    // A refused file: a short .mem goes to a message box, the rest to the
    // status panel as invalidFileHtml gives it.
    virtual void showFileError(const core::MemFileError& error);
    virtual QString invalidFileHtml(const QString& text, bool firstKind) const;

    // ---- grid operations (the edits differ by window)
    void fillRange(HexEdit* from, HexEdit* to, HexEdit* with);
    void copyRange(HexEdit* start, HexEdit* end, HexEdit* target);
    void checkerboard(bool inverted);

    // ---- inputs, read before any traffic; a bad text is reported and refused
    std::optional<uint8_t> readAddressBox(QComboBox* box);
    std::optional<uint32_t> readWordAddress();

    // ---- bus
    bool send(const std::vector<uint8_t>& packet);
    // Reads into a zeroed buffer; returns the bytes that arrived (0 on failure).
    int receive(uint8_t* buffer, int count);
    void pump();
    void setMessage(const QString& html);

    // Runs a function on every way out of a scope (Enable after Disable).
    class OnExit {
    public:
        explicit OnExit(std::function<void()> f) : m_f(std::move(f)) {}
        ~OnExit() { m_f(); }
        OnExit(const OnExit&) = delete;
        OnExit& operator=(const OnExit&) = delete;

    private:
        std::function<void()> m_f;
    };

    // ---- form helpers
    static QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint);
    static QAction* makeAction(QMenu* menu, const char* name, const QString& caption);
    static HexEdit* makeHexEdit(QWidget* parent, const char* name, const QString& text, int maxLength,
                                const QString& hint = {});
    // The address-box of the forms: editable, two upper-case hex digits.
    static QComboBox* makeAddressBox(QWidget* parent, const QStringList& items);
    static const QStringList& addressItems();   // "A0" ... "AE"

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    memory::MemoryGrid* m_grid = nullptr;
    ReentryGuard m_busy;
    bool m_dataChanged = false;
    // Close All empties the message panel instead of ResetWarning.
    bool m_closeAllClearsMessage = false;

private:
    std::optional<FileType> offeredType(const QString& name) const;

    int m_addressDigits;
    bool m_shownOnce = false;
    QString m_saveName;   // preset by opening a HEX file
};

} // namespace i2c
