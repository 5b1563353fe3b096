#include "OpenPgp.h"

#include "EngineFormats.h"
#include "HashCatalog.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::string_view ArmourDashes = "-----";

// RFC 4880, section 4.3.
enum TPacketTag : int {
    SignatureTag = 2,
    SecretKeyTag = 5,
    PublicKeyTag = 6,
    SecretSubkeyTag = 7,
    UserIdTag = 13,
};

struct TPacket {
    int Tag;
    std::string_view Body;
    std::string_view Whole; // header and body
};

// The next line of text without its line feed, carriage return or trailing
// blanks; advances text past it.
std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// The kind word of an armour line: "SIGNATURE" of "-----BEGIN PGP SIGNATURE-----".
std::optional<std::string_view> ArmourKind(std::string_view line, std::string_view edge) {
    const std::string prefix = std::string(ArmourDashes) + std::string(edge) + " PGP ";
    if (!line.starts_with(prefix) || !line.ends_with(ArmourDashes) ||
        line.size() < prefix.size() + ArmourDashes.size())
        return std::nullopt;
    return line.substr(prefix.size(), line.size() - prefix.size() - ArmourDashes.size());
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Base64 (RFC 4648) with "=" padding only at the end; nothing for any other character.
std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        const int value = Base64Value(c);
        if (value < 0 || padding > 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    if (padding > 2 || (text.size() % 4) != 0) return std::nullopt;
    return bytes;
}

// The packet at the start of bytes (RFC 4880, section 4.2), old or new
// format; nothing for a header cut short, a body longer than the bytes or a
// partial body length, which no key or signature packet uses.
std::optional<TPacket> PacketAt(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t header = byte(0);
    if ((header & 0x80) == 0) return std::nullopt;
    int tag = 0;
    std::size_t headerSize = 0;
    std::uint64_t length = 0;
    if (header & 0x40) { // new format
        tag = header & 0x3F;
        if (bytes.size() < 2) return std::nullopt;
        const std::uint8_t first = byte(1);
        if (first < 192) {
            length = first;
            headerSize = 2;
        } else if (first < 224) {
            if (bytes.size() < 3) return std::nullopt;
            length = ((first - 192u) << 8) + byte(2) + 192u;
            headerSize = 3;
        } else if (first == 255) {
            if (bytes.size() < 6) return std::nullopt;
            length = (std::uint64_t{byte(2)} << 24) | (byte(3) << 16) | (byte(4) << 8) | byte(5);
            headerSize = 6;
        } else {
            return std::nullopt;
        }
    } else { // old format
        tag = (header >> 2) & 0x0F;
        const int lengthType = header & 0x03;
        if (lengthType == 3) return std::nullopt; // indeterminate length
        const std::size_t lengthBytes = std::size_t{1} << lengthType;
        if (bytes.size() < 1 + lengthBytes) return std::nullopt;
        for (std::size_t i = 0; i < lengthBytes; ++i)
            length = (length << 8) | byte(1 + i);
        headerSize = 1 + lengthBytes;
    }
    if (length > bytes.size() - headerSize) return std::nullopt;
    return TPacket{tag, bytes.substr(headerSize, length), bytes.substr(0, headerSize + length)};
}

// The version 4 fingerprint (RFC 4880, section 12.2): SHA-1 over 0x99, the
// two-byte length and the public key packet's body.
std::string FingerprintOf(std::string_view keyBody) {
    std::string framed{'\x99', static_cast<char>((keyBody.size() >> 8) & 0xFF),
                       static_cast<char>(keyBody.size() & 0xFF)};
    framed += keyBody;
    return FindHashAlgorithm("SHA1")->Class->CalcBinary(framed, &TFormat_HEX::ClassRef);
}

} // namespace

TOpenPgpKind SniffOpenPgp(std::string_view bytes) {
    if (bytes.empty()) return TOpenPgpKind::Other;
    if (const std::optional<TPacket> packet = PacketAt(bytes)) {
        if (packet->Tag == SignatureTag) return TOpenPgpKind::BinarySignature;
        if (packet->Tag == PublicKeyTag) return TOpenPgpKind::BinaryKey;
        return TOpenPgpKind::Other;
    }
    std::string_view line;
    do {
        line = NextLine(bytes);
    } while (line.empty() && !bytes.empty());
    const std::optional<std::string_view> kind = ArmourKind(line, "BEGIN");
    if (kind == "SIGNED MESSAGE") return TOpenPgpKind::ClearSigned;
    if (kind == "SIGNATURE") return TOpenPgpKind::ArmouredSignature;
    if (kind == "PUBLIC KEY BLOCK") return TOpenPgpKind::ArmouredKey;
    return TOpenPgpKind::Other;
}

std::uint32_t Crc24(std::string_view data) {
    constexpr std::uint32_t Init = 0xB704CE, Poly = 0x1864CFB;
    std::uint32_t crc = Init;
    for (char c : data) {
        crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(c)) << 16;
        for (int bit = 0; bit < 8; ++bit) {
            crc <<= 1;
            if (crc & 0x1000000) crc ^= Poly;
        }
    }
    return crc & 0xFFFFFF;
}

std::optional<std::string> Dearmour(std::string_view text) {
    std::string_view line;
    do {
        line = NextLine(text);
    } while (line.empty() && !text.empty());
    const std::optional<std::string_view> kind = ArmourKind(line, "BEGIN");
    if (!kind || kind == "SIGNED MESSAGE") return std::nullopt;
    // Header lines ("Comment: ...") up to the empty line that ends them.
    while (true) {
        if (text.empty()) return std::nullopt;
        line = NextLine(text);
        if (line.empty()) break;
        if (line.find(": ") == std::string_view::npos) return std::nullopt;
    }
    std::string base64;
    std::optional<std::string_view> checksum;
    while (true) {
        if (text.empty()) return std::nullopt;
        line = NextLine(text);
        if (line.starts_with(ArmourDashes)) break;
        if (checksum) return std::nullopt; // the checksum line is the body's last
        if (line.starts_with('='))
            checksum = line.substr(1);
        else
            base64 += line;
    }
    if (ArmourKind(line, "END") != kind) return std::nullopt;
    std::optional<std::string> data = DecodeBase64(base64);
    if (!data) return std::nullopt;
    if (checksum) {
        const std::optional<std::string> crc = DecodeBase64(*checksum);
        if (!crc || crc->size() != 3) return std::nullopt;
        const std::uint32_t written = (static_cast<std::uint8_t>((*crc)[0]) << 16) |
                                      (static_cast<std::uint8_t>((*crc)[1]) << 8) |
                                      static_cast<std::uint8_t>((*crc)[2]);
        if (written != Crc24(*data)) return std::nullopt;
    }
    return data;
}

std::vector<TPublicKey> ReadPublicKeys(std::string_view bytes) {
    std::string binary;
    switch (SniffOpenPgp(bytes)) {
    case TOpenPgpKind::ArmouredKey: {
        std::optional<std::string> dearmoured = Dearmour(bytes);
        if (!dearmoured)
            throw std::runtime_error("its ASCII armour is damaged (the checksum does not match)");
        binary = std::move(*dearmoured);
        break;
    }
    case TOpenPgpKind::BinaryKey:
        binary.assign(bytes);
        break;
    default:
        if (const std::optional<TPacket> packet = PacketAt(bytes);
            (packet && (packet->Tag == SecretKeyTag || packet->Tag == SecretSubkeyTag)) ||
            bytes.starts_with("-----BEGIN PGP PRIVATE KEY BLOCK-----"))
            throw std::runtime_error("it is a secret key: give the public key instead");
        throw std::runtime_error("it is not an OpenPGP public key");
    }

    std::vector<TPublicKey> keys;
    std::string_view rest = binary;
    while (!rest.empty()) {
        const std::optional<TPacket> packet = PacketAt(rest);
        if (!packet) throw std::runtime_error("its packets are damaged");
        rest.remove_prefix(packet->Whole.size());
        if (packet->Tag == SecretKeyTag || packet->Tag == SecretSubkeyTag)
            throw std::runtime_error("it is a secret key: give the public key instead");
        if (packet->Tag == PublicKeyTag) {
            if (packet->Body.empty() || packet->Body[0] != 4)
                throw std::runtime_error("its key is not of OpenPGP version 4");
            keys.push_back({FingerprintOf(packet->Body), {}, {}});
        } else if (packet->Tag == UserIdTag && !keys.empty() && keys.back().UserId.empty()) {
            keys.back().UserId.assign(packet->Body);
        }
        if (!keys.empty()) keys.back().Packets += packet->Whole;
    }
    if (keys.empty()) throw std::runtime_error("it holds no public key");
    return keys;
}

TPublicKey ReadPublicKey(std::string_view bytes) {
    std::vector<TPublicKey> keys = ReadPublicKeys(bytes);
    if (keys.size() > 1)
        throw std::runtime_error("it holds more than one key: give one key per file");
    return std::move(keys.front());
}
