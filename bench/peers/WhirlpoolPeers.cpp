// The peer libraries all compute the final Whirlpool of 2003, the peers of our
// Whirlpool2003. None has Whirlpool-0 or Whirlpool-T, which have the same
// structure (10 rounds, eight 2 KiB tables, Miyaguchi-Preneel) and differ only
// in their constants: the same libraries stand in as cost proxies for them, and
// their library names say so.
#include "../PeerLibraries.h"

#include <cryptopp/whrlpool.h>
#include <gcrypt.h>
#include <mhash.h>
#include <rhash.h>

namespace {

const TPeerRegistration Peers[] = {
    {"Whirlpool", "OpenSSL(W-2003)", OpenSslHash("WHIRLPOOL")},
    {"Whirlpool", "RHash(W-2003)", RHashHash(RHASH_WHIRLPOOL)},
    {"Whirlpool", "mhash(W-2003)", MHashHash(MHASH_WHIRLPOOL)},
    {"Whirlpool", "Botan(W-2003)", BotanHash("Whirlpool")},
    {"Whirlpool", "libgcrypt(W-2003)", GcryptHash(GCRY_MD_WHIRLPOOL)},
    {"Whirlpool", "Crypto++(W-2003)", CryptoppHash<CryptoPP::Whirlpool>()},
    {"Whirlpool1", "OpenSSL(W-2003)", OpenSslHash("WHIRLPOOL")},
    {"Whirlpool1", "RHash(W-2003)", RHashHash(RHASH_WHIRLPOOL)},
    {"Whirlpool1", "mhash(W-2003)", MHashHash(MHASH_WHIRLPOOL)},
    {"Whirlpool1", "Botan(W-2003)", BotanHash("Whirlpool")},
    {"Whirlpool1", "libgcrypt(W-2003)", GcryptHash(GCRY_MD_WHIRLPOOL)},
    {"Whirlpool1", "Crypto++(W-2003)", CryptoppHash<CryptoPP::Whirlpool>()},
    {"Whirlpool2003", "OpenSSL", OpenSslHash("WHIRLPOOL")},
    {"Whirlpool2003", "RHash", RHashHash(RHASH_WHIRLPOOL)},
    {"Whirlpool2003", "mhash", MHashHash(MHASH_WHIRLPOOL)},
    {"Whirlpool2003", "Botan", BotanHash("Whirlpool")},
    {"Whirlpool2003", "libgcrypt", GcryptHash(GCRY_MD_WHIRLPOOL)},
    {"Whirlpool2003", "Crypto++", CryptoppHash<CryptoPP::Whirlpool>()},
};

} // namespace
