// The parts the LED driver windows share: their File menu and the register
// export command.

#include "chips/kit/window_parts.h"
#include "widgets/chip_window.h"
#include "widgets/fake_host.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QtTest>

class TestWindowParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileMenu()
    {
        FakeHost host;
        ChipWindow window(host);
        auto* extra = new QAction(QStringLiteral("Export Register Data"), &window);
        // makeFileMenu returns the menu together with its Exit action. The extra action given here
        // must appear above the fixed Close, Close All and Exit items.
        const kit::FileMenu m = kit::makeFileMenu(&window, {extra});
        QCOMPARE(m.file->title(), QStringLiteral("&File"));
        QStringList items;
        for (QAction* a : m.file->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Export Register Data", "Close", "Close All", "-", "Exit"}));
        QCOMPARE(m.exit->shortcut(), QKeySequence(QStringLiteral("Ctrl+X")));
        // Exit is also added to the window's own actions, not only to the menu.
        QVERIFY(window.actions().contains(m.exit));
    }

    void exportCommand()
    {
        FakeHost host;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.txt"));
        // asked counts calls of the values callback, which shows whether export asked the window
        // for its registers at all.
        int asked = 0;
        auto values = [&]() -> std::optional<kit::RegisterValues> {
            ++asked;
            return kit::RegisterValues{{0x05, 0x0A}, {0xFA, 0xFF}};
        };
        // An empty save name means the dialog was cancelled, and exportRegisters then returns
        // before calling values.
        host.fakeServices.saveNames.enqueue(QString());   // cancelled
        kit::exportRegisters(host, "Test Data File", values);
        QCOMPARE(asked, 0);
        {
            // The file is first filled with 300 bytes, so the exact comparison below shows that
            // the export replaces the old content rather than writing over its start.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(300, 'x'));
        }
        host.fakeServices.saveNames.enqueue(path);
        kit::exportRegisters(host, "Test Data File", values);
        // "All files" shows files without an extension too.
        QCOMPARE(host.fakeServices.saveDialogs.last().filter, QStringLiteral("Text files (*.txt);;All files (*)"));
        QVERIFY(host.fakeServices.saveDialogs.last().confirmOverwrite);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The file holds the caption line and then one Register[0xRR] = 0xVV line per value pair,
        // each line ended by CR LF.
        QCOMPARE(f.readAll(), QByteArray("Test Data File\r\nRegister[0x05] = 0x0A\r\nRegister[0xFA] = 0xFF\r\n"));
        // A window without values writes nothing.
        host.fakeServices.saveNames.enqueue(dir.filePath(QStringLiteral("none.txt")));
        // When the callback returns no values, no file is created even though a name was chosen.
        kit::exportRegisters(host, "Test Data File", [] { return std::optional<kit::RegisterValues>(); });
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none.txt"))));
    }
};

QTEST_MAIN(TestWindowParts)
#include "test_window_parts.moc"
