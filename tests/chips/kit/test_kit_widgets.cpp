// The register-window kit, piece by piece: what each piece promises the
// windows built on it (a programmatic set never looks like a user's click,
// the address comes from the item shown, the Device ID fields sit where the
// I²C-bus standard puts them).

#include "chips/kit/address_combo.h"
#include "chips/kit/bit_view.h"
#include "chips/kit/device_id.h"
#include "chips/kit/hex_lamp_display.h"
#include "chips/kit/kit_ui.h"
#include "widgets/auto_write_box.h"
#include "widgets/fake_services.h"
#include "widgets/hex_edit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using kit::BitView;

// Each slot covers one kit piece. FakeServices collects the messages a piece would show, so a
// refusal appears as an entry in services.messages.
class TestKitWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bitViewOrderAndCaptions();
    void bitViewSetValueIsSilentClickIsNot();
    void bitViewColumnsFlowDown();
    void bitViewReadOnlyIgnoresClicks();
    void bitViewWidthIsClamped();
    void addressComboSelectsFirstAndParses();
    void addressComboWithoutItemsRefuses();
    void addressListSpans();
    void deviceIdDecode_data();
    void deviceIdDecode();
    void deviceIdPanelShowsBytesAndFields();
    void lampDisplayKeepsValueAndLeadingZero();
    void hexEditSetterReportsChange();
    void hexEditWithoutKeyFilterTakesAnyTextButRefusesItOnExit();
    void reformatExitRefusalIsReported();
    void autoWriteFixedCaption();
    void firstFailureKeepsTheFirst();
};

void TestKitWidgets::bitViewOrderAndCaptions()
{
    // Items run from the highest bit down, while box indices are bit numbers. So item 0 carries
    // caption P7 and box 0 is bit 0 with caption P0. Box names append the bit index to the prefix,
    // and each box's Tag property holds its bit value, 8 for bit 3.
    BitView v(8);
    v.setItemCaptions({"P7", "P6", "P5", "P4", "P3", "P2", "P1", "P0"});
    v.setBoxNamePrefix(QStringLiteral("chbReg1"));
    QCOMPARE(v.item(0)->text(), QStringLiteral("P7"));
    QCOMPARE(v.box(0)->text(), QStringLiteral("P0"));
    QCOMPARE(v.box(7)->objectName(), QStringLiteral("chbReg17"));
    QCOMPARE(v.box(3)->property("Tag").toInt(), 8);
    // An index past the width gives nullptr.
    QCOMPARE(v.box(8), nullptr);

    v.setStateCaptions(QStringLiteral("High"), QStringLiteral("Low"));
    // 0xA5 is 1010 0101, so bits 7, 5, 2 and 0 take the first state caption and the others the
    // second: box 7 shows High, box 6 Low and box 0 High.
    v.setValue(0xA5);
    QCOMPARE(v.value(), 0xA5u);
    QCOMPARE(v.box(7)->text(), QStringLiteral("High"));
    QCOMPARE(v.box(6)->text(), QStringLiteral("Low"));
    QCOMPARE(v.box(0)->text(), QStringLiteral("High"));
    v.setValue(0x1FF);   // bits beyond the view are ignored
    QCOMPARE(v.value(), 0xFFu);
}

void TestKitWidgets::bitViewSetValueIsSilentClickIsNot()
{
    BitView v(4);
    v.setStateCaptions(QStringLiteral("Input"), QStringLiteral("Output"));
    v.show();
    QSignalSpy clicks(&v, &BitView::bitClicked);
    // setValue updates the boxes without emitting bitClicked, even on a shown view.
    v.setValue(0x0F);
    v.setValue(0x00);
    QCOMPARE(clicks.count(), 0);

    // The click lands near the box's left edge at mid height. It sets bit 2, which is reported as
    // index 2 with new state true. The value becomes 1 << 2 = 0x04, and the box takes the first
    // state caption.
    QTest::mouseClick(v.box(2), Qt::LeftButton, {}, QPoint(6, v.box(2)->height() / 2));
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), 2);
    QCOMPARE(clicks.at(0).at(1).toBool(), true);
    QCOMPARE(v.value(), 0x04u);
    QCOMPARE(v.box(2)->text(), QStringLiteral("Input"));
}

void TestKitWidgets::bitViewColumnsFlowDown()
{
    BitView v(16);
    // With 16 items in two columns, items 0 to 7 stack down the left column, and item 8 starts the
    // right column level with item 0.
    v.setColumns(2);
    v.show();
    // Item 0 (bit 15) heads the left column, item 8 (bit 7) the right one.
    QCOMPARE(v.item(0)->x(), v.item(7)->x());
    QVERIFY(v.item(8)->x() > v.item(0)->x());
    QCOMPARE(v.item(8)->y(), v.item(0)->y());
    QVERIFY(v.item(7)->y() > v.item(0)->y());
}

void TestKitWidgets::bitViewReadOnlyIgnoresClicks()
{
    BitView v(8);
    v.setReadOnly(true);
    v.show();
    QSignalSpy clicks(&v, &BitView::bitClicked);
    // A mouse click sent to the view at box 5's centre and a Space key on the box itself are both
    // ignored, yet setValue still changes the value afterwards.
    QTest::mouseClick(&v, Qt::LeftButton, {}, v.box(5)->geometry().center());
    QTest::keyClick(v.box(5), Qt::Key_Space);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(v.value(), 0u);
    v.setValue(0x20);
    QCOMPARE(v.value(), 0x20u);
}

void TestKitWidgets::bitViewWidthIsClamped()
{
    // Widths are clamped to the range 2 to 16, and at 16 the mask covers all sixteen bits.
    QCOMPARE(BitView(1).count(), 2);
    QCOMPARE(BitView(17).count(), 16);
    QCOMPARE(BitView(16).mask(), 0xFFFFu);
}

void TestKitWidgets::addressComboSelectsFirstAndParses()
{
    // The third argument sets maxVisibleItems. The combo is not editable and selects its first
    // item at once, and that item's text parses to the address.
    kit::AddressCombo c(nullptr, {"0x40", "0x42", "0xE8"}, 10);
    QVERIFY(!c.isEditable());
    QCOMPARE(c.maxVisibleItems(), 10);
    QCOMPARE(c.currentIndex(), 0);
    QCOMPARE(c.address(), std::optional<uint8_t>(0x40));
    c.setCurrentIndex(2);
    QCOMPARE(c.address(), std::optional<uint8_t>(0xE8));
    // Replacing the list selects the first new item again, whatever was selected before.
    c.setAddresses({"0x90", "0x92"});
    QCOMPARE(c.currentIndex(), 0);
    QCOMPARE(c.address(), std::optional<uint8_t>(0x90));
}

void TestKitWidgets::addressComboWithoutItemsRefuses()
{
    FakeServices services;
    // A combo with no items has no address, and checkedAddress also reports this in exactly one
    // message.
    kit::AddressCombo c;
    QCOMPARE(c.address(), std::nullopt);
    QCOMPARE(c.checkedAddress(services), std::nullopt);
    QCOMPARE(services.messages, QStringList{QStringLiteral("No device address is selected")});
}

void TestKitWidgets::addressListSpans()
{
    // Each pair is an inclusive range walked in steps of two and written as 0x with two upper-case
    // digits. The range ending at 0xFE stops there.
    QCOMPARE(kit::addressList({{0x40, 0x46}, {0xE0, 0xE2}}),
             (QStringList{"0x40", "0x42", "0x44", "0x46", "0xE0", "0xE2"}));
    QCOMPARE(kit::addressList({{0xFA, 0xFE}}), (QStringList{"0xFA", "0xFC", "0xFE"}));
}

void TestKitWidgets::deviceIdDecode_data()
{
    QTest::addColumn<int>("b0");
    QTest::addColumn<int>("b1");
    QTest::addColumn<int>("b2");
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("revision");
    // The rows fix the layout. Manufacturer is b0 plus the high nibble of b1. Part is the low
    // nibble of b1 plus the top five bits of b2. Revision is the low three bits of b2. So 12 34 56
    // gives manufacturer 123, part 0x80 | 0x0A = 08A and revision 6.
    QTest::newRow("12 34 56") << 0x12 << 0x34 << 0x56 << "Manufacturer ID : 123" << "Part ID : 08A" << "Revision : 6";
    QTest::newRow("FF FF FF") << 0xFF << 0xFF << 0xFF << "Manufacturer ID : FFF" << "Part ID : 1FF" << "Revision : 7";
    QTest::newRow("00 00 00") << 0x00 << 0x00 << 0x00 << "Manufacturer ID : 000" << "Part ID : 000" << "Revision : 0";
    // Each field alone: the borders between them.
    QTest::newRow("manufacturer low bit") << 0x00 << 0x10 << 0x00 << "Manufacturer ID : 001" << "Part ID : 000" << "Revision : 0";
    QTest::newRow("part high bit") << 0x00 << 0x08 << 0x00 << "Manufacturer ID : 000" << "Part ID : 100" << "Revision : 0";
    QTest::newRow("part low bit") << 0x00 << 0x00 << 0x08 << "Manufacturer ID : 000" << "Part ID : 001" << "Revision : 0";
}

void TestKitWidgets::deviceIdDecode()
{
    QFETCH(int, b0);
    QFETCH(int, b1);
    QFETCH(int, b2);
    const kit::DeviceId id = kit::decodeDeviceId(uint8_t(b0), uint8_t(b1), uint8_t(b2));
    QTEST(kit::manufacturerText(id), "manufacturer");
    QTEST(kit::partText(id), "part");
    QTEST(kit::revisionText(id), "revision");
}

void TestKitWidgets::deviceIdPanelShowsBytesAndFields()
{
    kit::DeviceIdPanel p;
    QCOMPARE(p.objectName(), QStringLiteral("grbDeviceID"));
    QCOMPARE(p.title(), QStringLiteral("Device ID"));
    QCOMPARE(p.DeviceID1->text(), QStringLiteral("??"));
    QCOMPARE(p.lblManufacturer->text(), QStringLiteral("Manufacturer ID : xxxxxxxxxxxx"));
    QCOMPARE(p.lblPartID->text(), QStringLiteral("Part ID : xxxxxxxxx"));
    QCOMPARE(p.lblRev->text(), QStringLiteral("Revision : xxx"));
    QCOMPARE(p.btnReadDeviceID->text(), QStringLiteral("Read"));
    // For 00 1A 0B, manufacturer is 0x001, part is 0xA << 5 | 0x0B >> 3 = 0x141 and revision is
    // 0x0B & 7 = 3. Each byte is shown as two upper-case hex digits.
    p.showId(0x00, 0x1A, 0x0B);
    QCOMPARE(p.DeviceID0->text(), QStringLiteral("00"));
    QCOMPARE(p.DeviceID1->text(), QStringLiteral("1A"));
    QCOMPARE(p.DeviceID2->text(), QStringLiteral("0B"));
    QCOMPARE(p.lblManufacturer->text(), QStringLiteral("Manufacturer ID : 001"));
    QCOMPARE(p.lblPartID->text(), QStringLiteral("Part ID : 141"));
    QCOMPARE(p.lblRev->text(), QStringLiteral("Revision : 3"));
}

void TestKitWidgets::lampDisplayKeepsValueAndLeadingZero()
{
    // The display shows two hex digits with a leading zero, so 0x0A reads 0A and the start value
    // reads 00.
    kit::HexLampDisplay d;
    QCOMPARE(d.digitCount(), 2);
    QCOMPARE(d.mode(), QLCDNumber::Hex);
    QCOMPARE(d.text(), QStringLiteral("00"));
    d.setValue(0x0A);
    QCOMPARE(d.value(), uint8_t(0x0A));
    QCOMPARE(d.text(), QStringLiteral("0A"));
    d.setValue(0xE5);
    QCOMPARE(d.text(), QStringLiteral("E5"));
}

void TestKitWidgets::hexEditSetterReportsChange()
{
    HexEdit e;
    QSignalSpy user(&e, &HexEdit::userChanged);
    // setByte returns whether the text changed: 0x0A over "0A" gives false and 0x0B gives true.
    // Neither setter counts as a user change.
    e.setText(QStringLiteral("0A"));
    QCOMPARE(e.setByte(0x0A), false);
    QCOMPARE(e.setByte(0x0B), true);
    QCOMPARE(e.text(), QStringLiteral("0B"));
    QCOMPARE(user.count(), 0);
}

void TestKitWidgets::hexEditWithoutKeyFilterTakesAnyTextButRefusesItOnExit()
{
    FakeServices services;
    HexEdit e;
    // Without the hex filter, any typed character gets in, upper-cased. The Reformat rule cannot
    // parse GZ, so the text stays, refuseBadExit reports one message and byteValue is empty.
    e.setHexOnly(false);
    e.setExitRule(HexEdit::ExitRule::Reformat);
    kit::refuseBadExit(&e, services);
    QTest::keyClicks(&e, QStringLiteral("gz"));
    QCOMPARE(e.text(), QStringLiteral("GZ"));
    e.applyExitRule();
    QCOMPARE(e.text(), QStringLiteral("GZ"));
    QCOMPARE(services.messages.size(), 1);
    QCOMPARE(e.byteValue(), std::nullopt);

    // The default filter drops g and - and upper-cases a.
    HexEdit filtered;
    QTest::keyClicks(&filtered, QStringLiteral("g-a"));
    QCOMPARE(filtered.text(), QStringLiteral("A"));
}

void TestKitWidgets::reformatExitRefusalIsReported()
{
    FakeServices services;
    HexEdit e;
    e.setExitRule(HexEdit::ExitRule::Reformat);
    kit::refuseBadExit(&e, services);
    QSignalSpy user(&e, &HexEdit::userChanged);
    // On exit, "7" is reformatted to "07", which counts as one user change. An empty text is
    // refused with a message, stays empty, and is not a user change.
    e.setText(QStringLiteral("7"));
    e.applyExitRule();
    QCOMPARE(e.text(), QStringLiteral("07"));
    QCOMPARE(user.count(), 1);
    QCOMPARE(services.messages.size(), 0);
    e.setText(QString());
    e.applyExitRule();
    QCOMPARE(e.text(), QString());
    QCOMPARE(user.count(), 1);
    QCOMPARE(services.messages.size(), 1);
}

void TestKitWidgets::autoWriteFixedCaption()
{
    // The second argument starts the box ticked with the caption Auto Write On. With
    // setCaptionFollowsClick(false) a click unticks it but the caption stays, whereas a default
    // box's caption follows the click to Auto Write Off.
    AutoWriteBox box(nullptr, true);
    box.setCaptionFollowsClick(false);
    box.show();
    box.click();
    QVERIFY(!box.isChecked());
    QCOMPARE(box.text(), QStringLiteral("Auto Write On"));
    AutoWriteBox normal(nullptr, true);
    normal.click();
    QCOMPARE(normal.text(), QStringLiteral("Auto Write Off"));
}

void TestKitWidgets::firstFailureKeepsTheFirst()
{
    // Zero notes are ignored and the first non-zero status is kept, so a later non-zero note such
    // as 1 does not replace 2.
    kit::FirstFailure f;
    f.note(0);
    QCOMPARE(f.status(), uint8_t(0));
    f.note(2);
    f.note(0);
    f.note(1);
    QCOMPARE(f.status(), uint8_t(2));
}

QTEST_MAIN(TestKitWidgets)
#include "test_kit_widgets.moc"
