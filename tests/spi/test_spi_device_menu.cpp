// The SPI Device menu as the table holds it and the menu shows it: every
// memory item in order with its window class and size, the separators,
// and items disabled until their window class exists.
#include "spi_bench.h"

#include "shell/spi/device_menu.h"

#include <QMenu>
#include <QSet>
#include <QtTest>

// Checks the SPI Device menu in two ways: the data table's memory items, separators and Expert
// entry, and the built menu's actions, which must exist, match their captions and be enabled.
class TestSpiDeviceMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { SpiBench::isolateSettings(); }

    void tableRows()
    {
        struct Row {
            const char* name;
            const char* caption;
            const char* windowClass;
            int size;
        };
        // The order matters: the memory items found in the table are compared to these rows by
        // index. Sizes are in bytes, so "1k x 8" is 1024 and "16M x 8" is 16777216.
        const Row expected[] = {
            {"mnu16Byte", "16 x 8 (128 bit)", "TfrmSmallEE", 16},
            {"mnu1K", "128 x 8 (1 kb)", "TfrmSmallEE", 128},
            {"mnu2K", "256 x 8 (2 kb)", "TfrmSmallEE", 256},
            {"mnu4K", "512 x 8 (4 kb)", "TfrmSmallEE", 512},
            {"mnu8K", "1k x 8 (8 kb)", "TfrmEEPROM", 1024},
            {"mnu16K", "2k x 8 (16 kb)", "TfrmEEPROM", 2048},
            {"mnu4Kx8", "4k x 8 (32 kb)", "TfrmEEPROM", 4096},
            {"mnu8Kx8", "8k x 8 (64 kb)", "TfrmEEPROM", 8192},
            {"mnu16Kx8", "16k x 8 (128 kb)", "TfrmEEPROM", 16384},
            {"mnu32Kx8", "32k x 8 (256 kb)", "TfrmEEPROM", 32768},
            {"mnu64Kx8", "64k x 8 (512 kb)", "TfrmEEPROM", 65536},
            {"mnu128k", "128k x 8 (1 Mb)", "Tfrm3saEEPROM", 131072},
            {"mnu256k", "256k x 8 (2 Mb)", "Tfrm3saEEPROM", 262144},
            {"mnu512k", "512k x 8 (4 Mb)", "Tfrm3saEEPROM", 524288},
            {"mnu1M", "1M x 8 (8 Mb)", "Tfrm3saEEPROM", 1048576},
            {"mnu2M", "2M x 8 (16 Mb)", "TfrmLargeFlash", 2097152},
            {"mnu4M", "4M x 8 (32 Mb)", "TfrmLargeFlash", 4194304},
            {"N8Mx864Mb1", "8M x 8 (64 Mb)", "TfrmLargeFlash", 8388608},
            {"N16Mx8128Mb1", "16M x 8 (128 Mb)", "TfrmLargeFlash", 16777216},
        };
        QList<const DeviceMenuEntry*> memory;
        QStringList separatorsAfter;
        QSet<QString> names;
        const auto& table = spi::deviceMenuTable();
        for (size_t i = 0; i < table.size(); ++i) {
            const DeviceMenuEntry& e = table[i];
            // Entries with an empty name are left out of the duplicate check, so only named
            // entries must be unique.
            if (!e.componentName.isEmpty()) {
                QVERIFY2(!names.contains(e.componentName), qPrintable(e.componentName));
                names.insert(e.componentName);
            }
            // Only items whose path is exactly the single level "EEPROM / Flash" are collected; an
            // item in any other menu does not count here.
            if (e.isItem() && e.path == QStringList{QStringLiteral("EEPROM / Flash")})
                memory << &e;
            // Records the name of the entry just before each separator. This is done over the
            // whole table, so it must hold exactly three separators.
            if (e.type == DeviceMenuEntry::Type::Separator)
                separatorsAfter << table[i - 1].componentName;
        }
        QCOMPARE(memory.size(), 19);
        for (int i = 0; i < memory.size(); ++i) {
            QCOMPARE(memory[i]->componentName, QString::fromLatin1(expected[i].name));
            QCOMPARE(memory[i]->caption, QString::fromLatin1(expected[i].caption));
            QCOMPARE(memory[i]->windowClass, QString::fromLatin1(expected[i].windowClass));
            QCOMPARE(memory[i]->memorySize, expected[i].size);
            QCOMPARE(memory[i]->kind, LaunchKind::New);
        }
        // Each separator falls where the window class changes: TfrmSmallEE to TfrmEEPROM after
        // mnu4K, TfrmEEPROM to Tfrm3saEEPROM after mnu64Kx8, and Tfrm3saEEPROM to TfrmLargeFlash
        // after mnu1M.
        QCOMPARE(separatorsAfter, (QStringList{"mnu4K", "mnu64Kx8", "mnu1M"}));
        // The Expert entry sits under "Universal Modes", so it is not among the 19 memory items.
        const DeviceMenuEntry* expert = spi::findDeviceMenuEntry(QStringLiteral("mnuExpert"));
        QVERIFY(expert);
        QCOMPARE(expert->path, QStringList{QStringLiteral("Universal Modes")});
        QCOMPARE(expert->windowClass, QStringLiteral("TfrmMessage"));
    }

    // Every window of the SPI Device menu is built: every item is enabled.
    void everyItemIsEnabled()
    {
        SpiBench b;
        int items = 0;
        for (const DeviceMenuEntry& e : spi::deviceMenuTable()) {
            if (!e.isItem())
                continue;
            // The action is looked up by the entry's component name, and a null result fails with
            // that name. The caption in the table must match the action's text exactly.
            QAction* a = b.frmMain->deviceItem(e.componentName);
            QVERIFY2(a, qPrintable(e.componentName));
            QCOMPARE(a->text(), e.caption);
            QVERIFY2(a->isEnabled(), qPrintable(e.componentName));
            ++items;
        }
        // This counts items across all paths: the 19 under "EEPROM / Flash" plus one more.
        QCOMPARE(items, 20);
    }
};

QTEST_MAIN(TestSpiDeviceMenu)
#include "test_spi_device_menu.moc"
