#pragma once
// Packets as the wire carried them, for expectations stated literally:
// "01 00 00 03 50 02 4B 00", one text a packet.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

inline QString packetText(const std::vector<uint8_t>& packet)
{
    QStringList bytes;
    for (uint8_t b : packet)
        bytes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(u' ');
}

inline QStringList packetTexts(const std::vector<std::vector<uint8_t>>& packets)
{
    QStringList out;
    for (const auto& packet : packets)
        out << packetText(packet);
    return out;
}
