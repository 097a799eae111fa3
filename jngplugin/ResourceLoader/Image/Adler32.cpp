/*
 * Computes Adler-32 in runs of at most kMaxRun bytes, eight bytes per inner pass and the rest one
 * at a time, reducing both sums modulo 65521 after each run. Empty input returns 1.
 */
#include "ResourceLoader/Image/Adler32.h"

namespace ovk {

namespace {

constexpr uint32_t kModulus = 65521;
// The most bytes that can be summed before the 32-bit sums could overflow.
constexpr size_t kMaxRun = 5552;

}  // namespace

uint32_t Adler32(const uint8_t* data, size_t length) {
    uint32_t a = 1;
    uint32_t b = 0;
    while (length != 0) {
        size_t run = length < kMaxRun ? length : kMaxRun;
        length -= run;
        while (run >= 8) {
            a += data[0]; b += a;
            a += data[1]; b += a;
            a += data[2]; b += a;
            a += data[3]; b += a;
            a += data[4]; b += a;
            a += data[5]; b += a;
            a += data[6]; b += a;
            a += data[7]; b += a;
            data += 8;
            run -= 8;
        }
        while (run-- != 0) {
            a += *data++;
            b += a;
        }
        a %= kModulus;
        b %= kModulus;
    }
    // Sum b goes in the high 16 bits and a in the low 16.
    return b << 16 | a;
}

}  // namespace ovk
