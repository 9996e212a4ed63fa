#pragma once
// The flash programming window: programs an SPI flash of 2 to 16 MB straight
// from a file, page by page, and verifies the part against the file. The
// image is streamed, never held whole.

#include "widgets/chip_window.h"
#include "widgets/reentry_guard.h"

#include <cstdint>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSpinBox;

namespace spi {

class InstructionSet;
class SpiBus;

class TfrmLargeFlash : public ChipWindow {
    Q_OBJECT
public:
    TfrmLargeFlash(Host& host, SpiBus& bus, QWidget* parent = nullptr);
    ~TfrmLargeFlash() override;

    // "Device Information"
    QLabel* lblDeviceSize = nullptr;
    QComboBox* cmbPageSize = nullptr;
    QSpinBox* spnCycleTime = nullptr;
    // "File Information"
    QLabel* lblFileSize = nullptr;
    QLabel* lblFileName = nullptr;
    QLabel* lblFileLocation = nullptr;
    // "Instruction Set"
    InstructionSet* instructions = nullptr;
    // The buttons and their frame (a click on the frame starts Write All too).
    QFrame* pnlButtons = nullptr;
    QPushButton* btnWrite = nullptr;
    QPushButton* btnVerify = nullptr;

    QMenuBar* menuBar = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuClose = nullptr;
    QAction* mnuCloseAll = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuEraseDevice = nullptr;

    // The chosen file, empty when none.
    QString fileName() const { return m_fileName; }
    // Chooses a file without the dialog (what Open does after it).
    void setFile(const QString& fileName);

    void mnuOpenClick();
    void btnWriteClick();
    void btnVerifyClick();
    // Compares the part with the file: 0, 153 or 255; nothing when the file
    // was refused before any traffic.
    std::optional<uint8_t> Verify();
    // Compares n bytes at CurrentAddress; shows the first difference and
    // returns 153, else 0.
    int VerifyData(const uint8_t* FilePointer, const uint8_t* DataPointer, int BytesToCheck, int CurrentAddress);
    void btnWriteBEClick();
    void mnuCloseClick();
    void mnuCloseAllClick();
    void mnuExitClick();

    // How long Bulk Erase waits at most for the part to finish, by its size.
    static int maxEraseMs(qint64 deviceSize);

    // Page and block sizes on the wire.
    static constexpr int kVerifyBlock = 256;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file's length now, shown in lblFileSize; refuses (with a message) a
    // file that is gone, is not a regular file or is larger than the part.
    std::optional<qint64> measureFile();
    // "The file ... is empty.": Write All and Verify have nothing to do.
    QString emptyFileText() const;
    qint64 deviceSize() const;

    SpiBus& m_bus;
    QString m_fileName;
    int m_writeTime = 5;
    // Stands for detaching Write All's handler while a transfer runs.
    ReentryGuard m_busy;
};

} // namespace spi
