// The INI class (profile rules) and the two files of the User Definable
// Device built on it.

#include "core/ini_file.h"
#include "i2c/userdev/definition_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using core::IniFile;
using i2c::DefinitionFile;
using i2c::RegisterTextFile;
using i2c::UserDeviceDefinition;

// Registering std::optional<QString> as a metatype lets iniRead_data use it as a column type, so a
// row can expect either a value or no value at all.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A file that cannot be opened gives empty bytes, so a missing output file makes the later
// comparison fail instead of this helper.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // QVERIFY in a void helper returns only from the helper, so a failed open is reported, but the
    // calling test keeps running with the file unwritten.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Fixture with registers 0 to 2 at address 0x90; kSensorFile is the exact file
// DefinitionFile::write makes from it in a new file.
UserDeviceDefinition sensor()
{
    UserDeviceDefinition d;
    d.name = QStringLiteral("Sensor");
    d.address = 0x90;
    d.maxRegister = 2;
    d.values[0] = QStringLiteral("00");
    d.values[1] = QStringLiteral("4B");
    d.values[2] = QStringLiteral("50");
    d.descriptions[0] = QStringLiteral("Config");
    d.descriptions[1] = QStringLiteral("Low limit");
    d.descriptions[2] = QStringLiteral("High limit");
    return d;
}

// CR LF line endings, no blank lines between sections, the address in hex without a prefix, and
// MaxRegister in decimal.
const QByteArray kSensorFile = "[Device Data]\r\nAddress=90\r\nMaxRegister=2\r\nName=Sensor\r\n"
                               "[Register Data]\r\n0=00\r\n1=4B\r\n2=50\r\n"
                               "[Register Description]\r\n0=Config\r\n1=Low limit\r\n2=High limit\r\n";

} // namespace

class TestDefinitionFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iniWrite_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        // Shared starting file with a comment line, a blank line closing [Device Data] and a
        // second section, so each row can show what a write leaves alone.
        const QByteArray base = "; made by hand\r\n[Device Data]\r\nAddress=A0\r\nName=Old\r\n\r\n[Other]\r\nx=1\r\n";
        QTest::newRow("update in place, order, comment and other section kept")
            << base << "Device Data" << "Address" << "90"
            << QByteArray("; made by hand\r\n[Device Data]\r\nAddress=90\r\nName=Old\r\n\r\n[Other]\r\nx=1\r\n");
        QTest::newRow("section and key match without case; the file keeps its spelling")
            << base << "DEVICE data" << "name" << "New"
            << QByteArray("; made by hand\r\n[Device Data]\r\nAddress=A0\r\nName=New\r\n\r\n[Other]\r\nx=1\r\n");
        // The new key follows Name, the last key of its section, and the blank line stays between
        // that key and [Other].
        QTest::newRow("new key goes to the end of its section, before the blank line")
            << base << "Device Data" << "MaxRegister" << "2"
            << QByteArray("; made by hand\r\n[Device Data]\r\nAddress=A0\r\nName=Old\r\nMaxRegister=2\r\n\r\n"
                          "[Other]\r\nx=1\r\n");
        QTest::newRow("new section at the end of the file")
            << base << "Register Data" << "0" << "FF"
            << QByteArray("; made by hand\r\n[Device Data]\r\nAddress=A0\r\nName=Old\r\n\r\n[Other]\r\nx=1\r\n"
                          "[Register Data]\r\n0=FF\r\n");
        QTest::newRow("LF file is written back with CR LF")
            << QByteArray("[A]\nk=1\n") << "A" << "k" << "2" << QByteArray("[A]\r\nk=2\r\n");
        // The BOM is dropped on reading, é read as UTF-8 C3 A9 is written back as the single byte
        // E9, and ° becomes B0.
        QTest::newRow("UTF-8 with BOM read, Latin-1 written")
            << QByteArray("\xEF\xBB\xBF[A]\r\nk=caf\xC3\xA9\r\n") << "A" << "j" << "\u00B0C"
            << QByteArray("[A]\r\nk=caf\xE9\r\nj=\xB0" "C\r\n");
        // Starting from no bytes at all, the section is created, and the line break inside the
        // value is written as a space.
        QTest::newRow("a line break in a value stays one line")
            << QByteArray() << "A" << "k" << "two\nlines" << QByteArray("[A]\r\nk=two lines\r\n");
    }

    // Each row loads its bytes, makes one writeString call and compares the whole serialized file,
    // so any change to untouched lines also fails.
    void iniWrite()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        IniFile ini;
        ini.loadFromBytes(before);
        ini.writeString(section, key, value);
        QCOMPARE(ini.toBytes(), after);
    }

    void iniRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("expected");

        // Holds a key before any section, padding around a key and its value, a commented-out key,
        // and a second section whose name matches the first when case is ignored.
        const QByteArray f = "x=outside\r\n[Device Data]\r\n  MaxRegister =  7  \r\n;Name=comment\r\n"
                             "[device data]\r\nName=second\r\n";
        QTest::newRow("case-insensitive, trimmed") << f << "DEVICE DATA" << "maxregister"
                                                   << std::optional<QString>(QStringLiteral("7"));
        // Name appears only as a comment in the first section and as a real key in the second; the
        // lookup uses the first matching section only, so it finds nothing.
        QTest::newRow("comment is not a key; first section wins")
            << f << "Device Data" << "Name" << std::optional<QString>();
        // An empty section name does not reach keys that come before the first section header.
        QTest::newRow("key before any section is ignored") << f << "" << "x" << std::optional<QString>();
        QTest::newRow("missing section") << f << "Register Data" << "0" << std::optional<QString>();
    }

    void iniRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, expected);
        IniFile ini;
        ini.loadFromBytes(file);
        QCOMPARE(ini.value(section, key), expected);
    }

    void iniMissingFileIsCreatedAndEraseSection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("new.ini"));
        IniFile ini(path);
        // A missing file loads as an empty file.
        QVERIFY(ini.load());  // missing = empty
        ini.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        ini.writeString(QStringLiteral("B"), QStringLiteral("k"), QStringLiteral("2"));
        ini.writeString(QStringLiteral("C"), QStringLiteral("k"), QStringLiteral("3"));
        // The lower-case "b" still removes [B], which shows that eraseSection matches names
        // without regard to case.
        ini.eraseSection(QStringLiteral("b"));
        QVERIFY(ini.save());
        QCOMPARE(readAll(path), QByteArray("[A]\r\nk=1\r\n[C]\r\nk=3\r\n"));

        // The folder does not exist, yet load still succeeds because a missing file counts as
        // empty; the failure only appears at save, with errorString set.
        IniFile bad(dir.filePath(QStringLiteral("no/such/folder/x.ini")));
        QVERIFY(bad.load());
        bad.writeString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        QVERIFY(!bad.save());
        QVERIFY(!bad.errorString().isEmpty());
    }

    void definitionRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sensor.def"));
        QString error;
        QVERIFY(DefinitionFile::write(path, sensor(), false, &error));
        QCOMPARE(readAll(path), kSensorFile);

        // QVERIFY2 prints the error text from read if no definition comes back.
        const auto d = DefinitionFile::read(path, &error);
        QVERIFY2(d, qPrintable(error));
        QCOMPARE(d->name, QStringLiteral("Sensor"));
        QCOMPARE(d->address, uint8_t(0x90));
        QCOMPARE(d->maxRegister, 2);
        QCOMPARE(d->values[1], QStringLiteral("4B"));
        QCOMPARE(d->descriptions[2], QStringLiteral("High limit"));
        // Registers past maxRegister read as an empty value and the "Undefined Register"
        // description.
        QCOMPARE(d->values[3], QString());
        QCOMPARE(d->descriptions[3], QStringLiteral("Undefined Register"));
    }

    void definitionDefaultsAndCase()
    {
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.def"));
        // A file with no sections yields the defaults: "Unknown Device", address 0, maxRegister
        // 255, every value FF.
        writeAll(empty, "; nothing here\r\n");
        const auto d = DefinitionFile::read(empty, nullptr);
        QVERIFY(d);
        QCOMPARE(d->name, QStringLiteral("Unknown Device"));
        QCOMPARE(d->address, uint8_t(0));
        QCOMPARE(d->maxRegister, 255);
        QCOMPARE(d->values[255], QStringLiteral("FF"));
        QCOMPARE(d->descriptions[0], QStringLiteral("Undefined Register"));

        const QString lower = dir.filePath(QStringLiteral("lower.def"));
        // Lower-case section and key names with LF endings are still read.
        writeAll(lower, "[device data]\nmaxregister=1\naddress=4e\n[REGISTER DATA]\n1=7\n");
        const auto l = DefinitionFile::read(lower, nullptr);
        QVERIFY(l);
        QCOMPARE(l->maxRegister, 1);
        QCOMPARE(l->address, uint8_t(0x4E));
        // Register 0 lies within maxRegister 1 but is absent, so it takes the default FF; register
        // 1's "7" is padded to two digits.
        QCOMPARE(l->values[0], QStringLiteral("FF"));
        QCOMPARE(l->values[1], QStringLiteral("07"));
    }

    // A description cut to 40 characters reads the same before and after a
    // save: blanks the cut leaves at its end go as a read trims them.
    void cutDescriptionReadsAsAfterASave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.def"));
        // Worked example: "reg", then 37 blanks, then "x" makes 41 characters. The cut to 40 drops
        // the "x", and the trailing blanks trim away to "reg".
        writeAll(path, "[Device Data]\r\nMaxRegister=0\r\n[Register Description]\r\n0=reg" + QByteArray(37, ' ') +
                           "x\r\n");
        // cut receives the number of descriptions that were shortened during the read.
        int cut = 0;
        const auto first = DefinitionFile::read(path, nullptr, &cut);
        QVERIFY(first);
        QCOMPARE(cut, 1);
        QCOMPARE(first->descriptions[0], QStringLiteral("reg"));
        QVERIFY(DefinitionFile::write(path, *first, false, nullptr));
        QVERIFY(readAll(path).contains("[Register Description]\r\n0=reg\r\n"));
        // The same variable reads 0 after this read, so read sets the count rather than adding to
        // it.
        const auto again = DefinitionFile::read(path, nullptr, &cut);
        QVERIFY(again);
        QCOMPARE(cut, 0);
        QCOMPARE(again->descriptions[0], QStringLiteral("reg"));
    }

    // Every row must make read fail with the "not a valid device definition file" message.
    void definitionBadInputs_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("MaxRegister above 255") << QByteArray("[Device Data]\r\nMaxRegister=300\r\n");
        QTest::newRow("MaxRegister negative") << QByteArray("[Device Data]\r\nMaxRegister=-1\r\n");
        QTest::newRow("MaxRegister not a number") << QByteArray("[Device Data]\r\nMaxRegister=ten\r\n");
        QTest::newRow("address not hex") << QByteArray("[Device Data]\r\nAddress=ZZ\r\n");
        // Register 2 is within MaxRegister 3, so its value is checked and "G1" is rejected as
        // non-hex.
        QTest::newRow("value not hex") << QByteArray("[Device Data]\r\nMaxRegister=3\r\n[Register Data]\r\n2=G1\r\n");
        // "100" is valid hex, but it has three digits, one more than a register value allows.
        QTest::newRow("value too long") << QByteArray("[Device Data]\r\nMaxRegister=0\r\n[Register Data]\r\n0=100\r\n");
    }

    void definitionBadInputs()
    {
        QFETCH(QByteArray, file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.def"));
        writeAll(path, file);
        QString error;
        QVERIFY(!DefinitionFile::read(path, &error));
        QVERIFY(error.contains(QStringLiteral("not a valid device definition file")));
    }

    void saveInPlaceKeepsLargerKeysSaveAsErases()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.def"));
        UserDeviceDefinition big;
        big.maxRegister = 9;
        for (int r = 0; r <= 9; ++r)
            big.values[size_t(r)] = QStringLiteral("11");
        // The first write puts values and descriptions for registers 0 to 9 into the file; [Notes]
        // is then added by hand.
        QVERIFY(DefinitionFile::write(path, big, false, nullptr));
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        f.write("[Notes]\r\nby=hand\r\n");
        f.close();

        // With the last argument false, the file is saved in place: keys 3 to 9 from the larger
        // device and the [Notes] section survive in the file.
        QVERIFY(DefinitionFile::write(path, sensor(), false, nullptr));
        IniFile ini(path);
        QVERIFY(ini.load());
        QCOMPARE(ini.value(QStringLiteral("Register Data"), QStringLiteral("9")), std::optional<QString>(QStringLiteral("11")));
        QCOMPARE(ini.value(QStringLiteral("Notes"), QStringLiteral("by")), std::optional<QString>(QStringLiteral("hand")));
        QCOMPARE(DefinitionFile::read(path, nullptr)->values[1], QStringLiteral("4B"));
        // Key 3 still holds "11" in the file, but read ignores registers past maxRegister 2 and
        // returns an empty value.
        QCOMPARE(DefinitionFile::read(path, nullptr)->values[3], QString());

        // With the last argument true (Save As), the [Register Data] section is erased before
        // writing, so only the sensor's keys 0 to 2 remain there.
        QVERIFY(DefinitionFile::write(path, sensor(), true, nullptr));  // Save As
        QVERIFY(ini.load());
        QCOMPARE(ini.keys(QStringLiteral("Register Data")), (QStringList{"0", "1", "2"}));
        // Descriptions of the larger device are not part of the erase.
        QVERIFY(ini.valueExists(QStringLiteral("Register Description"), QStringLiteral("9")));
    }

    // Checks the register text format: two-digit hex keys, then the value, two blanks, ";" and the
    // description; unset registers appear as FF with "Undefined Register".
    void registerTextFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("regs.txt"));
        UserDeviceDefinition d;
        d.address = 0xB8;
        d.maxRegister = 0x1A;
        d.values[0x1A] = QStringLiteral("3C");
        d.descriptions[0x1A] = QStringLiteral("Gain");
        QVERIFY(RegisterTextFile::write(path, d, nullptr));
        const QByteArray bytes = readAll(path);
        // MaxRegister is written in decimal: 0x1A becomes 26, while the address and the register
        // keys stay in hex.
        QVERIFY(bytes.startsWith("[Device Data]\r\nAddress=B8\r\nMaxRegister=26\r\n[Register Data]\r\n00=FF  ;Undefined Register\r\n"));
        QVERIFY(bytes.endsWith("\r\n1A=3C  ;Gain\r\n"));
        QVERIFY(!bytes.contains("Name="));
        QVERIFY(!bytes.contains("[Register Description]"));
    }
};

// These tests need only file access, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestDefinitionFiles)
#include "test_definition_files.moc"
