// The one transfer rule of the I²C bus object, against a scripted host.

#include "bus/i2c/i2c_bus.h"
#include "widgets/fake_host.h"

#include <QTest>

namespace {

// Each int becomes one byte of the array, so rows can write bytes as plain numbers such as 0x12.
QByteArray bytes(std::initializer_list<int> v)
{
    QByteArray b;
    for (int x : v)
        b.append(char(x));
    return b;
}

} // namespace

class TestI2cBus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transact_data()
    {
        QTest::addColumn<int>("writeResult");      // -1: all bytes went out
        QTest::addColumn<QByteArray>("reply");     // empty: nothing arrives
        QTest::addColumn<int>("dataBytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("reads");

        QTest::newRow("complete") << -1 << bytes({0, 0x12, 0x34}) << 2 << 0 << bytes({0x12, 0x34}) << 1;
        // Only 3 of the 8 packet bytes go out; the result is 170, the status passed as transact's
        // third argument, and no read is made.
        QTest::newRow("short send: named status, nothing read") << 3 << bytes({0, 1, 2}) << 2 << 170 << QByteArray() << 0;
        QTest::newRow("no reply") << -1 << QByteArray() << 2 << 255 << QByteArray() << 1;
        // The reply's status byte says success but carries one of two data bytes: the result turns
        // to 255, yet the partial byte 0x12 still reaches r.data.
        QTest::newRow("success without all its data") << -1 << bytes({0, 0x12}) << 2 << 255 << bytes({0x12}) << 1;
        QTest::newRow("failure status passed on") << -1 << bytes({2}) << 2 << 2 << QByteArray() << 1;
        QTest::newRow("write: status alone") << -1 << bytes({0}) << 0 << 0 << QByteArray() << 1;
    }
    void transact()
    {
        QFETCH(int, writeResult);
        QFETCH(QByteArray, reply);
        QFETCH(int, dataBytes);
        QFETCH(int, status);
        QFETCH(QByteArray, data);
        QFETCH(int, reads);

        FakeHost host;
        host.writeResult = writeResult;
        if (!reply.isEmpty())
            host.replies.enqueue(reply);
        i2c::I2cBus bus(host, [] { return 60000000; });
        // The packet is the same in every row; only the expected data length and the short-send
        // status change.
        const auto r = bus.transact({0x01, 0x40, 0x00, 0x01, 0x40, 0x00, 0x02, 0x41}, dataBytes, 170);
        QCOMPARE(int(r.status), status);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.data.data()), qsizetype(r.data.size())), data);
        QCOMPARE(host.calls.UsbBulkRead, reads);
        QCOMPARE(host.written.size(), 1);
        // A read asks for the status byte plus the data, so two data bytes mean a three-byte read.
        if (reads)
            QCOMPARE(host.readCounts.first(), dataBytes + 1);
    }

    // A read's data reaches the caller's buffer only from a complete reply.
    void readArrayKeepsBufferOnShortReply()
    {
        FakeHost host;
        host.replies.enqueue(bytes({0, 0xAA}));
        i2c::I2cBus bus(host, [] { return 60000000; });
        // Filled with 0x5A so any write shows: a reply of status 0 and one of three bytes leaves
        // buf[1] as 0x5A while buf[0] receives 255.
        uint8_t buf[4] = {0x5A, 0x5A, 0x5A, 0x5A};
        bus.I2CReadArray(0x40, 0x00, 3, buf);
        QCOMPARE(int(buf[0]), 255);
        QCOMPARE(int(buf[1]), 0x5A);
        QCOMPARE(host.statuses, QList<uint8_t>{255});
    }
};

QTEST_MAIN(TestI2cBus)
#include "test_i2c_bus.moc"
