// The little of OpenPGP (RFC 4880) that the program reads itself: what kind
// of file a key or signature file is by its first bytes, ASCII armour, and
// the primary key's fingerprint and user ID of a public key. Checking
// signatures is gpgv's job, never this file's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the first bytes of a file say it holds.
enum class TOpenPgpKind {
    Other,             // none of the below
    ClearSigned,       // "-----BEGIN PGP SIGNED MESSAGE-----"
    ArmouredSignature, // "-----BEGIN PGP SIGNATURE-----"
    ArmouredKey,       // "-----BEGIN PGP PUBLIC KEY BLOCK-----"
    BinarySignature,   // a signature packet (tag 2)
    BinaryKey,         // a public key packet (tag 6)
};

// The kind of bytes by their start: an armour line (after blank lines), or
// the packet tag of the first packet header (RFC 4880, section 4.2).
TOpenPgpKind SniffOpenPgp(std::string_view bytes);

// The binary packets of an armoured block (RFC 4880, section 6): the armour
// line, header lines up to an empty line, Base64 lines, an optional "=" line
// with the CRC-24 of the data, which must then match, and the END line of
// the same kind. Nothing when the text is no such block.
std::optional<std::string> Dearmour(std::string_view text);

// The CRC-24 of RFC 4880, section 6.1.
std::uint32_t Crc24(std::string_view data);

// A public key as the user is asked to confirm it before trusting it.
struct TPublicKey {
    std::string Fingerprint; // the primary key's, 40 upper-case hex digits (version 4)
    std::string UserId;      // its first user ID, as written in the key
    std::string Packets;     // the binary transferable public key
};

// The public keys of a key file's or keyring's bytes, armoured or binary, in
// their order. Throws std::runtime_error with the reason in plain words when
// the bytes hold no version 4 public key, or hold a secret key.
std::vector<TPublicKey> ReadPublicKeys(std::string_view bytes);

// The one public key of a key file: as ReadPublicKeys, and refused when the
// file holds more than one key.
TPublicKey ReadPublicKey(std::string_view bytes);
