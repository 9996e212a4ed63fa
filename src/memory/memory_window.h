#pragma once
// What every memory window of the I²C program shares, whatever its size:
// the two grids over the window's one copy of the memory, the size and
// byte-address labels, fill / copy / checkerboards with their warnings,
// showing and verifying a block, the memory-image files with their
// dialogs, and closing with "Save changes?". Each window builds its own
// form around these and adds its bus transfers.

#include "core/memory_files.h"
#include "memory/memory_grid.h"
#include "widgets/chip_window.h"
#include "widgets/html_status_bar.h"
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
class LongRun;
class QAction;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;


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

    // Compares the part with the grid: 0, 153 or the status of the failed
    // reply; nothing when an input was refused before any traffic.
    virtual std::optional<uint8_t> Verify() = 0;
    // Verify, then its outcome in the status bar (65 for a match).
    void btnVerifyClick();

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
    MemoryWindow(Host& host, const memory::GridOptions& options, int addressDigits, QWidget* parent);

    // ---- files
    struct FileSetup {
        QString openTitle = QStringLiteral("Open EEPROM File");
        QString saveTitle = QStringLiteral("Save EEPROM Data As");
        QList<FileType> types{FileType::Bin, FileType::Hex, FileType::Mem, FileType::Csv};
        QString openSuffix = QStringLiteral("bin");   // the dialogs' default extensions
        QString saveSuffix = QStringLiteral("mem");
        bool resetWarningFirst = true;                // Open and Save As clear the status text first
        QString memOpenFailed;                        // text for a .mem file that cannot be opened
        core::CsvFile::CellPolicy csvCells = core::CsvFile::CellPolicy::Strict;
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
    // The .mem record of the two-byte-address parts, with the warning for
    // a file that holds more than the part.
    core::MemFileLarge::ReadResult readLargeMemRecord(QByteArrayView file, std::span<const uint8_t> current);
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
    // Inside a long run: lets the window repaint (at most every 40 ms), and
    // waits a write cycle to its deadline while painting.
    void pump();
    void waitWriteCycle(int milliseconds);
    // Runs `body` as one long run of this window: shown disabled, the
    // user's input dropped, adapter events held until it ends. The outcome
    // is reported inside `body`, so that it outlives the held events.
    void longRun(const std::function<void()>& body);
    void setMessage(const QString& html);

    // The progress panel of a whole transfer, which reports its outcome
    // through ErrorMessage when it ends.
    ProgressScope reportingProgress();

    // Whole-memory transfers, block by block. Each window keeps its own
    // rules as arguments: the packet of block b, the block length, the
    // length of the adapter's answer, the write-cycle wait.
    using PacketOf = std::function<std::vector<uint8_t>(int block)>;
    struct BlockRun {
        int count;
        int length;   // data bytes of each block; block b starts at address b * length
    };
    enum class OnFailure { Stop, ReadOn };
    // Reads every block into the grid (a block whose reply is not whole and
    // good leaves its rows as they were). Returns 0 or the status that
    // counts: the failed one with Stop, the first failed one with ReadOn.
    uint8_t readBlocks(BlockRun run, const PacketOf& packetOf, OnFailure onFailure, ProgressScope* progress);
    // Compares every block with the grid: 0, 153 at the first difference,
    // or the status of the first reply that was not whole and good.
    uint8_t verifyBlocks(BlockRun run, const PacketOf& packetOf, ProgressScope* progress);
    // Sends blocks 0 ... count-1 with sendBlock (true when the adapter took
    // the whole packet); after each: progress, repaint, the adapter's status
    // (replyLength bytes asked for), then the write-cycle wait if there is
    // one. Stops at the first failure and returns its status, else 0.
    uint8_t writeBlocks(int count, const std::function<bool(int block)>& sendBlock, int replyLength,
                        std::optional<int> waitMs, ProgressScope& progress);
    // The window's Disable and Enable, around every bus operation.
    virtual void Disable() = 0;
    virtual void Enable() = 0;
    // Read All and Write All: nothing while another operation runs, or when
    // the size or the device address (from readDevice, which reports a
    // refused text) is refused; else run(device, size) between Disable and
    // Enable, as a long run unless it is one short transfer.
    enum class Length { Long, OneTransfer };
    void wholeMemoryOperation(const std::function<std::optional<uint8_t>()>& readDevice,
                              const std::function<void(uint8_t device, int size)>& run,
                              Length length = Length::Long);
    // Read Byte and Write Byte: the same frame, with the two inputs read in
    // the order the button reads them (so that the right refusal shows
    // first when both are bad); then run(device, address) between Disable
    // and Enable.
    enum class ByteInputs { DeviceFirst, AddressFirst };
    void byteOperation(ByteInputs order, const std::function<std::optional<uint8_t>()>& readDevice,
                       const std::function<void(uint8_t device, uint32_t address)>& run);
    // One byte: the read puts the byte into the grid at address when the
    // reply is whole and good; both return the status to report.
    uint8_t readOneByte(const std::vector<uint8_t>& packet, uint32_t address);
    uint8_t writeOneByte(const std::vector<uint8_t>& packet);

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
    // The EEPROM forms' page-size list (1 ... 64) and write-time box (0 ... 100 ms, 10).
    static QComboBox* makePageSizeBox(QWidget* parent);
    static QSpinBox* makeWriteCycleBox(QWidget* parent);
    // The fill value edit: "FF"; left empty it becomes "FF", one digit gets a leading "0".
    static HexEdit* makeFillWithEdit(QWidget* parent, const char* name);
    // "Byte Address=0x" and lblWordAddress, for the transfers box.
    QHBoxLayout* wordAddressRow(QWidget* parent);
    // The five transfer buttons in pairs (read beside write), Verify below:
    // the panel keeps its height at the program's start size.
    static QGridLayout* transferButtons(QPushButton* readOne, QPushButton* writeOne, QPushButton* readAll,
                                        QPushButton* writeAll, QPushButton* verify);

    void closeEvent(QCloseEvent* event) override;

    memory::MemoryGrid* m_grid = nullptr;
    ReentryGuard m_busy;
    LongRun* m_run = nullptr;   // the run going on, if any
    bool m_dataChanged = false;
    // Close All empties the message panel instead of ResetWarning.
    bool m_closeAllClearsMessage = false;
    // Windows that keep no "changed" flag close without asking to save.
    bool m_asksToSave = true;
    // The third line of a verify failure names the grid's byte this way.
    QString m_verifyExpectedLabel = QStringLiteral("Correct value=0x");

private:
    int m_addressDigits;
    QString m_saveName;   // preset by opening a HEX file
    QString m_fileErrorHtml;   // the status text of the last refused file, until a file loads
};

} // namespace i2c
