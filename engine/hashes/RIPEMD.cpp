// RIPEMD-128 and RIPEMD-160 (ISO/IEC 10118-3) and the designers' double-width
// variants RIPEMD-256 and RIPEMD-320, over the MD4 family's chaining words and
// finishing.
#include "MD4Family.h"

#include <bit>
#include <cstring>
#include <utility>

VORN_HASH_CLASS_DEFINE(THash_RipeMD128);
VORN_HASH_CLASS_DEFINE(THash_RipeMD160);
VORN_HASH_CLASS_DEFINE(THash_RipeMD256);
VORN_HASH_CLASS_DEFINE(THash_RipeMD320);

// InitialValues has a fifth word at index 4 and the second line from index 5 on, which suits lines
// of five words. The lines here have four, so the right one sits at indices 4 to 7 and takes the
// values that RIPEMD-320 has at 5 to 8.
void THash_RipeMD256::InitState() {
    // Has to come first: the base sets the chaining words, and a later call would undo the four
    // assignments below.
    THashBaseMD4::InitState();
    // The right line starts from four values of its own.
    FDigest[4] = 0x76543210;
    FDigest[5] = 0xFEDCBA98;
    FDigest[6] = 0x89ABCDEF;
    FDigest[7] = 0x01234567;
}

// Every compression function below reads the 16 message words X[0..15] of a
// block in place, through x(i), and keeps the chaining words in locals across
// a run of blocks.
namespace {

using TBlockWords = TMD4BlockWords;

// The RIPEMD Boolean functions f1..f5 of x, y, z, each added to t.
inline std::uint32_t PlusF1(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Parity of the three inputs: flipping a bit in one of them flips that bit of f. For the
    // initial words x = EFCDAB89, y = 98BADCFE and z = 10325476, f is 67452301.
    return t + (x ^ (y ^ z));
}
// Per bit, x selects y where it is 1 and z where it is 0, with a single AND. For x = 1100, y =
// 1010 and z = 0110, y ^ z is 1100, the AND keeps 1100, and the xor with z gives 1010.
inline std::uint32_t PlusF2(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (z ^ (x & (y ^ z))); // (x & y) | (~x & z)
}
// The order of the arguments matters, as only y is complemented. For x = 1100, y = 1010 and z =
// 0110, x | ~y is 1101 and the xor with z gives 1011.
inline std::uint32_t PlusF3(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + ((x | ~y) ^ z);
}
inline std::uint32_t PlusF4(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Here z is the selector: x where it is 1, y where it is 0. As no bit is set in both terms,
    // adding them makes no carry and equals an OR. For x = 1100, y = 1010 and z = 0110 the terms
    // are 1000 and 0100, and f is 1100.
    return t + (y & ~z) + (x & z); // (x & z) | (y & ~z); the two terms share no bits
}
// The same shape as f3 with the arguments turned: f5(x, y, z) equals f3(y, z, x). For x = 1100, y
// = 1010 and z = 0110, y | ~z is 1011 and f is 0111.
inline std::uint32_t PlusF5(std::uint32_t t, std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return t + (x ^ (y | ~z));
}

using TPlusF = std::uint32_t (*)(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);

// RIPEMD-128/256 step: a := (a + f(b, c, d) + X[r] + K) <<< s, with X[r] + K passed as xk.
template <TPlusF PlusF, int S>
inline void Rmd128Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                       std::uint32_t xk) {
    // The sums wrap modulo 2^32, so it makes no difference that X[r] and K were added before the
    // call. PlusF and S are template arguments, which lets the compiler inline the function and
    // rotate by a fixed amount; the rounds below use amounts from 5 to 15.
    a = std::rotl(PlusF(a + xk, b, c, d), S);
}

// RIPEMD-160/320 step: a := ((a + f(b, c, d) + X[r] + K) <<< s) + e; c := c <<< 10.
template <TPlusF PlusF, int S>
inline void Rmd160Step(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d,
                       std::uint32_t e, std::uint32_t xk) {
    // e is added after the rotation and so is not rotated itself. This line must also read c
    // before the next one turns it.
    a = std::rotl(PlusF(a + xk, b, c, d), S) + e;
    // c is a reference because each step changes two words of the line: a gets the new value, and
    // c stays turned for the steps that follow.
    c = std::rotl(c, 10);
}

} // namespace

// The two lines run side by side, step by step: (al, bl, cl, dl, el) on the
// left, (ar, br, cr, dr, er) on the right. The words keep their names and
// take turns in the roles a, b, c, ... of the step, as in the designers'
// reference code.

// Round `Round` of both lines, shared by the single-width and double-width
// variants; the double-width ones exchange a word between rounds.
namespace {

// Has no body of its own; the specialisations for rounds 1 to 4 supply the code, so asking for a
// fifth round fails to build.
template <int Round>
void Rmd128Round(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
                 std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
                 const TBlockWords& x);

// Round 1: the left line uses f1 without a constant and reads the words in order. The right line
// uses f4 and moves its word index by 9 modulo 16, starting at 5: 5, 14, 7, 0, 9 and so on. Left
// and right steps alternate, but the lines share no variable, so only the order within a line
// affects the result.
template <>
[[gnu::always_inline]] inline void
Rmd128Round<1>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    // From the standard initial values with X[0] = 0: f1 is 67452301, its sum with al is CE8A4602,
    // and the rotation by 11 leaves al = 52301674.
    Rmd128Step<PlusF1, 11>(al, bl, cl, dl, x(0));
    // From the same words with X[5] = 0: f4 is 88888888, the sum with ar and the constant wraps to
    // 4070376F, and the rotation by 8 leaves ar = 70376F40.
    Rmd128Step<PlusF4, 8>(ar, br, cr, dr, x(5) + 0x50A28BE6);
    // A step writes its first argument alone. The written word goes al, dl, cl, bl, and the al
    // just computed enters this step in the role of b.
    Rmd128Step<PlusF1, 14>(dl, al, bl, cl, x(1));
    Rmd128Step<PlusF4, 9>(dr, ar, br, cr, x(14) + 0x50A28BE6);
    Rmd128Step<PlusF1, 15>(cl, dl, al, bl, x(2));
    Rmd128Step<PlusF4, 9>(cr, dr, ar, br, x(7) + 0x50A28BE6);
    Rmd128Step<PlusF1, 12>(bl, cl, dl, al, x(3));
    Rmd128Step<PlusF4, 11>(br, cr, dr, ar, x(0) + 0x50A28BE6);
    // After four steps every name is back in its first role. Sixteen is a multiple of four, so
    // each round of this size starts and ends that way, and the callers can pass the same argument
    // list to every round.
    Rmd128Step<PlusF1, 5>(al, bl, cl, dl, x(4));
    Rmd128Step<PlusF4, 13>(ar, br, cr, dr, x(9) + 0x50A28BE6);
    Rmd128Step<PlusF1, 8>(dl, al, bl, cl, x(5));
    Rmd128Step<PlusF4, 15>(dr, ar, br, cr, x(2) + 0x50A28BE6);
    Rmd128Step<PlusF1, 7>(cl, dl, al, bl, x(6));
    Rmd128Step<PlusF4, 15>(cr, dr, ar, br, x(11) + 0x50A28BE6);
    Rmd128Step<PlusF1, 9>(bl, cl, dl, al, x(7));
    Rmd128Step<PlusF4, 5>(br, cr, dr, ar, x(4) + 0x50A28BE6);
    Rmd128Step<PlusF1, 11>(al, bl, cl, dl, x(8));
    Rmd128Step<PlusF4, 7>(ar, br, cr, dr, x(13) + 0x50A28BE6);
    Rmd128Step<PlusF1, 13>(dl, al, bl, cl, x(9));
    Rmd128Step<PlusF4, 7>(dr, ar, br, cr, x(6) + 0x50A28BE6);
    Rmd128Step<PlusF1, 14>(cl, dl, al, bl, x(10));
    Rmd128Step<PlusF4, 8>(cr, dr, ar, br, x(15) + 0x50A28BE6);
    Rmd128Step<PlusF1, 15>(bl, cl, dl, al, x(11));
    Rmd128Step<PlusF4, 11>(br, cr, dr, ar, x(8) + 0x50A28BE6);
    Rmd128Step<PlusF1, 6>(al, bl, cl, dl, x(12));
    Rmd128Step<PlusF4, 14>(ar, br, cr, dr, x(1) + 0x50A28BE6);
    Rmd128Step<PlusF1, 7>(dl, al, bl, cl, x(13));
    Rmd128Step<PlusF4, 14>(dr, ar, br, cr, x(10) + 0x50A28BE6);
    Rmd128Step<PlusF1, 9>(cl, dl, al, bl, x(14));
    Rmd128Step<PlusF4, 12>(cr, dr, ar, br, x(3) + 0x50A28BE6);
    Rmd128Step<PlusF1, 8>(bl, cl, dl, al, x(15));
    Rmd128Step<PlusF4, 6>(br, cr, dr, ar, x(12) + 0x50A28BE6);
}

// Round 2: f2 on the left, f3 on the right. The word order follows from round 1 by one map, which
// sends 0 to 15 to 7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8. So the left line's 0, 1,
// 2 become 7, 4, 13, and the right line's 5, 14, 7 become 6, 11, 3. The same map leads from each
// round to the next on both lines, which gives a way to check the indices.
template <>
[[gnu::always_inline]] inline void
Rmd128Round<2>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    // A constant belongs to a line and a round: the sixteen left steps share this one, and the
    // sixteen right steps share the other.
    Rmd128Step<PlusF2, 7>(al, bl, cl, dl, x(7) + 0x5A827999);
    Rmd128Step<PlusF3, 9>(ar, br, cr, dr, x(6) + 0x5C4DD124);
    Rmd128Step<PlusF2, 6>(dl, al, bl, cl, x(4) + 0x5A827999);
    Rmd128Step<PlusF3, 13>(dr, ar, br, cr, x(11) + 0x5C4DD124);
    Rmd128Step<PlusF2, 8>(cl, dl, al, bl, x(13) + 0x5A827999);
    Rmd128Step<PlusF3, 15>(cr, dr, ar, br, x(3) + 0x5C4DD124);
    Rmd128Step<PlusF2, 13>(bl, cl, dl, al, x(1) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(br, cr, dr, ar, x(7) + 0x5C4DD124);
    Rmd128Step<PlusF2, 11>(al, bl, cl, dl, x(10) + 0x5A827999);
    Rmd128Step<PlusF3, 12>(ar, br, cr, dr, x(0) + 0x5C4DD124);
    Rmd128Step<PlusF2, 9>(dl, al, bl, cl, x(6) + 0x5A827999);
    Rmd128Step<PlusF3, 8>(dr, ar, br, cr, x(13) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(cl, dl, al, bl, x(15) + 0x5A827999);
    Rmd128Step<PlusF3, 9>(cr, dr, ar, br, x(5) + 0x5C4DD124);
    Rmd128Step<PlusF2, 15>(bl, cl, dl, al, x(3) + 0x5A827999);
    Rmd128Step<PlusF3, 11>(br, cr, dr, ar, x(10) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(al, bl, cl, dl, x(12) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(ar, br, cr, dr, x(14) + 0x5C4DD124);
    Rmd128Step<PlusF2, 12>(dl, al, bl, cl, x(0) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(dr, ar, br, cr, x(15) + 0x5C4DD124);
    Rmd128Step<PlusF2, 15>(cl, dl, al, bl, x(9) + 0x5A827999);
    Rmd128Step<PlusF3, 12>(cr, dr, ar, br, x(8) + 0x5C4DD124);
    Rmd128Step<PlusF2, 9>(bl, cl, dl, al, x(5) + 0x5A827999);
    Rmd128Step<PlusF3, 7>(br, cr, dr, ar, x(12) + 0x5C4DD124);
    Rmd128Step<PlusF2, 11>(al, bl, cl, dl, x(2) + 0x5A827999);
    Rmd128Step<PlusF3, 6>(ar, br, cr, dr, x(4) + 0x5C4DD124);
    Rmd128Step<PlusF2, 7>(dl, al, bl, cl, x(14) + 0x5A827999);
    Rmd128Step<PlusF3, 15>(dr, ar, br, cr, x(9) + 0x5C4DD124);
    Rmd128Step<PlusF2, 13>(cl, dl, al, bl, x(11) + 0x5A827999);
    Rmd128Step<PlusF3, 13>(cr, dr, ar, br, x(1) + 0x5C4DD124);
    Rmd128Step<PlusF2, 12>(bl, cl, dl, al, x(8) + 0x5A827999);
    Rmd128Step<PlusF3, 11>(br, cr, dr, ar, x(2) + 0x5C4DD124);
}

// Round 3 trades the two functions of round 2: f3 on the left, f2 on the right. The map takes the
// left line's 7, 4, 13, 1 to 3, 10, 14, 4 and the right line's 6, 11, 3, 7 to 15, 5, 1, 3. Within
// a round each line reads each of the sixteen words once, so an index that occurs twice on one
// line is a slip.
template <>
[[gnu::always_inline]] inline void
Rmd128Round<3>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF3, 11>(al, bl, cl, dl, x(3) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 9>(ar, br, cr, dr, x(15) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(dl, al, bl, cl, x(10) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 7>(dr, ar, br, cr, x(5) + 0x6D703EF3);
    Rmd128Step<PlusF3, 6>(cl, dl, al, bl, x(14) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 15>(cr, dr, ar, br, x(1) + 0x6D703EF3);
    Rmd128Step<PlusF3, 7>(bl, cl, dl, al, x(4) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 11>(br, cr, dr, ar, x(3) + 0x6D703EF3);
    Rmd128Step<PlusF3, 14>(al, bl, cl, dl, x(9) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 8>(ar, br, cr, dr, x(7) + 0x6D703EF3);
    Rmd128Step<PlusF3, 9>(dl, al, bl, cl, x(15) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 6>(dr, ar, br, cr, x(14) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(cl, dl, al, bl, x(8) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 6>(cr, dr, ar, br, x(6) + 0x6D703EF3);
    Rmd128Step<PlusF3, 15>(bl, cl, dl, al, x(1) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 14>(br, cr, dr, ar, x(9) + 0x6D703EF3);
    Rmd128Step<PlusF3, 14>(al, bl, cl, dl, x(2) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 12>(ar, br, cr, dr, x(11) + 0x6D703EF3);
    Rmd128Step<PlusF3, 8>(dl, al, bl, cl, x(7) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(dr, ar, br, cr, x(8) + 0x6D703EF3);
    Rmd128Step<PlusF3, 13>(cl, dl, al, bl, x(0) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 5>(cr, dr, ar, br, x(12) + 0x6D703EF3);
    Rmd128Step<PlusF3, 6>(bl, cl, dl, al, x(6) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 14>(br, cr, dr, ar, x(2) + 0x6D703EF3);
    Rmd128Step<PlusF3, 5>(al, bl, cl, dl, x(13) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(ar, br, cr, dr, x(10) + 0x6D703EF3);
    Rmd128Step<PlusF3, 12>(dl, al, bl, cl, x(11) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 13>(dr, ar, br, cr, x(0) + 0x6D703EF3);
    Rmd128Step<PlusF3, 7>(cl, dl, al, bl, x(5) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 7>(cr, dr, ar, br, x(4) + 0x6D703EF3);
    Rmd128Step<PlusF3, 5>(bl, cl, dl, al, x(12) + 0x6ED9EBA1);
    Rmd128Step<PlusF2, 5>(br, cr, dr, ar, x(13) + 0x6D703EF3);
}

// Round 4, the last for four-word lines: f4 on the left, f1 on the right. The right line has thus
// run through f4, f3, f2, f1 while the left went from f1 to f4. The right line adds no constant in
// this round, just as the left adds none in round 1.
template <>
[[gnu::always_inline]] inline void
Rmd128Round<4>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr, std::uint32_t& dr,
               const TBlockWords& x) {
    Rmd128Step<PlusF4, 11>(al, bl, cl, dl, x(1) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 15>(ar, br, cr, dr, x(8));
    Rmd128Step<PlusF4, 12>(dl, al, bl, cl, x(9) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 5>(dr, ar, br, cr, x(6));
    Rmd128Step<PlusF4, 14>(cl, dl, al, bl, x(11) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 8>(cr, dr, ar, br, x(4));
    Rmd128Step<PlusF4, 15>(bl, cl, dl, al, x(10) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 11>(br, cr, dr, ar, x(1));
    Rmd128Step<PlusF4, 14>(al, bl, cl, dl, x(0) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(ar, br, cr, dr, x(3));
    Rmd128Step<PlusF4, 15>(dl, al, bl, cl, x(8) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(dr, ar, br, cr, x(11));
    Rmd128Step<PlusF4, 9>(cl, dl, al, bl, x(12) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 6>(cr, dr, ar, br, x(15));
    Rmd128Step<PlusF4, 8>(bl, cl, dl, al, x(4) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 14>(br, cr, dr, ar, x(0));
    Rmd128Step<PlusF4, 9>(al, bl, cl, dl, x(13) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 6>(ar, br, cr, dr, x(5));
    Rmd128Step<PlusF4, 14>(dl, al, bl, cl, x(3) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 9>(dr, ar, br, cr, x(12));
    Rmd128Step<PlusF4, 5>(cl, dl, al, bl, x(7) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 12>(cr, dr, ar, br, x(2));
    Rmd128Step<PlusF4, 6>(bl, cl, dl, al, x(15) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 9>(br, cr, dr, ar, x(13));
    Rmd128Step<PlusF4, 8>(al, bl, cl, dl, x(14) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 12>(ar, br, cr, dr, x(9));
    Rmd128Step<PlusF4, 6>(dl, al, bl, cl, x(5) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 5>(dr, ar, br, cr, x(7));
    Rmd128Step<PlusF4, 5>(cl, dl, al, bl, x(6) + 0x8F1BBCDC);
    Rmd128Step<PlusF1, 15>(cr, dr, ar, br, x(10));
    Rmd128Step<PlusF4, 12>(bl, cl, dl, al, x(2) + 0x8F1BBCDC);
    // After 64 steps al to dl and ar to dr stand in their first roles again, so the callers can
    // combine them by name.
    Rmd128Step<PlusF1, 8>(br, cr, dr, ar, x(14));
}

// Declared without a body like Rmd128Round, with specialisations for rounds 1 to 5. The argument
// list is the same for every round; the shift of roles between rounds is written into the
// specialisations.
template <int Round>
void Rmd160Round(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
                 std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
                 std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x);

// Round 1 with five-word lines. Word order and rotations are those of Rmd128Round<1>, and so they
// are in rounds 2 to 4. The right line starts with f5, not f4, because it runs all five functions
// in reverse.
template <>
[[gnu::always_inline]] inline void
Rmd160Round<1>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    // From the standard initial values with X[0] = 0: the rotated sum is 52301674 as in
    // RIPEMD-128, adding el = C3D2E1F0 wraps to al = 1602F864, and cl turns from 98BADCFE into
    // EB73FA62.
    Rmd160Step<PlusF1, 11>(al, bl, cl, dl, el, x(0));
    // From the same words with X[5] = 0: f5 is 10325476, the sum with ar and the constant is
    // C81A035D, the rotation by 8 gives 1A035DC8, and adding er leaves ar = DDD63FB8.
    Rmd160Step<PlusF5, 8>(ar, br, cr, dr, er, x(5) + 0x50A28BE6);
    // The written word goes al, el, dl, cl, bl. This step reads cl in the role of d, already
    // turned by the step before, so two steps of one line cannot change places.
    Rmd160Step<PlusF1, 14>(el, al, bl, cl, dl, x(1));
    Rmd160Step<PlusF5, 9>(er, ar, br, cr, dr, x(14) + 0x50A28BE6);
    Rmd160Step<PlusF1, 15>(dl, el, al, bl, cl, x(2));
    Rmd160Step<PlusF5, 9>(dr, er, ar, br, cr, x(7) + 0x50A28BE6);
    Rmd160Step<PlusF1, 12>(cl, dl, el, al, bl, x(3));
    Rmd160Step<PlusF5, 11>(cr, dr, er, ar, br, x(0) + 0x50A28BE6);
    Rmd160Step<PlusF1, 5>(bl, cl, dl, el, al, x(4));
    Rmd160Step<PlusF5, 13>(br, cr, dr, er, ar, x(9) + 0x50A28BE6);
    // Five steps bring every name back to its first role.
    Rmd160Step<PlusF1, 8>(al, bl, cl, dl, el, x(5));
    Rmd160Step<PlusF5, 15>(ar, br, cr, dr, er, x(2) + 0x50A28BE6);
    Rmd160Step<PlusF1, 7>(el, al, bl, cl, dl, x(6));
    Rmd160Step<PlusF5, 15>(er, ar, br, cr, dr, x(11) + 0x50A28BE6);
    Rmd160Step<PlusF1, 9>(dl, el, al, bl, cl, x(7));
    Rmd160Step<PlusF5, 5>(dr, er, ar, br, cr, x(4) + 0x50A28BE6);
    Rmd160Step<PlusF1, 11>(cl, dl, el, al, bl, x(8));
    Rmd160Step<PlusF5, 7>(cr, dr, er, ar, br, x(13) + 0x50A28BE6);
    Rmd160Step<PlusF1, 13>(bl, cl, dl, el, al, x(9));
    Rmd160Step<PlusF5, 7>(br, cr, dr, er, ar, x(6) + 0x50A28BE6);
    Rmd160Step<PlusF1, 14>(al, bl, cl, dl, el, x(10));
    Rmd160Step<PlusF5, 8>(ar, br, cr, dr, er, x(15) + 0x50A28BE6);
    Rmd160Step<PlusF1, 15>(el, al, bl, cl, dl, x(11));
    Rmd160Step<PlusF5, 11>(er, ar, br, cr, dr, x(8) + 0x50A28BE6);
    Rmd160Step<PlusF1, 6>(dl, el, al, bl, cl, x(12));
    Rmd160Step<PlusF5, 14>(dr, er, ar, br, cr, x(1) + 0x50A28BE6);
    Rmd160Step<PlusF1, 7>(cl, dl, el, al, bl, x(13));
    Rmd160Step<PlusF5, 14>(cr, dr, er, ar, br, x(10) + 0x50A28BE6);
    Rmd160Step<PlusF1, 9>(bl, cl, dl, el, al, x(14));
    Rmd160Step<PlusF5, 12>(br, cr, dr, er, ar, x(3) + 0x50A28BE6);
    // Step 16 has the roles of step 1, since 16 = 3 * 5 + 1. The next round therefore goes on with
    // el in the role of a instead of starting from al again.
    Rmd160Step<PlusF1, 8>(al, bl, cl, dl, el, x(15));
    Rmd160Step<PlusF5, 6>(ar, br, cr, dr, er, x(12) + 0x50A28BE6);
}

// Round 2: f2 on the left, f4 on the right, opening with el and er in the role of a. Starting with
// al here would feed the words to the step in the wrong roles.
template <>
[[gnu::always_inline]] inline void
Rmd160Round<2>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF2, 7>(el, al, bl, cl, dl, x(7) + 0x5A827999);
    Rmd160Step<PlusF4, 9>(er, ar, br, cr, dr, x(6) + 0x5C4DD124);
    Rmd160Step<PlusF2, 6>(dl, el, al, bl, cl, x(4) + 0x5A827999);
    Rmd160Step<PlusF4, 13>(dr, er, ar, br, cr, x(11) + 0x5C4DD124);
    Rmd160Step<PlusF2, 8>(cl, dl, el, al, bl, x(13) + 0x5A827999);
    Rmd160Step<PlusF4, 15>(cr, dr, er, ar, br, x(3) + 0x5C4DD124);
    Rmd160Step<PlusF2, 13>(bl, cl, dl, el, al, x(1) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(br, cr, dr, er, ar, x(7) + 0x5C4DD124);
    Rmd160Step<PlusF2, 11>(al, bl, cl, dl, el, x(10) + 0x5A827999);
    Rmd160Step<PlusF4, 12>(ar, br, cr, dr, er, x(0) + 0x5C4DD124);
    Rmd160Step<PlusF2, 9>(el, al, bl, cl, dl, x(6) + 0x5A827999);
    Rmd160Step<PlusF4, 8>(er, ar, br, cr, dr, x(13) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(dl, el, al, bl, cl, x(15) + 0x5A827999);
    Rmd160Step<PlusF4, 9>(dr, er, ar, br, cr, x(5) + 0x5C4DD124);
    Rmd160Step<PlusF2, 15>(cl, dl, el, al, bl, x(3) + 0x5A827999);
    Rmd160Step<PlusF4, 11>(cr, dr, er, ar, br, x(10) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(bl, cl, dl, el, al, x(12) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(br, cr, dr, er, ar, x(14) + 0x5C4DD124);
    Rmd160Step<PlusF2, 12>(al, bl, cl, dl, el, x(0) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(ar, br, cr, dr, er, x(15) + 0x5C4DD124);
    Rmd160Step<PlusF2, 15>(el, al, bl, cl, dl, x(9) + 0x5A827999);
    Rmd160Step<PlusF4, 12>(er, ar, br, cr, dr, x(8) + 0x5C4DD124);
    Rmd160Step<PlusF2, 9>(dl, el, al, bl, cl, x(5) + 0x5A827999);
    Rmd160Step<PlusF4, 7>(dr, er, ar, br, cr, x(12) + 0x5C4DD124);
    Rmd160Step<PlusF2, 11>(cl, dl, el, al, bl, x(2) + 0x5A827999);
    Rmd160Step<PlusF4, 6>(cr, dr, er, ar, br, x(4) + 0x5C4DD124);
    Rmd160Step<PlusF2, 7>(bl, cl, dl, el, al, x(14) + 0x5A827999);
    Rmd160Step<PlusF4, 15>(br, cr, dr, er, ar, x(9) + 0x5C4DD124);
    Rmd160Step<PlusF2, 13>(al, bl, cl, dl, el, x(11) + 0x5A827999);
    Rmd160Step<PlusF4, 13>(ar, br, cr, dr, er, x(1) + 0x5C4DD124);
    Rmd160Step<PlusF2, 12>(el, al, bl, cl, dl, x(8) + 0x5A827999);
    Rmd160Step<PlusF4, 11>(er, ar, br, cr, dr, x(2) + 0x5C4DD124);
}

// Round 3 is the middle of five, where the rising and the falling order of functions meet: both
// lines use f3 and differ in constants, word order and rotations. After 32 steps, two more than a
// multiple of five, dl and dr take the role of a.
template <>
[[gnu::always_inline]] inline void
Rmd160Round<3>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF3, 11>(dl, el, al, bl, cl, x(3) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 9>(dr, er, ar, br, cr, x(15) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(cl, dl, el, al, bl, x(10) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 7>(cr, dr, er, ar, br, x(5) + 0x6D703EF3);
    Rmd160Step<PlusF3, 6>(bl, cl, dl, el, al, x(14) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 15>(br, cr, dr, er, ar, x(1) + 0x6D703EF3);
    Rmd160Step<PlusF3, 7>(al, bl, cl, dl, el, x(4) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 11>(ar, br, cr, dr, er, x(3) + 0x6D703EF3);
    Rmd160Step<PlusF3, 14>(el, al, bl, cl, dl, x(9) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 8>(er, ar, br, cr, dr, x(7) + 0x6D703EF3);
    Rmd160Step<PlusF3, 9>(dl, el, al, bl, cl, x(15) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 6>(dr, er, ar, br, cr, x(14) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(cl, dl, el, al, bl, x(8) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 6>(cr, dr, er, ar, br, x(6) + 0x6D703EF3);
    Rmd160Step<PlusF3, 15>(bl, cl, dl, el, al, x(1) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 14>(br, cr, dr, er, ar, x(9) + 0x6D703EF3);
    Rmd160Step<PlusF3, 14>(al, bl, cl, dl, el, x(2) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 12>(ar, br, cr, dr, er, x(11) + 0x6D703EF3);
    Rmd160Step<PlusF3, 8>(el, al, bl, cl, dl, x(7) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(er, ar, br, cr, dr, x(8) + 0x6D703EF3);
    Rmd160Step<PlusF3, 13>(dl, el, al, bl, cl, x(0) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 5>(dr, er, ar, br, cr, x(12) + 0x6D703EF3);
    Rmd160Step<PlusF3, 6>(cl, dl, el, al, bl, x(6) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 14>(cr, dr, er, ar, br, x(2) + 0x6D703EF3);
    Rmd160Step<PlusF3, 5>(bl, cl, dl, el, al, x(13) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(br, cr, dr, er, ar, x(10) + 0x6D703EF3);
    Rmd160Step<PlusF3, 12>(al, bl, cl, dl, el, x(11) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 13>(ar, br, cr, dr, er, x(0) + 0x6D703EF3);
    Rmd160Step<PlusF3, 7>(el, al, bl, cl, dl, x(5) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 7>(er, ar, br, cr, dr, x(4) + 0x6D703EF3);
    Rmd160Step<PlusF3, 5>(dl, el, al, bl, cl, x(12) + 0x6ED9EBA1);
    Rmd160Step<PlusF3, 5>(dr, er, ar, br, cr, x(13) + 0x6D703EF3);
}

// Round 4: f4 on the left, f2 on the right, with cl and cr first in the role of a. Unlike in
// Rmd128Round<4>, the right line still adds a constant, because this is not its last round.
template <>
[[gnu::always_inline]] inline void
Rmd160Round<4>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF4, 11>(cl, dl, el, al, bl, x(1) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 15>(cr, dr, er, ar, br, x(8) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 12>(bl, cl, dl, el, al, x(9) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 5>(br, cr, dr, er, ar, x(6) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(al, bl, cl, dl, el, x(11) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 8>(ar, br, cr, dr, er, x(4) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 15>(el, al, bl, cl, dl, x(10) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 11>(er, ar, br, cr, dr, x(1) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(dl, el, al, bl, cl, x(0) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(dr, er, ar, br, cr, x(3) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 15>(cl, dl, el, al, bl, x(8) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(cr, dr, er, ar, br, x(11) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 9>(bl, cl, dl, el, al, x(12) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 6>(br, cr, dr, er, ar, x(15) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 8>(al, bl, cl, dl, el, x(4) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 14>(ar, br, cr, dr, er, x(0) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 9>(el, al, bl, cl, dl, x(13) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 6>(er, ar, br, cr, dr, x(5) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 14>(dl, el, al, bl, cl, x(3) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 9>(dr, er, ar, br, cr, x(12) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 5>(cl, dl, el, al, bl, x(7) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 12>(cr, dr, er, ar, br, x(2) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 6>(bl, cl, dl, el, al, x(15) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 9>(br, cr, dr, er, ar, x(13) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 8>(al, bl, cl, dl, el, x(14) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 12>(ar, br, cr, dr, er, x(9) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 6>(el, al, bl, cl, dl, x(5) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 5>(er, ar, br, cr, dr, x(7) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 5>(dl, el, al, bl, cl, x(6) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 15>(dr, er, ar, br, cr, x(10) + 0x7A6D76E9);
    Rmd160Step<PlusF4, 12>(cl, dl, el, al, bl, x(2) + 0x8F1BBCDC);
    Rmd160Step<PlusF2, 8>(cr, dr, er, ar, br, x(14) + 0x7A6D76E9);
}

// Round 5, which four-word lines do not have: f5 on the left, f1 without a constant on the right.
// The map takes round 4's words 1, 9, 11, 10 to 4, 0, 5, 9 on the left and 8, 6, 4, 1 to 12, 15,
// 10, 4 on the right. It opens with bl and br in the role of a.
template <>
[[gnu::always_inline]] inline void
Rmd160Round<5>(std::uint32_t& al, std::uint32_t& bl, std::uint32_t& cl, std::uint32_t& dl,
               std::uint32_t& el, std::uint32_t& ar, std::uint32_t& br, std::uint32_t& cr,
               std::uint32_t& dr, std::uint32_t& er, const TBlockWords& x) {
    Rmd160Step<PlusF5, 9>(bl, cl, dl, el, al, x(4) + 0xA953FD4E);
    Rmd160Step<PlusF1, 8>(br, cr, dr, er, ar, x(12));
    Rmd160Step<PlusF5, 15>(al, bl, cl, dl, el, x(0) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(ar, br, cr, dr, er, x(15));
    Rmd160Step<PlusF5, 5>(el, al, bl, cl, dl, x(5) + 0xA953FD4E);
    Rmd160Step<PlusF1, 12>(er, ar, br, cr, dr, x(10));
    Rmd160Step<PlusF5, 11>(dl, el, al, bl, cl, x(9) + 0xA953FD4E);
    Rmd160Step<PlusF1, 9>(dr, er, ar, br, cr, x(4));
    Rmd160Step<PlusF5, 6>(cl, dl, el, al, bl, x(7) + 0xA953FD4E);
    Rmd160Step<PlusF1, 12>(cr, dr, er, ar, br, x(1));
    Rmd160Step<PlusF5, 8>(bl, cl, dl, el, al, x(12) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(br, cr, dr, er, ar, x(5));
    Rmd160Step<PlusF5, 13>(al, bl, cl, dl, el, x(2) + 0xA953FD4E);
    Rmd160Step<PlusF1, 14>(ar, br, cr, dr, er, x(8));
    Rmd160Step<PlusF5, 12>(el, al, bl, cl, dl, x(10) + 0xA953FD4E);
    Rmd160Step<PlusF1, 6>(er, ar, br, cr, dr, x(7));
    Rmd160Step<PlusF5, 5>(dl, el, al, bl, cl, x(14) + 0xA953FD4E);
    Rmd160Step<PlusF1, 8>(dr, er, ar, br, cr, x(6));
    Rmd160Step<PlusF5, 12>(cl, dl, el, al, bl, x(1) + 0xA953FD4E);
    Rmd160Step<PlusF1, 13>(cr, dr, er, ar, br, x(2));
    Rmd160Step<PlusF5, 13>(bl, cl, dl, el, al, x(3) + 0xA953FD4E);
    Rmd160Step<PlusF1, 6>(br, cr, dr, er, ar, x(13));
    Rmd160Step<PlusF5, 14>(al, bl, cl, dl, el, x(8) + 0xA953FD4E);
    Rmd160Step<PlusF1, 5>(ar, br, cr, dr, er, x(14));
    Rmd160Step<PlusF5, 11>(el, al, bl, cl, dl, x(11) + 0xA953FD4E);
    Rmd160Step<PlusF1, 15>(er, ar, br, cr, dr, x(0));
    Rmd160Step<PlusF5, 8>(dl, el, al, bl, cl, x(6) + 0xA953FD4E);
    Rmd160Step<PlusF1, 13>(dr, er, ar, br, cr, x(3));
    Rmd160Step<PlusF5, 5>(cl, dl, el, al, bl, x(15) + 0xA953FD4E);
    Rmd160Step<PlusF1, 11>(cr, dr, er, ar, br, x(9));
    Rmd160Step<PlusF5, 6>(bl, cl, dl, el, al, x(13) + 0xA953FD4E);
    // Step 80 is a multiple of five, so al to el and ar to er are back in their first roles for
    // the final additions.
    Rmd160Step<PlusF1, 11>(br, cr, dr, er, ar, x(11));
}

} // namespace

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD128);

// Expects count * 64 readable bytes at blocks, at any alignment. With count = 0 the loop is
// skipped and the chaining words are written back as they were.
void THash_RipeMD128::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3];
    for (; count > 0; --count, blocks += BlockSize()) {
        // A view and not a copy: x(i) loads its four bytes whenever it is used, so the block must
        // not change before the last round is done.
        const TBlockWords x{blocks};
        // Both lines start from the same chaining words and drift apart through their functions,
        // constants, word order and rotations.
        std::uint32_t al = h0, bl = h1, cl = h2, dl = h3;
        std::uint32_t ar = h0, br = h1, cr = h2, dr = h3;

        Rmd128Round<1>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<2>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<3>(al, bl, cl, dl, ar, br, cr, dr, x);

        Rmd128Round<4>(al, bl, cl, dl, ar, br, cr, dr, x);

        // New word i is old word i+1 plus left word i+2 plus right word i+3, indices modulo 4. For
        // i = 0 that is h1 + cl + dr, for i = 3 it is h0 + bl + cr. Adding the old words in keeps
        // the step from being undone by running the rounds backwards.
        const std::uint32_t t = h1 + cl + dr;
        h1 = h2 + dl + ar;
        h2 = h3 + al + br;
        // Needs the old h0, which is why the new one waits in t until this line is through.
        h3 = h0 + bl + cr;
        h0 = t;
    }
    // FDigest is written just once per call, after the last block; until then it holds the state
    // from before the run.
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
}

VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD160);

// The same scheme as RIPEMD-128 with a fifth word per line and a fifth round.
void THash_RipeMD160::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h0 = FDigest[0], h1 = FDigest[1], h2 = FDigest[2], h3 = FDigest[3],
                  h4 = FDigest[4];
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h0, bl = h1, cl = h2, dl = h3, el = h4;
        std::uint32_t ar = h0, br = h1, cr = h2, dr = h3, er = h4;

        // The five rounds must run in this order: each specialisation opens with the roles in
        // which the one before it leaves the words.
        Rmd160Round<1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<2>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<3>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<4>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        Rmd160Round<5>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);

        // The pattern of RIPEMD-128 with indices modulo 5: old word i+1, left word i+2, right word
        // i+3. For i = 1 that is h2 + dl + er, for i = 4 it is h0 + bl + cr.
        const std::uint32_t t = h1 + cl + dr;
        h1 = h2 + dl + er;
        h2 = h3 + el + ar;
        h3 = h4 + al + br;
        h4 = h0 + bl + cr;
        // Comes last, since the line for h4 still reads the old h0.
        h0 = t;
    }
    FDigest[0] = h0;
    FDigest[1] = h1;
    FDigest[2] = h2;
    FDigest[3] = h3;
    FDigest[4] = h4;
}

// RIPEMD-256: two RIPEMD-128 lines, each on its own half of the state; after
// each round they swap one word, and each line ends in its own half.
VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD256);

void THash_RipeMD256::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h[8];
    // Copies 32 bytes, the first eight of the ten words in FDigest; the last two take no part in
    // this hash.
    std::memcpy(h, FDigest, sizeof h);
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        // Unlike in RIPEMD-128, the lines start from different words, so they stay apart even
        // before the first step.
        std::uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3];
        std::uint32_t ar = h[4], br = h[5], cr = h[6], dr = h[7];

        Rmd128Round<1>(al, bl, cl, dl, ar, br, cr, dr, x);
        // The swaps are the one contact between the lines. Without them the halves of the digest
        // would be two separate hashes of the message, each just half as wide.
        std::swap(al, ar);

        Rmd128Round<2>(al, bl, cl, dl, ar, br, cr, dr, x);
        // A different word crosses after each round: a, b, c, then d. The next round continues
        // with the exchanged value under the same name.
        std::swap(bl, br);

        Rmd128Round<3>(al, bl, cl, dl, ar, br, cr, dr, x);
        std::swap(cl, cr);

        Rmd128Round<4>(al, bl, cl, dl, ar, br, cr, dr, x);
        // No step follows, so this last swap only decides to which half of h the two values are
        // added.
        std::swap(dl, dr);

        // Each word is added to its own position with no crossing of lines, as the swaps have
        // already mixed them. All eight values come from the locals, so the order of these lines
        // has no effect.
        h[0] += al;
        h[1] += bl;
        h[2] += cl;
        h[3] += dl;
        h[4] += ar;
        h[5] += br;
        h[6] += cr;
        h[7] += dr;
    }
    std::memcpy(FDigest, h, sizeof h);
}

// RIPEMD-320: the same with two RIPEMD-160 lines.
VORN_TRANSFORM_BLOCK_BY_BLOCKS(THash_RipeMD320);

void THash_RipeMD320::TransformBlocks(const std::uint8_t* blocks, std::size_t count) {
    std::uint32_t h[10];
    // Here h is as large as FDigest: all ten words, 40 bytes.
    std::memcpy(h, FDigest, sizeof h);
    for (; count > 0; --count, blocks += BlockSize()) {
        const TBlockWords x{blocks};
        std::uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
        // The right line begins at index 5, after five left words, where RIPEMD-256 begins its own
        // at index 4.
        std::uint32_t ar = h[5], br = h[6], cr = h[7], dr = h[8], er = h[9];

        Rmd160Round<1>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        // The swaps go by name, not by role. As the roles move on by one word per round, al is in
        // the role of b for the next step, and the later swaps hit the roles d, a, c and e.
        std::swap(al, ar);

        Rmd160Round<2>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(bl, br);

        Rmd160Round<3>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(cl, cr);

        Rmd160Round<4>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        std::swap(dl, dr);

        Rmd160Round<5>(al, bl, cl, dl, el, ar, br, cr, dr, er, x);
        // As after round 4 of RIPEMD-256, this swap changes only where el and er are added: er's
        // value goes to h[4], el's to h[9].
        std::swap(el, er);

        h[0] += al;
        h[1] += bl;
        h[2] += cl;
        h[3] += dl;
        h[4] += el;
        h[5] += ar;
        h[6] += br;
        h[7] += cr;
        h[8] += dr;
        h[9] += er;
    }
    // Writes the state back after the last block, ready for the next call or for finishing.
    std::memcpy(FDigest, h, sizeof h);
}
