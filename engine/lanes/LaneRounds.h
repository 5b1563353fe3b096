// The compression functions of the multi-buffer paths, written once over a
// vector type V of lanes. V offers +, ^, Broadcast and the bitwise selections
// Choose(a, b, c) = a ? b : c, Majority(a, b, c) and
// OrNotXor(a, b, c) = (a | ~b) ^ c; a V of 32-bit words RotateLeft<S>, and
// for SHA-256 and SHA-512 RotateRight<S> and ShiftRight<S>. Each file that includes this
// compiles the bodies for its own instruction set; the unnamed namespace keeps
// them apart.
#pragma once

#include "../hashes/SHA512Kernels.h"
#include "../hashes/SHAKernels.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

// RFC 1320, one step: a := (a + f(b, c, d) + X[k] + constant) <<< s.
template <int S, class V> inline void Md4Step(V& a, V f, V xk) {
    a = RotateLeft<S>(a + f + xk);
}

// RFC 1320: the three rounds over the 16 message words x of one block per lane.
template <class V> inline void Md4Rounds(V (&h)[4], const V (&x)[16]) {
    V a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 16; i += 4) {
        Md4Step<3>(a, Choose(b, c, d), x[i]);
        Md4Step<7>(d, Choose(a, b, c), x[i + 1]);
        Md4Step<11>(c, Choose(d, a, b), x[i + 2]);
        Md4Step<19>(b, Choose(c, d, a), x[i + 3]);
    }
    const V k2 = V::Broadcast(0x5A827999);
    for (int i = 0; i < 4; ++i) {
        Md4Step<3>(a, Majority(b, c, d), x[i] + k2);
        Md4Step<5>(d, Majority(a, b, c), x[i + 4] + k2);
        Md4Step<9>(c, Majority(d, a, b), x[i + 8] + k2);
        Md4Step<13>(b, Majority(c, d, a), x[i + 12] + k2);
    }
    const V k3 = V::Broadcast(0x6ED9EBA1);
    static constexpr int Round3Order[4] = {0, 2, 1, 3};
    for (int i : Round3Order) {
        Md4Step<3>(a, b ^ c ^ d, x[i] + k3);
        Md4Step<9>(d, a ^ b ^ c, x[i + 8] + k3);
        Md4Step<11>(c, d ^ a ^ b, x[i + 4] + k3);
        Md4Step<15>(b, c ^ d ^ a, x[i + 12] + k3);
    }
    h[0] = h[0] + a;
    h[1] = h[1] + b;
    h[2] = h[2] + c;
    h[3] = h[3] + d;
}

// RFC 1321, one step: a := b + ((a + f(b, c, d) + X[k] + T) <<< s).
template <int S, class V> inline void Md5Step(V& a, V b, V f, V xt) {
    a = b + RotateLeft<S>(a + f + xt);
}

// RFC 1321: the four rounds over the 16 message words x of one block per lane.
template <class V> inline void Md5Rounds(V (&h)[4], const V (&x)[16]) {
    static constexpr std::uint32_t T[64] = {
        0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613,
        0xFD469501, 0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193,
        0xA679438E, 0x49B40821, 0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D,
        0x02441453, 0xD8A1E681, 0xE7D3FBC8, 0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED,
        0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A, 0xFFFA3942, 0x8771F681, 0x6D9D6122,
        0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70, 0x289B7EC6, 0xEAA127FA,
        0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665, 0xF4292244,
        0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
        0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB,
        0xEB86D391};
    auto xt = [&](int k, int i) { return x[k] + V::Broadcast(T[i]); };
    V a = h[0], b = h[1], c = h[2], d = h[3];
    for (int i = 0; i < 16; i += 4) {
        Md5Step<7>(a, b, Choose(b, c, d), xt(i, i));
        Md5Step<12>(d, a, Choose(a, b, c), xt(i + 1, i + 1));
        Md5Step<17>(c, d, Choose(d, a, b), xt(i + 2, i + 2));
        Md5Step<22>(b, c, Choose(c, d, a), xt(i + 3, i + 3));
    }
    for (int i = 0; i < 16; i += 4) {
        Md5Step<5>(a, b, Choose(d, b, c), xt((5 * i + 1) % 16, 16 + i));
        Md5Step<9>(d, a, Choose(c, a, b), xt((5 * i + 6) % 16, 17 + i));
        Md5Step<14>(c, d, Choose(b, d, a), xt((5 * i + 11) % 16, 18 + i));
        Md5Step<20>(b, c, Choose(a, c, d), xt((5 * i) % 16, 19 + i));
    }
    for (int i = 0; i < 16; i += 4) {
        Md5Step<4>(a, b, b ^ c ^ d, xt((3 * i + 5) % 16, 32 + i));
        Md5Step<11>(d, a, a ^ b ^ c, xt((3 * i + 8) % 16, 33 + i));
        Md5Step<16>(c, d, d ^ a ^ b, xt((3 * i + 11) % 16, 34 + i));
        Md5Step<23>(b, c, c ^ d ^ a, xt((3 * i + 14) % 16, 35 + i));
    }
    // I(x, y, z) = y ^ (x | ~z)
    for (int i = 0; i < 16; i += 4) {
        Md5Step<6>(a, b, OrNotXor(b, d, c), xt((7 * i) % 16, 48 + i));
        Md5Step<10>(d, a, OrNotXor(a, c, b), xt((7 * i + 7) % 16, 49 + i));
        Md5Step<15>(c, d, OrNotXor(d, b, a), xt((7 * i + 14) % 16, 50 + i));
        Md5Step<21>(b, c, OrNotXor(c, a, d), xt((7 * i + 21) % 16, 51 + i));
    }
    h[0] = h[0] + a;
    h[1] = h[1] + b;
    h[2] = h[2] + c;
    h[3] = h[3] + d;
}

// RIPEMD-160 (Dobbertin, Bosselaers, Preneel): the message word and the
// rotation of each of the 80 steps of the left and the right line, and the
// constant of each round of 16 steps.
struct TRmd160Line {
    std::uint8_t Word[80];
    std::uint8_t Shift[80];
    std::uint32_t Constant[5];
};

constexpr TRmd160Line Rmd160Left{
    {0,  1, 2,  3, 4,  5,  6, 7,  8, 9,  10, 11, 12, 13, 14, 15, 7,  4,  13, 1,
     10, 6, 15, 3, 12, 0,  9, 5,  2, 14, 11, 8,  3,  10, 14, 4,  9,  15, 8,  1,
     2,  7, 0,  6, 13, 11, 5, 12, 1, 9,  11, 10, 0,  8,  12, 4,  13, 3,  7,  15,
     14, 5, 6,  2, 4,  0,  5, 9,  7, 12, 2,  10, 14, 1,  3,  8,  11, 6,  15, 13},
    {11, 14, 15, 12, 5, 8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,  7,  6,  8,  13,
     11, 9,  7,  15, 7, 12, 15, 9,  11, 7,  13, 12, 11, 13, 6,  7,  14, 9,  13, 15,
     14, 8,  13, 6,  5, 12, 7,  5,  11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,
     8,  6,  5,  12, 9, 15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6},
    {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E}};

constexpr TRmd160Line Rmd160Right{
    {5,  14, 7,  0,  9,  2,  11, 4,  13, 6, 15, 8, 1,  10, 3,  12, 6, 11, 3, 7,
     0,  13, 5,  10, 14, 15, 8,  12, 4,  9, 1,  2, 15, 5,  1,  3,  7, 14, 6, 9,
     11, 8,  12, 2,  10, 0,  4,  13, 8,  6, 4,  1, 3,  11, 15, 0,  5, 12, 2, 13,
     9,  7,  10, 14, 12, 15, 10, 4,  1,  5, 8,  7, 6,  2,  13, 14, 0, 3,  9, 11},
    {8,  9,  9,  11, 13, 15, 15, 5, 7,  7,  8,  11, 14, 14, 12, 6,  9,  13, 15, 7,
     12, 8,  9,  11, 7,  7,  12, 7, 6,  15, 13, 11, 9,  7,  15, 11, 8,  6,  6,  14,
     12, 13, 5,  14, 13, 13, 7,  5, 15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,
     12, 5,  15, 8,  8,  5,  12, 9, 12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11},
    {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000}};

// The RIPEMD-160 functions f1 to f5.
template <int F, class V> inline V Rmd160Function(V x, V y, V z) {
    if constexpr (F == 1)
        return x ^ y ^ z;
    else if constexpr (F == 2)
        return Choose(x, y, z);
    else if constexpr (F == 3)
        return OrNotXor(x, y, z);
    else if constexpr (F == 4)
        return Choose(z, x, y);
    else
        return OrNotXor(y, z, x);
}

// Step J of one line, whose five working words take turns as a to e:
// a := ((a + f(b, c, d) + X + K) <<< s) + e, c := c <<< 10. The left line
// runs f1 to f5, the right line f5 to f1.
template <int J, bool Right, class V> inline void Rmd160Step(V (&v)[5], const V (&x)[16]) {
    constexpr const TRmd160Line& Line = Right ? Rmd160Right : Rmd160Left;
    constexpr int Round = J / 16;
    constexpr std::uint32_t Constant = Line.Constant[Round];
    V& a = v[(5 - J % 5) % 5];
    const V b = v[(6 - J % 5) % 5];
    V& c = v[(7 - J % 5) % 5];
    const V d = v[(8 - J % 5) % 5];
    const V e = v[(9 - J % 5) % 5];
    V sum = a + Rmd160Function < Right ? 5 - Round : Round + 1 > (b, c, d) + x[Line.Word[J]];
    if constexpr (Constant != 0) sum = sum + V::Broadcast(Constant);
    a = RotateLeft<Line.Shift[J]>(sum) + e;
    c = RotateLeft<10>(c);
}

template <class V, int... J>
inline void Rmd160Steps(V (&left)[5], V (&right)[5], const V (&x)[16],
                        std::integer_sequence<int, J...>) {
    ((Rmd160Step<J, false>(left, x), Rmd160Step<J, true>(right, x)), ...);
}

// Both lines over the 16 message words x of one block per lane, and their
// sum into the chaining words.
template <class V> inline void Rmd160Rounds(V (&h)[5], const V (&x)[16]) {
    V left[5] = {h[0], h[1], h[2], h[3], h[4]};
    V right[5] = {h[0], h[1], h[2], h[3], h[4]};
    Rmd160Steps(left, right, x, std::make_integer_sequence<int, 80>{});
    const V t = h[1] + left[2] + right[3];
    h[1] = h[2] + left[3] + right[4];
    h[2] = h[3] + left[4] + right[0];
    h[3] = h[4] + left[0] + right[1];
    h[4] = h[0] + left[1] + right[2];
    h[0] = t;
}

// FIPS PUB 180-4, 6.1.2: step T on the five working words, which take turns
// as a to e, with w the window of the last 16 schedule words.
template <int T, class V> inline void Sha1Step(V (&s)[5], V (&w)[16]) {
    if constexpr (T >= 16)
        w[T & 15] = RotateLeft<1>(w[(T - 3) & 15] ^ w[(T - 8) & 15] ^ w[(T - 14) & 15] ^ w[T & 15]);
    const V a = s[(5 - T % 5) % 5];
    V& b = s[(6 - T % 5) % 5];
    const V c = s[(7 - T % 5) % 5], d = s[(8 - T % 5) % 5];
    V& e = s[(9 - T % 5) % 5];
    V f;
    std::uint32_t k;
    if constexpr (T < 20)
        f = Choose(b, c, d), k = 0x5A827999;
    else if constexpr (T < 40)
        f = b ^ c ^ d, k = 0x6ED9EBA1;
    else if constexpr (T < 60)
        f = Majority(b, c, d), k = 0x8F1BBCDC;
    else
        f = b ^ c ^ d, k = 0xCA62C1D6;
    e = e + RotateLeft<5>(a) + f + V::Broadcast(k) + w[T & 15];
    b = RotateLeft<30>(b);
}

template <class V, int... T>
inline void Sha1Steps(V (&s)[5], V (&w)[16], std::integer_sequence<int, T...>) {
    (Sha1Step<T>(s, w), ...);
}

// The 80 steps over the 16 message words w of one block per lane.
template <class V> inline void Sha1Rounds(V (&h)[5], V (&w)[16]) {
    V s[5];
    for (int i = 0; i < 5; ++i)
        s[i] = h[i];
    Sha1Steps(s, w, std::make_integer_sequence<int, 80>{});
    for (int i = 0; i < 5; ++i)
        h[i] = h[i] + s[i];
}

// SHA-256 and SHA-512 (FIPS PUB 180-4, 6.2.2 and 6.4.2) differ in their word
// size, their number of rounds, their constants and the rotations and shifts
// of their four sigma functions.
struct TSha256Shape {
    static constexpr int Rounds = 64;
    static constexpr const std::uint32_t* Constants = SHA256RoundConstants;
    template <class V> static V Sigma0(V a) {
        return RotateRight<2>(a) ^ RotateRight<13>(a) ^ RotateRight<22>(a);
    }
    template <class V> static V Sigma1(V e) {
        return RotateRight<6>(e) ^ RotateRight<11>(e) ^ RotateRight<25>(e);
    }
    template <class V> static V ScheduleSigma0(V w) {
        return RotateRight<7>(w) ^ RotateRight<18>(w) ^ ShiftRight<3>(w);
    }
    template <class V> static V ScheduleSigma1(V w) {
        return RotateRight<17>(w) ^ RotateRight<19>(w) ^ ShiftRight<10>(w);
    }
};

struct TSha512Shape {
    static constexpr int Rounds = 80;
    static constexpr const std::uint64_t* Constants = SHA512RoundConstants;
    template <class V> static V Sigma0(V a) {
        return RotateRight<28>(a) ^ RotateRight<34>(a) ^ RotateRight<39>(a);
    }
    template <class V> static V Sigma1(V e) {
        return RotateRight<14>(e) ^ RotateRight<18>(e) ^ RotateRight<41>(e);
    }
    template <class V> static V ScheduleSigma0(V w) {
        return RotateRight<1>(w) ^ RotateRight<8>(w) ^ ShiftRight<7>(w);
    }
    template <class V> static V ScheduleSigma1(V w) {
        return RotateRight<19>(w) ^ RotateRight<61>(w) ^ ShiftRight<6>(w);
    }
};

// Round T of SHA-256 or SHA-512 on the eight working words, which take turns
// as a to h, with w the window of the last 16 schedule words.
template <class TShape, int T, class V> inline void Sha2Round(V (&s)[8], V (&w)[16]) {
    if constexpr (T >= 16)
        w[T & 15] = w[T & 15] + TShape::ScheduleSigma0(w[(T - 15) & 15]) + w[(T - 7) & 15] +
                    TShape::ScheduleSigma1(w[(T - 2) & 15]);
    const V a = s[(8 - T % 8) % 8], b = s[(9 - T % 8) % 8], c = s[(10 - T % 8) % 8];
    V& d = s[(11 - T % 8) % 8];
    const V e = s[(12 - T % 8) % 8], f = s[(13 - T % 8) % 8], g = s[(14 - T % 8) % 8];
    V& h = s[(15 - T % 8) % 8];
    const V t1 =
        h + TShape::Sigma1(e) + Choose(e, f, g) + V::Broadcast(TShape::Constants[T]) + w[T & 15];
    const V t2 = TShape::Sigma0(a) + Majority(a, b, c);
    d = d + t1;
    h = t1 + t2;
}

template <class TShape, class V, int... T>
inline void Sha2Steps(V (&s)[8], V (&w)[16], std::integer_sequence<int, T...>) {
    (Sha2Round<TShape, T>(s, w), ...);
}

// All rounds over the 16 message words w of one block per lane.
template <class TShape, class V> inline void Sha2Rounds(V (&h)[8], V (&w)[16]) {
    V s[8];
    for (int i = 0; i < 8; ++i)
        s[i] = h[i];
    Sha2Steps<TShape>(s, w, std::make_integer_sequence<int, TShape::Rounds>{});
    for (int i = 0; i < 8; ++i)
        h[i] = h[i] + s[i];
}

// A compression over count blocks of every lane: the chaining words taken
// from state, the 16 message words of each block loaded by V (in the
// algorithm's word size and byte order), rounds run over them, the words
// stored back.
template <class V, std::size_t Words, std::size_t BlockSize, class TRounds>
inline void CompressLanes(void* state, const std::uint8_t* const* blocks, std::size_t count,
                          TRounds rounds) {
    V* words = static_cast<V*>(state);
    V h[Words];
    for (std::size_t i = 0; i < Words; ++i)
        h[i] = words[i];
    const std::uint8_t* at[V::Lanes];
    for (std::size_t lane = 0; lane < V::Lanes; ++lane)
        at[lane] = blocks[lane];
    for (; count > 0; --count) {
        V x[16];
        V::LoadBlockWords(x, at);
        rounds(h, x);
        for (const std::uint8_t*& block : at)
            block += BlockSize;
    }
    for (std::size_t i = 0; i < Words; ++i)
        words[i] = h[i];
}

} // namespace
