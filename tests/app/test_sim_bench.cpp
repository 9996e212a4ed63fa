// The simulated bench: every chip answers alone at its address (two chips
// on one address would read as garbage), and the chips the windows start
// with are there.
#include "app/sim_bench.h"
#include "sim/bus_switches.h"

#include <QtTest>

class TestSimBench : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // On the main adapter and on each memory adapter of the bench.
    void noTwoChipsShareAnAddress_data()
    {
        QTest::addColumn<int>("adapter");
        QTest::newRow("5IM1") << -1;
        for (app::I2cMemoryAdapter which : app::kI2cMemoryAdapters)
            QTest::newRow(app::serialOf(which)) << int(which);
    }
    void noTwoChipsShareAnAddress()
    {
        QFETCH(int, adapter);
        sim::VirtualClock clock;
        sim::SimI2cAdapter bench(clock);
        if (adapter < 0)
            app::populateI2cBench(bench, clock);
        else
            app::populateI2cMemoryBench(bench, clock, app::I2cMemoryAdapter(adapter));
        const auto targets = bench.bus().targets();
        QVERIFY(targets.size() >= (adapter < 0 ? 10u : 1u));
        for (int address = 1; address < 0x80; ++address) {
            int answering = 0;
            for (const auto& t : targets)
                if (t->respondsTo(uint8_t(address)))
                    ++answering;
            QVERIFY2(answering <= 1, qPrintable(QStringLiteral("0x%1 answered by %2 chips")
                                                    .arg(address, 2, 16, QLatin1Char('0'))
                                                    .arg(answering)));
        }
    }

    // The PCA9501 behind channel 7 of the PCA9548A: with the channel
    // connected, its port (0x3A) and EEPROM (0xBA) answer alone.
    void channelSevenChipsAnswerAlone()
    {
        sim::VirtualClock clock;
        sim::SimI2cAdapter adapter(clock);
        app::populateI2cBench(adapter, clock);
        const auto pca9548 = sim::benchSwitchPCA9548A(adapter);
        QVERIFY(pca9548);
        const auto behind = pca9548->channel(7).targets();
        QCOMPARE(behind.size(), size_t(2));
        QVERIFY(behind[0]->respondsTo(0x3A >> 1));
        QVERIFY(behind[1]->respondsTo(0xBA >> 1));
        for (int address = 1; address < 0x80; ++address) {
            int answering = 0;
            for (const auto& t : behind)
                answering += t->respondsTo(uint8_t(address)) ? 1 : 0;
            if (answering == 0)
                continue;
            QCOMPARE(answering, 1);
            // Every channel is disconnected here, so the main bus answers alone.
            for (const auto& t : adapter.bus().targets())
                QVERIFY2(!t->respondsTo(uint8_t(address)),
                         qPrintable(QStringLiteral("0x%1 taken on the main bus").arg(address * 2, 2, 16)));
        }
    }

    void windowsFindTheirChips_data()
    {
        QTest::addColumn<int>("address8");
        QTest::newRow("PCA9536") << 0x82;
        QTest::newRow("PCA9537") << 0x92;
        QTest::newRow("PCA9554") << 0x40;
        QTest::newRow("PCA9554A") << 0x70;
        QTest::newRow("PCA9538") << 0xE0;
        QTest::newRow("memories at A0") << 0xA0;
        QTest::newRow("PCA9550") << 0xC0;
        QTest::newRow("PCA9530") << 0xC2;
        QTest::newRow("PCA9553") << 0xC4;
        QTest::newRow("PCA9533") << 0xC6;
        QTest::newRow("PCA9551") << 0xC8;
        QTest::newRow("PCA9552") << 0xCA;
        QTest::newRow("PCA9531") << 0xCC;
        QTest::newRow("PCA9532") << 0xCE;
        QTest::newRow("PCA9955A") << 0x02;
        QTest::newRow("PCA9956A") << 0x04;
        QTest::newRow("PCA9955") << 0xD6;
        QTest::newRow("PCA9685") << 0xDA;
        QTest::newRow("SAA1064") << 0x72;
        QTest::newRow("LM75A") << 0x90;
        QTest::newRow("PCT2075") << 0x50;
        QTest::newRow("PCT2202") << 0x94;
        QTest::newRow("SA56004") << 0x98;
        QTest::newRow("NE1617") << 0x32;
        QTest::newRow("SE98, SE97, SE97B") << 0x30;
        QTest::newRow("PCA9539") << 0xE8;
        QTest::newRow("PCA9555") << 0x4C;
        QTest::newRow("PCA9574") << 0x42;
        QTest::newRow("PCA9575") << 0x5E;
        QTest::newRow("PCA9502") << 0x9E;
        QTest::newRow("PCA9672") << 0x26;
        QTest::newRow("PCA9673") << 0x28;
        QTest::newRow("PCA9698") << 0x5C;
        QTest::newRow("PCA9506") << 0x4E;
        QTest::newRow("PCA9543A") << 0xE2;
        QTest::newRow("PCA9541") << 0xF0;
        QTest::newRow("PCA8550") << 0x9C;
        // Behind the PCA9548A's channel 6, which the bench selects; no
        // main-bus chip shares its address (the PCF8570 sits behind the PCA9546A).
        QTest::newRow("PCF8563") << 0xA2;
        QTest::newRow("PCA9634, PCA9624") << 0xD0;
        QTest::newRow("PCA9633, PCA9632") << 0xD2;
        QTest::newRow("PCA9635, PCA9622") << 0xD4;
        QTest::newRow("PCA9626") << 0xD8;
    }
    void windowsFindTheirChips()
    {
        QFETCH(int, address8);
        sim::VirtualClock clock;
        sim::SimI2cAdapter adapter(clock);
        app::populateI2cBench(adapter, clock);
        bool found = false;
        for (const auto& t : adapter.bus().targets())
            found = found || t->respondsTo(uint8_t(address8 >> 1));
        QVERIFY(found);
    }

    // The DIMM sensor windows list 0x30 to 0x3E and start at 0x30: an SE98
    // answers there, and an SE97B further down the list, each with its
    // device ID (register 0x07) and manufacturer ID (0x06).
    void dimmSensorWindowsFindTheirParts_data()
    {
        QTest::addColumn<int>("address8");
        QTest::addColumn<int>("reg");
        QTest::addColumn<std::vector<uint8_t>>("reply");
        QTest::newRow("SE98 device ID at 0x30") << 0x30 << 0x07 << std::vector<uint8_t>{0x00, 0x0B, 0x98};
        QTest::newRow("SE98 manufacturer ID at 0x30") << 0x30 << 0x06 << std::vector<uint8_t>{0x00, 0x7E, 0x7E};
        QTest::newRow("SE97 at 0x34") << 0x34 << 0x07 << std::vector<uint8_t>{0x00, 0x0B, 0x97};
        QTest::newRow("SE97B at 0x36") << 0x36 << 0x07 << std::vector<uint8_t>{0x00, 0x0B, 0x9B};
    }
    void dimmSensorWindowsFindTheirParts()
    {
        QFETCH(int, address8);
        QFETCH(int, reg);
        QFETCH(std::vector<uint8_t>, reply);
        sim::VirtualClock clock;
        sim::SimI2cAdapter adapter(clock);
        app::populateI2cBench(adapter, clock);
        // The windows' word read: write the pointer, read two bytes.
        const std::vector<uint8_t> packet{0x01, 0x40, 0x00, 0x01, 0x00, 0x02, uint8_t(address8), uint8_t(address8 | 1),
                                          uint8_t(reg)};
        adapter.bulkOut(0x02, packet);
        std::vector<uint8_t> in(64, 0x5A);
        const auto t = adapter.bulkIn(0x82, in);
        in.resize(std::min<size_t>(t.count, 3));
        QCOMPARE(in, reply);
    }

    // Expert Mode's full-duplex transfers on the SPI bench: the flash on
    // SSN0 answers its JEDEC id, the loopback slave on SSN2 its own bytes.
    void spiBenchAnswersExpertMode()
    {
        sim::VirtualClock clock;
        sim::SimSpiAdapter adapter(clock);
        app::populateSpiBench(adapter, clock);
        auto transfer = [&adapter](std::vector<uint8_t> packet, size_t replyBytes) {
            adapter.bulkOut(0x02, packet);
            std::vector<uint8_t> reply(64, 0x5A);
            const auto in = adapter.bulkIn(0x82, reply);
            reply.resize(std::min(in.count, replyBytes + 1));
            return reply;
        };
        QCOMPARE(transfer({0x01, 0x70, 0x00, 0x04, 0x9F, 0x00, 0x00, 0x00}, 4),
                 (std::vector<uint8_t>{0xFF, 0x20, 0x20, 0x18}));
        QCOMPARE(transfer({0x01, 0x72, 0x00, 0x03, 0x06, 0x02, 0x1F}, 3), (std::vector<uint8_t>{0x06, 0x02, 0x1F}));
        QVERIFY(adapter.protocolErrors().empty());
    }
};

QTEST_GUILESS_MAIN(TestSimBench)
#include "test_sim_bench.moc"
